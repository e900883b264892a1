#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <string>
#include <vector>

// What reaches a host through the parameters, in order: "begin drive", "value drive", "end drive".
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    explicit ParameterLog (juce::AudioProcessor& processor)
        : parameters (processor.getParameters())
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~ParameterLog() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        add ("value", index);
    }
    void parameterGestureChanged (int index, bool starting) override
    {
        add (starting ? "begin" : "end", index);
    }

    // Every parameter change written.
    int writes() const
    {
        return count ("value ");
    }
    // Every begin and every end of a change gesture.
    int gestures() const
    {
        return count ("begin ") + count ("end ");
    }

    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::vector<std::string> events;

private:
    void add (const char* what, int index)
    {
        const auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index]);
        events.push_back (std::string (what) + " " + parameter->paramID.toStdString());
    }

    int count (const std::string& kind) const
    {
        return (int) std::count_if (events.begin(), events.end(),
                                    [&] (const std::string& event) { return event.rfind (kind, 0) == 0; });
    }
};
