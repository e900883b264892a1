/*
 * Builds a menu from the quality section alone, with one lambda supplying the current quality and
 * another recording picks, and runs its entries without showing it.
 */
#include "QualityMenu.h"

#include <gtest/gtest.h>

#include <vector>

TEST (QualityMenu, TicksTheCurrentQualityAndChoosesTheOnePicked)
{
    for (auto current : { Quality::legacy, Quality::high })
    {
        std::vector<Quality> chosen;
        const auto menu = editorMenuOf ({ qualityMenuSection ({ [current] { return current; },
                                                                [&chosen] (Quality quality) { chosen.push_back (quality); } }) });

        std::vector<const juce::PopupMenu::Item*> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (!it.getItem().isSectionHeader)
                items.push_back (&it.getItem());

        ASSERT_EQ (items.size(), 2u);
        EXPECT_EQ (items[0]->isTicked, current == Quality::legacy);
        EXPECT_EQ (items[1]->isTicked, current == Quality::high);

        // Picked in reverse order, so swapped actions would show. One of the two is already
        // ticked, and picking it must still report the choice.
        items[1]->action();
        items[0]->action();
        EXPECT_EQ (chosen, (std::vector<Quality> { Quality::high, Quality::legacy }));
    }
}
