#include "RenderProgress.h"

#include <iomanip>
#include <sstream>

namespace
{
    constexpr int barWidth = 40;
}

RenderProgress::RenderProgress (std::ostream& stream, bool streamIsTerminal, juce::int64 totalFrames, double sampleRate)
    : out (stream),
      terminal (streamIsTerminal),
      total (totalFrames),
      secondsTotal (static_cast<double> (totalFrames) / sampleRate),
      shown (secondsTotal > shortestReportedSeconds)
{
}

void RenderProgress::update (juce::int64 framesDone)
{
    if (!shown)
        return;

    const auto percent = static_cast<int> (100 * framesDone / total);
    const auto step = terminal ? percent : percent / 10 * 10;

    if (step == lastReported)
        return;

    lastReported = step;

    if (terminal)
    {
        const auto filled = barWidth * percent / 100;
        out << "\rRendering [" << std::string (static_cast<size_t> (filled), '#')
            << std::string (static_cast<size_t> (barWidth - filled), '.') << "] " << std::setw (3) << percent << '%'
            << (percent == 100 ? "\n" : "") << std::flush;
    }
    else
    {
        std::ostringstream line;
        line << "Rendering: " << step << "% of " << std::fixed << std::setprecision (1) << secondsTotal << " s\n";
        out << line.str() << std::flush;
    }
}
