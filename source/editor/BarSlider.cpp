#include "BarSlider.h"

namespace
{
    constexpr double arrowStep = 0.01;
    constexpr double pageStep = 0.1;
}

BarSlider::BarSlider()
{
    // Focus comes by Tab only: a click shows no outline over the artwork.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

std::optional<double> BarSlider::valueAfter (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return {};

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::homeKey)
        return getMinimum();

    if (code == juce::KeyPress::endKey)
        return getMaximum();

    const auto step = [code]() -> double {
        if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
            return arrowStep;
        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
            return -arrowStep;
        if (code == juce::KeyPress::pageUpKey)
            return pageStep;
        if (code == juce::KeyPress::pageDownKey)
            return -pageStep;
        return 0.0;
    }();

    if (step == 0.0)
        return {};

    // Along the bar as it is drawn, so the skewed frequency bars step evenly for the eye;
    // a step too small for the bar's interval still moves it by one interval.
    const auto value = getValue();
    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (value) + step);
    const auto target = snapValue (proportionOfLengthToValue (proportion), notDragging);
    const auto interval = getInterval();
    auto stepped = interval > 0.0 ? getMinimum() + interval * std::round ((target - getMinimum()) / interval) : target;

    if (stepped == value && interval > 0.0)
        stepped = value + (step > 0.0 ? interval : -interval);

    return juce::jlimit (getMinimum(), getMaximum(), stepped);
}

bool BarSlider::keyPressed (const juce::KeyPress& key)
{
    const auto value = valueAfter (key);

    if (!value)
        return false;

    const ScopedDragNotification gesture (*this);
    setValue (*value, juce::sendNotificationSync);
    return true;
}

void BarSlider::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        Slider::mouseDown (event);
}

void BarSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        Slider::mouseDrag (event);
}

void BarSlider::mouseUp (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        Slider::mouseUp (event);
}
