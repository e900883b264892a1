#pragma once

#include "ClapPlugin.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

// A host's window on the X display with a CLAP plug-in's editor in it, and the X
// server's test extension for real pointer and keyboard input at points of the editor.
// Main thread only. Throws std::runtime_error when there is no display or editor.
class ClapEditorWindow
{
public:
    explicit ClapEditorWindow (ClapPlugin& plugin);
    ~ClapEditorWindow();

    // Destroys the editor, as a host closing its window does; the window stays.
    void close();
    // The plug-in's window is viewable inside ours.
    bool editorShows() const;

    enum class Key
    {
        tab,
        right
    };

    void moveTo (juce::Point<int> point);
    void button (bool pressed);
    void press (Key key);

    ClapEditorWindow (const ClapEditorWindow&) = delete;
    ClapEditorWindow& operator= (const ClapEditorWindow&) = delete;

private:
    struct X11;
    ClapPlugin& plugin;
    std::unique_ptr<X11> x11;
    bool open = false;
};
