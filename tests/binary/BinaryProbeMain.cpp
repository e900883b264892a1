#include "BinaryProbes.h"
#include "RenderedAudio.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

namespace
{
    int usage (const char* program)
    {
        std::cerr << "usage: " << program << " vst2|vst3 PLUG-IN\n"
                  << "       " << program << " render vst2|vst3|clap PLUG-IN OUTPUT-FILE\n"
                  << "       " << program << " compare [--exact] EXPECTED-FILE ACTUAL-FILE" << std::endl;
        return 2;
    }

    bool isFormat (const char* text)
    {
        return std::strcmp (text, "vst2") == 0 || std::strcmp (text, "vst3") == 0;
    }

    Bytes readFile (ProbeReport& report, const char* path)
    {
        std::ifstream in (path, std::ios::binary);
        report.expect (in.good(), std::string ("cannot read ") + path);
        return Bytes (std::istreambuf_iterator<char> (in), {});
    }
}

int main (int argc, char** argv)
{
    ProbeReport report;

    if (argc == 3 && isFormat (argv[1]))
    {
        if (std::strcmp (argv[1], "vst2") == 0)
            probeVst2Library (report, argv[2]);
        else
            probeVst3Module (report, argv[2]);
    }
    else if (argc == 5 && std::strcmp (argv[1], "render") == 0 && (isFormat (argv[2]) || std::strcmp (argv[2], "clap") == 0))
    {
        const auto rendering = std::strcmp (argv[2], "clap") == 0   ? renderClapModule (report, argv[3])
                               : std::strcmp (argv[2], "vst2") == 0 ? renderVst2Library (report, argv[3])
                                                                    : renderVst3Module (report, argv[3]);
        std::ofstream out (argv[4], std::ios::binary);
        out.write (reinterpret_cast<const char*> (rendering.data()), static_cast<std::streamsize> (rendering.size()));
        report.expect (out.good(), std::string ("cannot write ") + argv[4]);
    }
    else if ((argc == 4 || (argc == 5 && std::strcmp (argv[2], "--exact") == 0)) && std::strcmp (argv[1], "compare") == 0)
    {
        const auto exactly = argc == 5;
        const auto expected = readFile (report, argv[argc - 2]);
        compareRenderings (report, expected, readFile (report, argv[argc - 1]), exactly);
    }
    else
    {
        return usage (argv[0]);
    }

    return report.finish();
}
