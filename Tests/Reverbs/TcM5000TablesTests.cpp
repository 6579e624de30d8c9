/*
 * Pins the program tables, value texts and MIDI messages for the TC M5000. Programs sit in two
 * banks and are looked up by an item id made from bank and row, while the number sent to the unit
 * is a separate field of the program. Value lists are indexed directly by the parameter value, so
 * position and stored index have to agree. Messages carry numbers in groups of seven bits, as MIDI
 * data bytes must keep their top bit clear.
 */
#include "TcM5000Labels.h"
#include "TcM5000Midi.h"
#include "TcM5000Programs.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST (TcM5000Tables, TwoBanksOfProgramsNumberedOneToThirtyNine)
{
    ASSERT_EQ (rkw::tcM5000Programs.size(), 2u);
    EXPECT_EQ (rkw::tcM5000Programs[0].name, "Reverb 1: ");
    EXPECT_EQ (rkw::tcM5000Programs[1].name, "Reverb 2: ");
    // These sizes are asserted, not just expected, because the row checks further down index both
    // banks directly, up to row 23 of the second.
    ASSERT_EQ (rkw::tcM5000Programs[0].programs.size(), 16u);
    ASSERT_EQ (rkw::tcM5000Programs[1].programs.size(), 24u);

    std::set<int> numbers;
    for (const auto& bank : rkw::tcM5000Programs)
        for (const auto& p : bank.programs)
        {
            SCOPED_TRACE (p.name);
            EXPECT_EQ (p.values.size(), 23u);
            EXPECT_TRUE (p.name.size() == 15 || p.name.size() == 14) << p.name.size();
            numbers.insert (p.number);
        }
    // There are 40 rows but 39 different numbers. With 1 as the smallest and 39 as the largest, 39
    // distinct integers leave no gap.
    EXPECT_EQ (numbers.size(), 39u) << "the placeholder shares number 1";
    EXPECT_EQ (*numbers.begin(), 1);
    EXPECT_EQ (*numbers.rbegin(), 39);

    // Row checks at both ends of both banks.
    const auto& church = rkw::tcM5000Programs[0].programs[1];
    // The trailing spaces are part of the stored name, which is 14 or 15 characters wide.
    EXPECT_EQ (church.name, "Church 1      ");
    EXPECT_EQ (church.values, (std::vector<std::uint16_t> { 25, 100, 100, 42, 70, 18, 11, 1, 15, 300, 0, 14, 40, 8, 26,
                                                            100, 100, 100, 0, 0, 0, 66, 23 }));
    // Has to be a reference into the table, since its address is compared with the lookup result
    // at the end of the test.
    const auto& ambience = rkw::tcM5000Programs[1].programs[23];
    EXPECT_EQ (ambience.name, "Ambience       ");
    EXPECT_EQ (ambience.number, 39);
    EXPECT_EQ (ambience.values, (std::vector<std::uint16_t> { 40, 100, 100, 5, 100, 87, 1, 4, 12, 0, 0, 20, 85, 8, 22,
                                                              98, 92, 100, 0, 0, 88, 80, 92 }));
    // The value is pinned as stored, so limiting 329 to the range of its neighbours would fail
    // here.
    EXPECT_EQ (rkw::tcM5000Programs[0].programs[5].values[0], 329) << "Vocal Wet keeps its stored Mix";
    EXPECT_EQ (rkw::tcM5000Programs[1].programs[6].values[6], 27);
    EXPECT_EQ (rkw::tcM5000Programs[1].programs[13].values[6], 0);
    for (const auto& p : rkw::tcM5000Programs[0].programs)
        EXPECT_EQ (std::vector<std::uint16_t> (p.values.begin() + 19, p.values.end()),
                   (std::vector<std::uint16_t> { 0, 0, 66, 23 })) << p.name;
    // The value at index 5 stays within 1 to 200 in every program; Church 1 has 18 there and
    // Ambience 87.
    for (const auto& bank : rkw::tcM5000Programs)
        for (const auto& p : bank.programs)
            EXPECT_TRUE (p.values[5] >= 1 && p.values[5] <= 200) << p.name;

    // The lookup returns a pointer to the table row itself. One row past the second bank and a
    // third bank both give null.
    EXPECT_EQ (rkw::tcM5000ProgramFor (rkw::tcM5000ItemId (1, 23)), &ambience);
    EXPECT_EQ (rkw::tcM5000ProgramFor (rkw::tcM5000ItemId (1, 24)), nullptr);
    EXPECT_EQ (rkw::tcM5000ProgramFor (rkw::tcM5000ItemId (2, 0)), nullptr);
}

// Level texts are not evenly spaced. Entries 1 to 20 climb 57 dB from -97.0 to -40.0, while from
// entry 20 on the checked texts fit half-decibel steps: entry 99 is -40 + 79 * 0.5 = -0.5.
TEST (TcM5000Tables, ValueListsHoldTheirExactTexts)
{
    struct Case
    {
        const std::vector<rkw::ValueLabel>* list;
        size_t size;
        size_t entry;
        const char* text;
    };
    const Case cases[] = {
        { &rkw::tcM5000LevelLabels, 101, 0, "Off" },        { &rkw::tcM5000LevelLabels, 101, 1, "-97.0 dB" },
        { &rkw::tcM5000LevelLabels, 101, 20, "-40.0 dB" },  { &rkw::tcM5000LevelLabels, 101, 21, "-39.5 dB" },
        { &rkw::tcM5000LevelLabels, 101, 99, "-0.5 dB" },   { &rkw::tcM5000LevelLabels, 101, 100, "0.0 dB" },
        { &rkw::tcM5000ShapeLabels, 6, 3, "Horseshoe" },    { &rkw::tcM5000SizeLabels, 21, 19, "3.160" },
        { &rkw::tcM5000HiCutLabels, 31, 13, "" },           { &rkw::tcM5000HiCutLabels, 31, 14, "500 Hz" },
        { &rkw::tcM5000HiCutLabels, 31, 30, "Flat" },       { &rkw::tcM5000XOverLabels, 31, 4, "50  Hz" },
        { &rkw::tcM5000XOverLabels, 31, 13, "400 Hz" },     { &rkw::tcM5000XOverLabels, 31, 17, "1.00 kHz" },
        { &rkw::tcM5000AttackLabels, 101, 19, "" },         { &rkw::tcM5000AttackLabels, 101, 20, "-40.0 dB" },
        { &rkw::tcM5000AttackLabels, 101, 100, "0.0 dB" },  { &rkw::tcM5000OffOnLabels, 2, 1, "On" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A list of the wrong size stops the test before the entry is read.
        ASSERT_EQ (c.list->size(), c.size);
        EXPECT_EQ ((*c.list)[c.entry].label, c.text);
        // The stored index must equal the position, because then a parameter value can pick its
        // text without a search.
        for (size_t i = 0; i < c.list->size(); ++i)
            EXPECT_EQ ((*c.list)[i].index, (int) i);
    }
}

// The last two bytes hold the value as value / 128 and value % 128, so 1999 is sent as 15 and 79
// (0x0F, 0x4F).
TEST (TcM5000Tables, MessagesCarrySevenBitGroupsOnly)
{
    EXPECT_EQ (rkw::tcM5000MakeParameterMessage (rkw::tcM5000ParameterNumber (9), 1999),
               (rkw::TcM5000ParameterMessage { 0x33, 0x01, 0x01, 0x00, 0x20, 0x09, 0x0F, 0x4F }));
    // 127 is the largest value that fits into the low byte, and 128 in the next case is the first
    // to carry into the high one.
    EXPECT_EQ (rkw::tcM5000MakeParameterMessage (rkw::tcM5000ParameterNumber (0), 127),
               (rkw::TcM5000ParameterMessage { 0x33, 0x01, 0x01, 0x00, 0x20, 0x00, 0x00, 0x7F }));
    EXPECT_EQ (rkw::tcM5000MakeParameterMessage (rkw::tcM5000ParameterNumber (22), 128),
               (rkw::TcM5000ParameterMessage { 0x33, 0x01, 0x01, 0x00, 0x20, 0x16, 0x01, 0x00 }));
    // A program message is two bytes shorter and holds the program's own number, not its row in
    // the bank.
    EXPECT_EQ (rkw::tcM5000MakeProgramMessage (39), (rkw::TcM5000ProgramMessage { 0x33, 0x01, 0x01, 0x02, 0x20, 39 }));
}
}
