#include "HostScan.h"

#include <cstring>
#include <iostream>

// One scan of a built plug-in, for tests that watch what the scan does from outside.
int main (int argc, char** argv)
{
    const struct
    {
        const char* format;
        bool (*scan) (const std::string&);
    } scans[] { { "vst2", scanVst2Library }, { "vst3", scanVst3Module }, { "lv2", scanLv2Library } };

    for (const auto& scan : scans)
    {
        if (argc == 3 && std::strcmp (argv[1], scan.format) == 0)
        {
            if (scan.scan (argv[2]))
                return 0;

            std::cerr << "the scan of " << argv[2] << " failed" << std::endl;
            return 1;
        }
    }

    std::cerr << "usage: " << argv[0] << " vst2|vst3|lv2 PLUG-IN" << std::endl;
    return 2;
}
