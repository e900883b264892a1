#include "ClapEditorView.h"

#include "HostingError.h"

ClapEditorView::ClapEditorView (ClapPlugin& pluginToShow, std::optional<double> scale)
    : plugin (pluginToShow)
{
    if (plugin.gui() == nullptr || !gui().is_api_supported (plugin.getPlugin(), CLAP_WINDOW_API_X11, false)
        || !gui().create (plugin.getPlugin(), CLAP_WINDOW_API_X11, false))
        throw HostingError ("the plug-in has no X11 editor");

    if (scale)
        gui().set_scale (plugin.getPlugin(), *scale);

    uint32_t width = 0, height = 0;
    gui().get_size (plugin.getPlugin(), &width, &height);
    setSize ((int) width, (int) height);
    addAndMakeVisible (embedded);

    plugin.onResizeRequest = [this] (uint32_t newWidth, uint32_t newHeight) {
        setSize ((int) newWidth, (int) newHeight);
        return true;
    };
    startTimer (10);
}

ClapEditorView::~ClapEditorView()
{
    plugin.onResizeRequest = nullptr;
    // The editor's window is handed back before the plug-in destroys it, as the framework's
    // own VST3 host does.
    embedded.removeClient();
    gui().destroy (plugin.getPlugin());
}

const clap_plugin_gui& ClapEditorView::gui() const
{
    return *plugin.gui();
}

void ClapEditorView::attach()
{
    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = embedded.getHostWindowID();
    gui().set_parent (plugin.getPlugin(), &window);
    gui().show (plugin.getPlugin());
}

void ClapEditorView::offerSize (int width, int height, bool askFirst)
{
    if (!gui().can_resize (plugin.getPlugin()))
        return;

    auto newWidth = (uint32_t) width, newHeight = (uint32_t) height;

    if (askFirst)
        gui().adjust_size (plugin.getPlugin(), &newWidth, &newHeight);

    setSize ((int) newWidth, (int) newHeight);
    gui().set_size (plugin.getPlugin(), newWidth, newHeight);
}

void ClapEditorView::resized()
{
    embedded.setBounds (getLocalBounds());
}

void ClapEditorView::timerCallback()
{
    plugin.runMainThreadWork();
}
