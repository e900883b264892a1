#include "BinaryProbes.h"

#include <cstring>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3 || (std::strcmp (argv[1], "vst2") != 0 && std::strcmp (argv[1], "vst3") != 0))
    {
        std::cerr << "usage: " << argv[0] << " vst2|vst3 PATH-OF-THE-PLUG-IN-BINARY" << std::endl;
        return 2;
    }

    ProbeReport report;

    if (std::strcmp (argv[1], "vst2") == 0)
        probeVst2Library (report, argv[2]);
    else
        probeVst3Module (report, argv[2]);

    return report.finish();
}
