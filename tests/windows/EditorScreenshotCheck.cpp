#include "LoadedModule.h"
#include "ProbeReport.h"

#include <pluginterfaces/vst2.x/aeffectx.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>
#include <fstream>
#include <iostream>

// Opens the VST2 library's editor in a window of its own, as a Windows host does, lets it
// paint, and reads the window's pixels back: the artwork must be on screen, twice its size
// with hard pixel edges, times the zoom the screen's resolution asks for (2 at 192 DPI).
// The window's content is also saved as a BMP file to look at.
namespace
{
    constexpr int editGetRect = 13, editOpen = 14, editClose = 15, editIdle = 19, close = 1;

    VstIntPtr VSTCALLBACK vst24Host (AEffect*, int opcode, int, VstIntPtr, void*, float)
    {
        return opcode == 1 ? 2400 : 0;
    }

    void pumpMessages (AEffect& effect, int milliseconds)
    {
        for (auto end = GetTickCount() + (DWORD) milliseconds; GetTickCount() < end;)
        {
            MSG message;

            while (PeekMessageA (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageA (&message);
            }

            effect.dispatcher (&effect, editIdle, 0, 0, nullptr, 0.0f);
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
        std::cerr << "usage: " << argv[0] << " VST2-LIBRARY SCREENSHOT.bmp [ZOOM]" << std::endl;
        return 2;
    }

    const auto zoom = argc == 4 ? std::atoi (argv[3]) : 1;

    ProbeReport report;
    report.beginCase ("the editor of " + std::string (argv[1]));
    LoadedModule library (argv[1]);
    auto* entryPoint = library.findFunction<AEffect*(audioMasterCallback)> ("VSTPluginMain");
    report.expect (entryPoint != nullptr, "the library loads: " + library.getError());
    auto* effect = entryPoint != nullptr ? entryPoint (vst24Host) : nullptr;
    report.expect (effect != nullptr, "an effect is returned");

    if (effect == nullptr)
        return report.finish();

    const auto editorSize = [effect] {
        ERect* rect = nullptr;
        effect->dispatcher (effect, editGetRect, 0, 0, &rect, 0.0f);
        return rect != nullptr ? std::pair (rect->right - rect->left, rect->bottom - rect->top) : std::pair (0, 0);
    };
    auto [width, height] = editorSize();
    report.expect (width > 0 && height > 0, "the editor has a size");

    auto window = CreateWindowExA (0, "STATIC", "Krellform", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                   nullptr, nullptr, GetModuleHandleA (nullptr), nullptr);
    effect->dispatcher (effect, editOpen, 0, 0, window, 0.0f);

    // The editor learns the window's resolution once it is open, and sizes itself for it;
    // the host's window follows, as a host's does.
    pumpMessages (*effect, 200);
    std::tie (width, height) = editorSize();
    report.expectEqual (width, 230 * zoom, "editor width");
    report.expectEqual (height, 328 * zoom, "editor height");
    SetWindowPos (window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);

    // Painting starts once the message loop runs; a loaded machine may need a while.
    constexpr DWORD panel = 0x2c3638;
    auto pixels = capture (window, width, height);

    for (int attempt = 0; attempt < 100 && (pixels[0] & 0xffffff) != panel; ++attempt)
    {
        pumpMessages (*effect, 100);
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

    effect->dispatcher (effect, editClose, 0, 0, nullptr, 0.0f);
    DestroyWindow (window);
    effect->dispatcher (effect, close, 0, 0, nullptr, 0.0f);
    return report.finish();
}
