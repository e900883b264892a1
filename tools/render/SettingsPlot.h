#pragma once

#include "HostedPlugin.h"
#include "Render.h"
#include "StagedFile.h"

#include <string>

// The picture --plot asks for. Staged from the start of the run, so that a target that
// cannot be written is known before anything is rendered, and committed with the other
// outputs.
class SettingsPlot
{
public:
    // Throws RenderError naming the file when it cannot be written.
    explicit SettingsPlot (const juce::File& target);

    // Throws RenderError when the tone the plot is measured with cannot be played at this rate.
    static void requireSampleRate (double sampleRate);

    // Measures the plug-in with its settings as they are, stereo at this rate and block
    // size, and writes the picture, with the render's spectra if there was one. The
    // plug-in comes released and is left so.
    void draw (HostedPlugin& plugin, double sampleRate, int blockSize, const RenderSpectra* spectra);

    StagedFile& getStaged()
    {
        return staged;
    }

    std::string describe() const;

private:
    juce::File target;
    StagedFile staged;
    bool withSpectra = false;
};
