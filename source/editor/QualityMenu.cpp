#include "QualityMenu.h"

namespace
{
    struct Choice
    {
        Quality quality;
        const char* text;
    };

    constexpr Choice choices[] {
        { Quality::legacy, "Legacy (as it always sounded)" },
        { Quality::high, "High (anti-aliased, adds latency)" },
    };
}

void QualityMenu::addSection (juce::PopupMenu& menu, Quality current, std::function<void (Quality)> choose)
{
    menu.addSectionHeader ("Quality");

    for (const auto& choice : choices)
    {
        juce::PopupMenu::Item item (choice.text);
        item.setTicked (choice.quality == current);
        item.setAction ([choose, quality = choice.quality] { choose (quality); });
        menu.addItem (std::move (item));
    }
}
