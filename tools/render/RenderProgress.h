#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// Progress of a render on stderr, for inputs long enough to wait for: a bar redrawn in
// place on a terminal, plain lines at every tenth otherwise (logs, pipes, CI).
class RenderProgress
{
public:
    RenderProgress (std::ostream& stream, bool streamIsTerminal, juce::int64 totalFrames, double sampleRate);

    void update (juce::int64 framesDone);

    // Shorter inputs finish before anyone looks.
    static constexpr double shortestReportedSeconds = 5.0;

private:
    std::ostream& out;
    const bool terminal;
    const juce::int64 total;
    const double secondsTotal;
    const bool shown;
    int lastReported = -1;
};
