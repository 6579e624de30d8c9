/*
 * Checks the bank and program names as stored, with their blanks, and the running index that
 * numbers programs across all banks. The names are held per bank, so a program's index is the size
 * of all earlier banks plus its position in its own. Fixed widths and exact spellings matter
 * because comparisons here and in the menu use the padded text.
 */
#include "BricM7ProgramNames.h"

#include <gtest/gtest.h>

#include <map>

using namespace rkw;

TEST (BricM7ProgramNames, BanksSizesAndFirstIndexes)
{
    struct Case { const char* stored; std::size_t programs; int first; };
    // Each first index is the sum of the sizes before it: 15 for Chambers, 15 + 22 = 37 for Halls,
    // and 216 + 20 gives the total of 236.
    const Case cases[] {
        { "Ambience", 15, 0 }, { "Chambers", 22, 15 }, { "Halls   ", 32, 37 }, { "Halls 2 ", 14, 69 },
        { "Interior", 14, 83 }, { "NonLin  ", 4, 97 }, { "Plates  ", 24, 101 }, { "Plates 2", 14, 125 },
        { "Rooms   ", 36, 139 }, { "Rooms 2 ", 22, 175 }, { "Spaces  ", 19, 197 }, { "Spaces 2", 20, 216 },
    };
    ASSERT_EQ (bricM7Banks.size(), std::size (cases));
    ASSERT_EQ (bricM7ProgramNames.size(), std::size (cases));
    for (std::size_t b = 0; b < bricM7Banks.size(); ++b)
    {
        SCOPED_TRACE (cases[b].stored);
        EXPECT_EQ (bricM7Banks[b], cases[b].stored);
        EXPECT_EQ (bricM7ProgramNames[b].size(), cases[b].programs);
        EXPECT_EQ (bricM7FirstProgramIndex (int (b)), cases[b].first);
    }
    EXPECT_EQ (bricM7ProgramCount(), 236);
}

TEST (BricM7ProgramNames, EntriesKeepTheirFullWidth)
{
    for (const auto& bank : bricM7Banks)
        EXPECT_EQ (bank.size(), bricM7BankNameWidth) << '"' << bank << '"';
    for (const auto& bank : bricM7ProgramNames)
        for (const auto& name : bank)
        {
            EXPECT_EQ (name.size(), bricM7ProgramNameWidth) << '"' << name << '"';
            EXPECT_EQ (name.back(), ' ') << '"' << name << '"';   // no name is longer than 14
            EXPECT_NE (name.front(), ' ') << '"' << name << '"';
        }
}

TEST (BricM7ProgramNames, TheUnitsSpellingsStand)
{
    struct Case { int index; const char* stored; };
    // "lce House" and "lce Beads" start with a small L, and "Bass  XXL" has two blanks inside.
    // Names found at several indexes show that a name alone does not identify a program.
    const Case cases[] {
        { 0, "Large Ambience " }, { 13, "Bass  XXL      " }, { 88, "Closet         " }, { 97, "Nonlin A       " },
        { 100, "Nonlin D       " }, { 159, "Large Q room   " }, { 203, "Bath house     " }, { 231, "lce House      " },
        { 232, "lce Beads      " }, { 112, "Percussion     " }, { 157, "Percussion     " }, { 3, "Large & Dark   " },
        { 18, "Large & Dark   " }, { 43, "Large & Dark   " }, { 216, "Open Space     " }, { 235, "Brick Chamber  " },
    };
    for (const auto& c : cases)
    {
        const auto where = bricM7BankPositionOf (c.index);
        ASSERT_TRUE (where.has_value()) << c.index;
        EXPECT_EQ (bricM7ProgramNames[std::size_t (where->bank)][std::size_t (where->position)], c.stored) << c.index;
    }
    for (int outside : { -1, 236, 1000 })
        EXPECT_FALSE (bricM7BankPositionOf (outside).has_value()) << outside;
}

TEST (BricM7ProgramNames, NamesRepeatAcrossBanksButNotWithin)
{
    std::map<std::string, int> banksPerName;
    for (const auto& bank : bricM7ProgramNames)
    {
        std::map<std::string, int> inBank;
        for (const auto& name : bank)
            EXPECT_EQ (++inBank[name], 1) << '"' << name << '"';
        // Each count is 1 when the check above holds, so the sum is the number of banks that use
        // the name.
        for (const auto& [name, count] : inBank)
            banksPerName[name] += count;
    }
    int repeated = 0;
    for (const auto& [name, banks] : banksPerName)
        repeated += banks > 1 ? 1 : 0;
    EXPECT_EQ (repeated, 20);
    // operator[] adds a missing name with the value 0, so a misspelt name fails the comparison.
    // Doing this before the loop above would be harmless only for names already present.
    EXPECT_EQ (banksPerName["Large & Dark   "], 3);
    EXPECT_EQ (banksPerName["Percussion     "], 2);
}
