// What a host's scan (HostScan.h) costs for each installed plug-in format. Each pass runs
// in a fresh child process, as scanners run plug-ins, so the loader and every page fault
// are paid again; the pass is timed inside the child. module_bytes is the module's size.
//
// With no arguments it loads this build tree's plug-ins. Given LABEL=PREFIX pairs, it
// loads the copies installed under each prefix (cmake --install BUILD --prefix PREFIX
// --strip), so that two builds compare in one interleaved run:
//   krellform_load_bench before=/tmp/old after=/tmp/new \
//       --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include "HostScan.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>

namespace
{
    struct Format
    {
        const char* name;
        bool (*scan) (const std::string&);
        std::string (*installedPath) (const std::string& prefix);
    };

    const Format formats[] {
        { "VST3", scanVst3Module, [] (const std::string& prefix) {
             return prefix + "/lib/vst3/Krellform.vst3/Contents/" KRELLFORM_PROCESSOR "-linux/Krellform.so";
         } },
        { "VST2", scanVst2Library, [] (const std::string& prefix) { return prefix + "/lib/vst/Krellform.so"; } },
        { "LV2", scanLv2Library, [] (const std::string& prefix) { return prefix + "/lib/lv2/Krellform.lv2/libKrellform.so"; } },
    };

    // One scan in a child process; its duration in seconds, or a negative number when the
    // module did not load or make an instance.
    double scanInChild (const Format& format, const std::string& path)
    {
        int pipeEnds[2];

        if (pipe (pipeEnds) != 0)
            return -1.0;

        const auto child = fork();

        if (child == 0)
        {
            close (pipeEnds[0]);
            const auto start = std::chrono::steady_clock::now();
            const auto scanned = format.scan (path);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            const auto seconds = scanned ? took.count() : -1.0;
            const auto written = write (pipeEnds[1], &seconds, sizeof (seconds));
            _exit (written == sizeof (seconds) ? 0 : 1);
        }

        close (pipeEnds[1]);
        double seconds = -1.0;

        if (child < 0 || read (pipeEnds[0], &seconds, sizeof (seconds)) != sizeof (seconds))
            seconds = -1.0;

        close (pipeEnds[0]);
        int status = 0;

        if (child > 0 && (waitpid (child, &status, 0) != child || !WIFEXITED (status) || WEXITSTATUS (status) != 0))
            seconds = -1.0;

        return seconds;
    }

    void registerScan (const std::string& label, const Format& format, const std::string& path)
    {
        benchmark::RegisterBenchmark (("load/" + label + "/" + format.name).c_str(), [&format, path] (benchmark::State& state) {
            struct stat file
            {};

            if (stat (path.c_str(), &file) != 0)
            {
                state.SkipWithError (("no module at " + path).c_str());
                return;
            }

            for (auto _ : state)
            {
                const auto seconds = scanInChild (format, path);

                if (seconds < 0.0)
                {
                    state.SkipWithError (("the scan failed: " + path).c_str());
                    return;
                }

                state.SetIterationTime (seconds);
            }

            state.counters["module_bytes"] = static_cast<double> (file.st_size);
        })->UseManualTime()
            ->Unit (benchmark::kMillisecond);
    }
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (argc == 1)
    {
        registerScan ("built", formats[0], KRELLFORM_BUILT_VST3);
        registerScan ("built", formats[1], KRELLFORM_BUILT_VST2);
        registerScan ("built", formats[2], KRELLFORM_BUILT_LV2);
    }

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const auto equals = argument.find ('=');

        if (equals == std::string::npos || equals == 0)
        {
            std::cerr << "usage: " << argv[0] << " [benchmark options] [LABEL=INSTALL-PREFIX...]\n";
            return 2;
        }

        for (const auto& format : formats)
            registerScan (argument.substr (0, equals), format, format.installedPath (argument.substr (equals + 1)));
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
