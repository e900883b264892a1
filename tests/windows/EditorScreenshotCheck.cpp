#include "LoadedModule.h"
#include "ModuleLifetime.h"
#include "ProbeReport.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Opens the VST2 library's or the VST3 module's editor in a window of its own, as a Windows
// host does, lets it paint, and reads the window's pixels back: the artwork must be on
// screen, twice its size with hard pixel edges, times the zoom the screen's resolution
// asks for (2 at 192 DPI). The window's content is also saved as a BMP file to look at.
namespace
{
    using namespace Steinberg;

    // An editor open in the check's window; the window follows each size it asks for.
    class HostedEditor
    {
    public:
        virtual ~HostedEditor() = default;
        virtual std::pair<int, int> size() = 0;
        // The host's regular call between messages, for a format that has one.
        virtual void idle()
        {
        }
    };

    class Vst2Editor : public HostedEditor
    {
    public:
        Vst2Editor (ProbeReport& report, const LoadedModule& library)
        {
            auto* entryPoint = library.findFunction<AEffect*(audioMasterCallback)> ("VSTPluginMain");
            report.expect (entryPoint != nullptr, "the library loads: " + library.getError());
            effect = entryPoint != nullptr ? entryPoint (vst24Host) : nullptr;
            report.expect (effect != nullptr, "an effect is returned");
        }

        ~Vst2Editor() override
        {
            if (effect == nullptr)
                return;

            if (open)
                effect->dispatcher (effect, editClose, 0, 0, nullptr, 0.0f);

            effect->dispatcher (effect, close, 0, 0, nullptr, 0.0f);
        }

        bool openIn (HWND window)
        {
            open = effect != nullptr && effect->dispatcher (effect, editOpen, 0, 0, window, 0.0f) != 0;
            return open;
        }

        std::pair<int, int> size() override
        {
            ERect* rect = nullptr;

            if (effect != nullptr)
                effect->dispatcher (effect, editGetRect, 0, 0, &rect, 0.0f);

            return rect != nullptr ? std::pair (rect->right - rect->left, rect->bottom - rect->top) : std::pair (0, 0);
        }

        void idle() override
        {
            if (effect != nullptr)
                effect->dispatcher (effect, editIdle, 0, 0, nullptr, 0.0f);
        }

    private:
        static constexpr int editGetRect = 13, editOpen = 14, editClose = 15, editIdle = 19, close = 1;

        static VstIntPtr VSTCALLBACK vst24Host (AEffect*, int opcode, int, VstIntPtr, void*, float)
        {
            return opcode == 1 ? 2400 : 0;
        }

        AEffect* effect = nullptr;
        bool open = false;
    };

    // The component and its controller connected as a host connects them, the controller's
    // view in the window, and the host's frame, which sizes the window as the view asks.
    class Vst3Editor : public HostedEditor, private IPlugFrame
    {
    public:
        Vst3Editor (ProbeReport& report, const LoadedModule& module)
            : lifetime (module)
        {
            auto* getFactory = module.findFunction<IPluginFactory * PLUGIN_API()> ("GetPluginFactory");
            report.expect (getFactory != nullptr, "the module loads: " + module.getError());
            factory = getFactory != nullptr ? getFactory() : nullptr;
            report.expect (factory != nullptr, "a factory is returned");

            if (factory == nullptr)
                return;

            for (int index = 0; index < factory->countClasses(); ++index)
            {
                PClassInfo info;

                if (factory->getClassInfo (index, &info) != kResultOk)
                    continue;

                if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                    factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
                else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
                    factory->createInstance (info.cid, Vst::IEditController_iid, reinterpret_cast<void**> (&controller));
            }

            report.expect (component != nullptr && controller != nullptr, "the component and controller are created");

            if (component == nullptr || controller == nullptr)
                return;

            component->initialize (nullptr);
            controller->initialize (nullptr);
            component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentConnection));
            controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerConnection));

            if (componentConnection != nullptr && controllerConnection != nullptr)
            {
                componentConnection->connect (controllerConnection);
                controllerConnection->connect (componentConnection);
            }

            view = controller->createView (Vst::ViewType::kEditor);
            report.expect (view != nullptr, "the controller has an editor view");
        }

        ~Vst3Editor() override
        {
            if (view != nullptr)
            {
                if (attached)
                    view->removed();

                view->setFrame (nullptr);
                view->release();
            }

            if (componentConnection != nullptr && controllerConnection != nullptr)
            {
                componentConnection->disconnect (controllerConnection);
                controllerConnection->disconnect (componentConnection);
            }

            for (FUnknown* owned : std::initializer_list<FUnknown*> { componentConnection, controllerConnection })
                if (owned != nullptr)
                    owned->release();

            if (controller != nullptr)
            {
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }

            if (factory != nullptr)
                factory->release();
        }

        bool openIn (HWND hostWindow)
        {
            window = hostWindow;

            if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeHWND) != kResultTrue)
                return false;

            view->setFrame (this);
            attached = view->attached (window, kPlatformTypeHWND) == kResultOk;
            return attached;
        }

        std::pair<int, int> size() override
        {
            ViewRect rect;

            if (view == nullptr || view->getSize (&rect) != kResultOk)
                return { 0, 0 };

            return { rect.getWidth(), rect.getHeight() };
        }

    private:
        tresult PLUGIN_API resizeView (IPlugView* resized, ViewRect* newSize) override
        {
            if (resized != view || newSize == nullptr)
                return kInvalidArgument;

            SetWindowPos (window, nullptr, 0, 0, newSize->getWidth(), newSize->getHeight(), SWP_NOMOVE | SWP_NOZORDER);
            return view->onSize (newSize);
        }

        tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override
        {
            if (std::memcmp (wanted, IPlugFrame_iid, sizeof (TUID)) == 0 || std::memcmp (wanted, FUnknown_iid, sizeof (TUID)) == 0)
            {
                *object = static_cast<IPlugFrame*> (this);
                return kResultOk;
            }

            *object = nullptr;
            return kNoInterface;
        }

        // The frame lives as long as the check; nothing the plug-in holds outlives it.
        uint32 PLUGIN_API addRef() override
        {
            return 1;
        }
        uint32 PLUGIN_API release() override
        {
            return 1;
        }

        ModuleLifetime lifetime;
        IPluginFactory* factory = nullptr;
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint *componentConnection = nullptr, *controllerConnection = nullptr;
        IPlugView* view = nullptr;
        HWND window = nullptr;
        bool attached = false;
    };

    void pumpMessages (HostedEditor& editor, int milliseconds)
    {
        for (auto end = GetTickCount() + (DWORD) milliseconds; GetTickCount() < end;)
        {
            MSG message;

            while (PeekMessageA (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageA (&message);
            }

            editor.idle();
            Sleep (10);
        }
    }

    // Top-down 32-bit pixels of the window's client area.
    std::vector<DWORD> capture (HWND window, int width, int height)
    {
        std::vector<DWORD> pixels ((size_t) width * (size_t) height);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;

        auto windowDc = GetDC (window);
        auto memoryDc = CreateCompatibleDC (windowDc);
        void* bits = nullptr;
        auto bitmap = CreateDIBSection (windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto previous = SelectObject (memoryDc, bitmap);
        BitBlt (memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
        GdiFlush();
        std::memcpy (pixels.data(), bits, pixels.size() * sizeof (DWORD));
        SelectObject (memoryDc, previous);
        DeleteObject (bitmap);
        DeleteDC (memoryDc);
        ReleaseDC (window, windowDc);
        return pixels;
    }

    void saveBmp (const std::string& path, const std::vector<DWORD>& pixels, int width, int height)
    {
        BITMAPINFOHEADER header {};
        header.biSize = sizeof (header);
        header.biWidth = width;
        header.biHeight = -height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;

        const auto pixelBytes = (DWORD) (pixels.size() * sizeof (DWORD));
        BITMAPFILEHEADER file {};
        file.bfType = 0x4d42;
        file.bfOffBits = sizeof (file) + sizeof (header);
        file.bfSize = file.bfOffBits + pixelBytes;

        std::ofstream out (path, std::ios::binary);
        out.write (reinterpret_cast<const char*> (&file), sizeof (file));
        out.write (reinterpret_cast<const char*> (&header), sizeof (header));
        out.write (reinterpret_cast<const char*> (pixels.data()), pixelBytes);
    }
}

int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " VST2-LIBRARY|VST3-MODULE SCREENSHOT.bmp [ZOOM]" << std::endl;
        return 2;
    }

    const auto zoom = argc == 4 ? std::atoi (argv[3]) : 1;
    const std::string path = argv[1];
    const auto isVst3 = path.size() > 5 && path.compare (path.size() - 5, 5, ".vst3") == 0;

    ProbeReport report;
    report.beginCase ("the editor of " + path);
    LoadedModule library (argv[1]);
    std::unique_ptr<HostedEditor> editor;
    HWND window = nullptr;
    const auto openWindow = [&] (int width, int height) {
        window = CreateWindowExA (0, "STATIC", "Krellform", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                  GetModuleHandleA (nullptr), nullptr);
    };

    if (isVst3)
    {
        auto vst3 = std::make_unique<Vst3Editor> (report, library);
        auto [width, height] = vst3->size();
        openWindow (std::max (width, 1), std::max (height, 1));
        report.expect (vst3->openIn (window), "the view is attached to the window");
        editor = std::move (vst3);
    }
    else
    {
        auto vst2 = std::make_unique<Vst2Editor> (report, library);
        auto [width, height] = vst2->size();
        openWindow (std::max (width, 1), std::max (height, 1));
        report.expect (vst2->openIn (window), "the editor opens in the window");
        editor = std::move (vst2);
    }

    // The editor learns the window's resolution once it is open, and sizes itself for it;
    // the host's window follows, as a host's does.
    pumpMessages (*editor, 1000);
    auto [width, height] = editor->size();
    report.expectEqual (width, 230 * zoom, "editor width");
    report.expectEqual (height, 328 * zoom, "editor height");

    if (width <= 0 || height <= 0)
        return report.finish();

    SetWindowPos (window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);

    // Painting starts once the message loop runs; a loaded machine may need a while.
    constexpr DWORD panel = 0x2c3638;
    auto pixels = capture (window, width, height);

    for (int attempt = 0; attempt < 100 && (pixels[0] & 0xffffff) != panel; ++attempt)
    {
        pumpMessages (*editor, 100);
        pixels = capture (window, width, height);
    }

    saveBmp (argv[2], pixels, width, height);

    // Window pixels at the artwork's coordinates times twice the zoom, and the pixels
    // beside them, which the enlarging must give the same colour.
    struct Pixel
    {
        int x, y;
        DWORD rgb;
        const char* what;
    };

    const Pixel expectedPixels[] {
        { 0, 0, panel, "panel" },
        { 60, 1, 0xac2b2b, "rule above the title" },
        { 60, 13, 0x2b2dac, "rule below the title" },
        { 1, 27, 0x677d82, "mix frame" },
    };

    const auto scale = 2 * zoom;

    for (const auto& row : expectedPixels)
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
            {
                const auto x = row.x * scale + dx, y = row.y * scale + dy;
                report.expectEqual (pixels[(size_t) (y * width + x)] & 0xffffff, row.rgb,
                                    std::string (row.what) + " at " + std::to_string (x) + ", " + std::to_string (y));
            }

    editor.reset();
    DestroyWindow (window);
    return report.finish();
}
