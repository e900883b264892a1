#include "ProbeReport.h"

#include <windows.h>

#include <iostream>

// Reads the application's icon the way Explorer and the window's class do: the icon
// group holds every size, each of which Windows can make an icon of.
namespace
{
#pragma pack(push, 2)
    struct GroupEntry
    {
        BYTE width, height, colours, reserved;
        WORD planes, bitsPerPixel;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)

    const int expectedSizes[] { 16, 24, 32, 48, 64, 128, 256 };

    void checkIcons (ProbeReport& report, const std::string& path)
    {
        report.beginCase ("icon of " + path);
        const auto module = LoadLibraryExA (path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        report.expect (module != nullptr, "the executable loads as data");

        if (module == nullptr)
            return;

        const auto group = FindResourceA (module, MAKEINTRESOURCEA (1), MAKEINTRESOURCEA (14)); // RT_GROUP_ICON
        report.expect (group != nullptr, "icon group 1 is present");

        if (group != nullptr)
        {
            const auto* header = static_cast<const WORD*> (LockResource (LoadResource (module, group)));
            const auto count = header[2];
            report.expectEqual (static_cast<int> (count), static_cast<int> (std::size (expectedSizes)), "sizes in the group");
            const auto* entries = reinterpret_cast<const GroupEntry*> (header + 3);

            for (int i = 0; i < count && i < static_cast<int> (std::size (expectedSizes)); ++i)
            {
                const auto size = entries[i].width == 0 ? 256 : entries[i].width;
                report.expectEqual (size, expectedSizes[i], "size of entry " + std::to_string (i));

                const auto image = FindResourceA (module, MAKEINTRESOURCEA (entries[i].id), MAKEINTRESOURCEA (3)); // RT_ICON
                const auto icon = image == nullptr ? nullptr
                                                   : CreateIconFromResourceEx (static_cast<PBYTE> (LockResource (LoadResource (module, image))),
                                                                               SizeofResource (module, image), TRUE, 0x00030000, size, size, 0);
                report.expect (icon != nullptr, "Windows makes an icon of the " + std::to_string (size) + "-pixel image");

                if (icon != nullptr)
                    DestroyIcon (icon);
            }
        }

        FreeLibrary (module);
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " EXE..." << std::endl;
        return 2;
    }

    ProbeReport report;

    for (int i = 1; i < argc; ++i)
        checkIcons (report, argv[i]);

    return report.finish();
}
