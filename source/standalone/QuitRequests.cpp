#include "QuitRequests.h"

#include <atomic>
#include <csignal>

namespace
{
    std::atomic<bool> quitRequested { false };

    // Only sets a flag: nothing else may be done inside a signal handler.
    extern "C" void requestQuit (int)
    {
        quitRequested = true;
    }

    constexpr int pollingMilliseconds = 50;
}

QuitRequests::QuitRequests()
{
#if !JUCE_WINDOWS
    for (auto signalNumber : { SIGTERM, SIGINT, SIGHUP })
        std::signal (signalNumber, requestQuit);
#endif
    startTimer (pollingMilliseconds);
}

QuitRequests::~QuitRequests()
{
    stopTimer();
}

void QuitRequests::timerCallback()
{
    if (quitRequested.exchange (false))
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
}
