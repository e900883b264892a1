#pragma once

#include "ClapPlugin.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

// A CLAP plug-in's editor embedded in a component of the window test's host, as a CLAP
// host embeds it: the editor's X11 window inside a host window, created, scaled and sized
// through the plug-in's GUI extension, with the plug-in's timers run on the message thread.
class ClapEditorView : public juce::Component, private juce::Timer
{
public:
    // Throws HostingError when the plug-in has no X11 editor; with a scale, the host asks
    // the editor for it before it shows it.
    ClapEditorView (ClapPlugin& pluginToShow, std::optional<double> scale);
    ~ClapEditorView() override;

    // Once the view is on the desktop: the editor's window goes into it and is shown.
    void attach();

    // The size a user drags the host's window to, set as a CLAP host does for an editor
    // that can be resized: offered to the editor first, which may adjust it, unless the host
    // is one that does not ask. The size the editor then asks for is the view's.
    void offerSize (int width, int height, bool askFirst);

    void resized() override;

private:
    void timerCallback() override;
    const clap_plugin_gui& gui() const;

    ClapPlugin& plugin;
    juce::XEmbedComponent embedded { true, false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapEditorView)
};
