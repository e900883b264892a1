/*
 * Fills the quality section of a menu from a fixed table of choices; picking an item hands its
 * quality to the callback the caller supplied.
 */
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

EditorMenuSection qualityMenuSection (QualityAccess access)
{
    return { "Quality", [access] (juce::PopupMenu& menu) {
                // Read while the menu is being filled, so the tick shows the quality of that
                // moment.
                const auto current = access.current();

                for (const auto& choice : choices)
                    menu.addItem (choice.text, true, choice.quality == current,
                                  [choose = access.choose, quality = choice.quality] { choose (quality); });
            } };
}
