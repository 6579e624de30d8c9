/*
 * Checks that the program menu and the three value menus number their items without gaps and that
 * an id leads back to the right program or step. Ids start at 1 and run on from one submenu to the
 * next, so an index or step is the id less one. A shared helper compares a built menu with a table
 * of submenu ends, and the tests then follow ids back through the lookup functions to the texts.
 * Ids outside the menu have to come back as an empty optional.
 */
#include "BricM7Menu.h"
#include "BricM7ProgramNames.h"
#include "BricM7Programs.h"

#include <gtest/gtest.h>

using namespace rkw;

namespace
{
// One submenu described by its two ends, both inclusive. The helper derives the item count from
// the ids, so 16 to 37 stands for 22 items.
struct Section { const char* title; int firstId; int lastId; const char* firstText; const char* lastText; };

// Returns void because the fatal ASSERT macros need that. They leave only this helper, so a
// calling test carries on after a failure in here.
void expectSections (const BricM7Menu& menu, const std::vector<Section>& expected)
{
    // Guards expected[k] in the loop, which runs over the menu's own size.
    ASSERT_EQ (menu.size(), expected.size());
    for (std::size_t k = 0; k < menu.size(); ++k)
    {
        SCOPED_TRACE (expected[k].title);
        const auto& sub = menu[k];
        EXPECT_EQ (sub.title, expected[k].title);
        // front() and back() on an empty vector are undefined, so an empty submenu has to stop
        // here.
        ASSERT_FALSE (sub.items.empty());
        EXPECT_EQ (sub.items.front().id, expected[k].firstId);
        EXPECT_EQ (sub.items.back().id, expected[k].lastId);
        EXPECT_EQ (sub.items.front().text, expected[k].firstText);
        EXPECT_EQ (sub.items.back().text, expected[k].lastText);
        // The count together with the steps of one below rules out gaps and repeated ids between
        // the two ends.
        EXPECT_EQ (int (sub.items.size()), expected[k].lastId - expected[k].firstId + 1);
        for (std::size_t i = 1; i < sub.items.size(); ++i)
            EXPECT_EQ (sub.items[i].id, sub.items[i - 1].id + 1);
    }
}
} // namespace

TEST (BricM7Menu, ProgramMenuIdsAndIndexesAtEverySubmenusEnds)
{
    // Each submenu starts one past the last id of the one before: Ambience ends at 15 and Chambers
    // starts at 16. The trailing blanks are part of the stored titles and names, and are compared
    // too.
    const std::vector<Section> expected {
        { "Ambience",   1,  15, "Large Ambience ", "Percussion Air " },
        { "Chambers",  16,  37, "Large Chamber  ", "Echo Chamber   " },
        { "Halls   ",  38,  69, "Large Hall     ", "Piano Hall     " },
        { "Halls 2 ",  70,  83, "Large Hall     ", "Koncert Piano  " },
        { "Interior",  84,  97, "Adjacent Floor ", "Small Office   " },
        { "NonLin  ",  98, 101, "Nonlin A       ", "Nonlin D       " },
        { "Plates  ", 102, 125, "Bright Plate   ", "Repro Plate    " },
        { "Plates 2", 126, 139, "Plate A        ", "Vocal Shimmer  " },
        { "Rooms   ", 140, 175, "Studio A       ", "Long Wood Room " },
        { "Rooms 2 ", 176, 197, "Music Club     ", "Lush Room      " },
        { "Spaces  ", 198, 216, "North Church   ", "Reflect Church " },
        { "Spaces 2", 217, 236, "Open Space     ", "Brick Chamber  " },
    };
    const auto menu = bricM7ProgramMenu();
    expectSections (menu, expected);

    // Each item's id leads back to the program it names, in its bank.
    for (std::size_t b = 0; b < menu.size(); ++b)
        for (const auto& item : { menu[b].items.front(), menu[b].items.back() })
        {
            const auto index = bricM7ProgramIndexForMenuId (item.id);
            // Fatal because the optional is dereferenced next, which is undefined when it is
            // empty.
            ASSERT_TRUE (index.has_value());
            EXPECT_EQ (*index, item.id - 1);
            EXPECT_EQ (bricM7MenuIdFor (*index), item.id);
            // Id 16 shows the whole path: it gives index 15, which is bank 1, position 0, and so
            // "Large Chamber  ". The bank has to equal the submenu's number, as the menu keeps the
            // order of the banks.
            const auto where = bricM7BankPositionOf (*index);
            ASSERT_TRUE (where.has_value());
            EXPECT_EQ (where->bank, int (b));
            EXPECT_EQ (bricM7ProgramNames[b][std::size_t (where->position)], item.text);
        }
}

TEST (BricM7Menu, ProgramMenuRefusesIdsOutsideTheRows)
{
    EXPECT_EQ (bricM7ProgramIndexForMenuId (1), 0);
    EXPECT_EQ (bricM7ProgramIndexForMenuId (236), 235);
    EXPECT_EQ (bricM7Programs[std::size_t (*bricM7ProgramIndexForMenuId (236))].key, "Spaces 2: Brick Chamber ");
    EXPECT_EQ (bricM7Programs[std::size_t (*bricM7ProgramIndexForMenuId (217))].key, "Spaces 2: Open Space ");
    // 0 and 237 lie right next to the valid range of 1 to 236, so an error of one at either end is
    // caught.
    for (int id : { 0, -1, 237, 1000 })
        EXPECT_FALSE (bricM7ProgramIndexForMenuId (id).has_value()) << id;
}

TEST (BricM7Menu, ScaleMenusIdsAndStepsAtEverySubmenusEnds)
{
    struct Case { BricM7Scale scale; std::vector<Section> sections; };
    // A title names a round range that its items need not hit. Delay times go up by 8 ms from 100,
    // so 196 is followed by 204 and the "200ms - 292ms" submenu starts at 204. The pre-delay
    // increment widens from 2 to 4 to 8 ms, and the reverb time increment from 0.05 to 1 second,
    // so submenus of similar span differ in their number of items.
    const Case cases[] {
        { BricM7Scale::preDelay, {
            { "0 - 38ms", 1, 20, "  0 mSec", " 38 mSec" },
            { "40ms - 96ms", 21, 35, " 40 mSec", " 96 mSec" },
            { "100ms - 196ms", 36, 48, "100 mSec", "196 mSec" },
            { "204ms - 292ms", 49, 60, "204 mSec", "292 mSec" },
            { "300ms - 396ms", 61, 73, "300 mSec", "396 mSec" },
            { "404ms - 500ms", 74, 86, "404 mSec", "500 mSec" } } },
        { BricM7Scale::reverbTime, {
            { "0.2sec - 0.95sec", 1, 16, "0.20 Sec ", "0.95 Sec " },
            { "1sec - 1.95sec", 17, 36, "1.00 Sec ", "1.95 Sec " },
            { "2sec - 2.95sec", 37, 56, "2.00 Sec ", "2.95 Sec " },
            { "3sec - 3.9sec", 57, 66, "3.00 Sec ", "3.90 Sec " },
            { "4sec - 4.9sec", 67, 76, "4.00 Sec ", "4.90 Sec " },
            { "5sec - 5.9sec", 77, 86, "5.00 Sec ", "5.90 Sec " },
            { "6sec - 7.8sec", 87, 96, "6.00 Sec ", "7.80 Sec " },
            { "8sec - 9.8sec", 97, 106, "8.00 Sec ", "9.80 Sec " },
            { "10sec - 14.5sec", 107, 116, "10.00 Sec ", "14.50 Sec " },
            { "15sec - 19.5sec", 117, 126, "15.00 Sec ", "19.50 Sec " },
            { "20sec - 30sec", 127, 137, "20.00 Sec ", "30.00 Sec " } } },
        { BricM7Scale::delayTime, {
            { "100ms - 196ms", 1, 13, "100 mSec", "196 mSec" },
            { "200ms - 292ms", 14, 25, "204 mSec", "292 mSec" },
            { "300ms - 396ms", 26, 38, "300 mSec", "396 mSec" },
            { "400ms - 492ms", 39, 50, "404 mSec", "492 mSec" },
            { "500ms - 596ms", 51, 63, "500 mSec", "596 mSec" },
            { "600ms - 692ms", 64, 75, "604 mSec", "692 mSec" },
            { "700ms - 796ms", 76, 88, "700 mSec", "796 mSec" },
            { "800ms - 892ms", 89, 100, "804 mSec", "892 mSec" },
            { "900ms - 996ms", 101, 113, "900 mSec", "996 mSec" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (int (c.scale));
        const auto texts = bricM7ScaleTexts (c.scale);
        // The menu takes its item texts from this list, and the list's size is also the upper
        // bound for valid ids below.
        const auto menu = bricM7ScaleMenu (c.scale, texts);
        expectSections (menu, c.sections);

        // Item id s + 1 shows value text s, and the id gives the step back.
        for (const auto& sub : menu)
            for (const auto& item : sub.items)
            {
                // For the delay scale, id 14 gives step 13, which is 100 + 13 * 8 = 204 ms.
                const auto step = bricM7StepForMenuId (item.id, texts.size());
                ASSERT_TRUE (step.has_value());
                EXPECT_EQ (texts[std::size_t (*step)], item.text);
                EXPECT_EQ (bricM7MenuIdFor (*step), item.id);
            }
        // Valid ids are 1 to the number of texts, so 0 and size + 1 are the nearest ones to
        // refuse.
        EXPECT_FALSE (bricM7StepForMenuId (0, texts.size()).has_value());
        EXPECT_FALSE (bricM7StepForMenuId (int (texts.size()) + 1, texts.size()).has_value());
        EXPECT_FALSE (bricM7StepForMenuId (-3, texts.size()).has_value());
    }
}

TEST (BricM7Menu, ScaleMenuToleratesAShortTextList)
{
    const auto menu = bricM7ScaleMenu (BricM7Scale::preDelay, { "a", "b" });
    ASSERT_EQ (menu.size(), 6u);
    EXPECT_EQ (menu[0].items[1].text, "b");
    // Items beyond the given texts stay in the menu with an empty text, so a short list is not
    // read past its end.
    EXPECT_EQ (menu[0].items[2].text, "");
    // The ids follow from the scale and not from the texts: the last one is still 86 with only two
    // texts given.
    EXPECT_EQ (menu[5].items.back().id, 86);
}
