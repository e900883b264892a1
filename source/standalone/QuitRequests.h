#pragma once

#include <juce_events/juce_events.h>

// SIGTERM, SIGINT and SIGHUP end the application the way closing its window does, so a
// session manager or a terminal ending it still gets the settings saved.
class QuitRequests : private juce::Timer
{
public:
    QuitRequests();
    ~QuitRequests() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (QuitRequests)
};
