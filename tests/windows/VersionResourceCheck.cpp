#include "ProbeReport.h"

#include <windows.h>

#include <iostream>

// Reads a DLL's version resource the way Windows' file properties do and checks every
// field against what the plug-in's installers and hosts show.
namespace
{
    std::string queryText (const Bytes& resource, const std::string& key)
    {
        void* value = nullptr;
        UINT length = 0;

        if (!VerQueryValueA (resource.data(), ("\\StringFileInfo\\040904B0\\" + key).c_str(), &value, &length) || value == nullptr)
            return "(missing)";

        return static_cast<const char*> (value);
    }

    void checkVersionResource (ProbeReport& report, const std::string& path)
    {
        report.beginCase ("version resource of " + path);

        const auto size = GetFileVersionInfoSizeA (path.c_str(), nullptr);
        report.expect (size > 0, "the DLL has a version resource");

        if (size == 0)
            return;

        Bytes resource (size);
        report.expect (GetFileVersionInfoA (path.c_str(), 0, size, resource.data()) != 0, "the resource can be read");

        void* value = nullptr;
        UINT length = 0;
        report.expect (VerQueryValueA (resource.data(), "\\VarFileInfo\\Translation", &value, &length) != 0
                           && length == 4,
                       "one translation is listed");

        if (length == 4)
        {
            const auto* translation = static_cast<const WORD*> (value);
            report.expectEqual (static_cast<DWORD> (translation[0]), 0x0409, "language: U.S. English");
            report.expectEqual (static_cast<DWORD> (translation[1]), 1200, "code page: Unicode");
        }

        struct Text
        {
            const char* key;
            const char* expected;
        };

        const Text texts[] {
            { "CompanyName", "Tarnwick Sound" },
            { "FileDescription", "Krellform" },
            { "FileVersion", "1.3" },
            { "ProductName", "Krellform" },
            { "ProductVersion", "1.3" },
        };

        for (const auto& row : texts)
            report.expectEqual (queryText (resource, row.key), row.expected, row.key);

        report.expect (VerQueryValueA (resource.data(), "\\", &value, &length) != 0
                           && length == sizeof (VS_FIXEDFILEINFO),
                       "the fixed part is present");

        if (length != sizeof (VS_FIXEDFILEINFO))
            return;

        const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*> (value);

        struct Field
        {
            const char* name;
            DWORD actual;
            DWORD expected;
        };

        const Field fields[] {
            { "signature", fixed.dwSignature, 0xfeef04bd },
            { "file version 1.3", fixed.dwFileVersionMS, 0x00010003 },
            { "file version .0.0", fixed.dwFileVersionLS, 0 },
            { "product version, high part", fixed.dwProductVersionMS, 0 },
            { "product version, low part", fixed.dwProductVersionLS, 0 },
            { "flags mask", fixed.dwFileFlagsMask, 0 },
            { "flags", fixed.dwFileFlags, 0 },
            { "operating system", fixed.dwFileOS, 0 },
            { "file type", fixed.dwFileType, 0 },
            { "file subtype", fixed.dwFileSubtype, 0 },
            { "date, high part", fixed.dwFileDateMS, 0 },
            { "date, low part", fixed.dwFileDateLS, 0 },
        };

        for (const auto& row : fields)
            report.expectEqual (row.actual, row.expected, row.name);
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " DLL..." << std::endl;
        return 2;
    }

    ProbeReport report;

    for (int i = 1; i < argc; ++i)
        checkVersionResource (report, argv[i]);

    return report.finish();
}
