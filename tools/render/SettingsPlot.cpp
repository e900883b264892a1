#include "SettingsPlot.h"

#include "ParameterUnits.h"
#include "RenderError.h"
#include "ResponseMeasurement.h"
#include "ResponsePlot.h"

namespace
{
    juce::StringArray shownSettings (juce::AudioPluginInstance& instance)
    {
        juce::StringArray settings;

        for (auto* parameter : instance.getParameters())
            settings.add (parameter->getName (1024) + " " + shownValueOf (instance, *parameter));

        return settings;
    }

    juce::String headingOf (const juce::PluginDescription& description, double sampleRate, int blockSize)
    {
        return description.name + " " + description.version + " " + description.pluginFormatName + "   "
               + juce::String (sampleRate, 0) + " HZ   BLOCK " + juce::String (blockSize);
    }
}

SettingsPlot::SettingsPlot (const juce::File& targetFile)
    : target (targetFile), staged (targetFile)
{
}

void SettingsPlot::requireSampleRate (double sampleRate)
{
    if (sampleRate < ResponseMeasurement::lowestSampleRate)
        throw renderFailed ("--plot measures with a 1 kHz tone, which needs a sample rate of at least "
                            + std::to_string ((int) ResponseMeasurement::lowestSampleRate) + " Hz (this one is "
                            + juce::String (sampleRate).toStdString() + " Hz)");
}

void SettingsPlot::draw (HostedPlugin& plugin, double sampleRate, int blockSize, const RenderSpectra* spectra)
{
    ResponsePlot::Content content;
    auto& instance = plugin.getInstance();
    content.heading = headingOf (plugin.getDescription(), sampleRate, blockSize);
    content.settings = shownSettings (instance);
    content.sampleRate = sampleRate;

    plugin.prepare (2, sampleRate, blockSize);
    content.transfer = ResponseMeasurement::measureTransfer (instance, sampleRate, blockSize);
    content.response = ResponseMeasurement::measureResponse (instance, sampleRate, blockSize);
    content.aliasing = ResponseMeasurement::measureAliasing (instance, sampleRate, blockSize);
    plugin.release();

    if (spectra != nullptr)
    {
        content.inputSpectrum = spectra->input.levels();
        content.outputSpectrum = spectra->output.levels();
        withSpectra = true;
    }

    const auto picture = ResponsePlot::draw (content);
    auto stream = staged.openStream();

    if (!juce::PNGImageFormat().writeImageToStream (picture.image, *stream))
    {
        staged.throwIfFailed();
        throwCannotWrite (target, "the PNG encoder failed");
    }

    stream.reset();
    staged.throwIfFailed();
}

std::string SettingsPlot::describe() const
{
    return "Wrote " + target.getFullPathName().toStdString() + " (" + std::to_string (ResponsePlot::width) + " x "
           + std::to_string (ResponsePlot::height) + " PNG: transfer curve, response, aliasing"
           + (withSpectra ? ", spectra of the render)" : ")");
}
