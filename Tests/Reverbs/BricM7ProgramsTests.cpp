/*
 * Checks the table of factory program dumps, each 157 bytes long: an 8-byte header, an
 * 80-character name, 64 bytes holding one nibble each, 4 checksum nibbles and F7. A few rows are
 * compared byte for byte with a dump built here by hand, and the rest are held to rules on layout,
 * ranges and checksum. The rows follow the order of the program names, so a running row number
 * links a name, its bank and its dump. The last test feeds the builder odd rows of its own.
 */
#include "BricM7Labels.h"
#include "BricM7ProgramNames.h"
#include "BricM7Programs.h"
#include "BricM7TimeScales.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace rkw;

namespace
{
// A program dump written out byte by byte: header, name, fixed pairs, the
// values in byte order from Reverb Time to Delay Mod, checksum nibbles, F7.
std::vector<std::uint8_t> expectedDump (const std::string& name, const std::vector<int>& values,
                                        const std::vector<std::uint8_t>& checksum)
{
    // These 8 bytes put the name at byte 8, and every offset used in the tests counts from the F0.
    std::vector<std::uint8_t> d { 0xF0, 0x00, 0x62, 0x63, 0x70, 0x08, 0x01, 0x00 };
    // Writes exactly 80 characters, filling up with blanks, so the data starts at byte 88 whatever
    // the name's length.
    for (std::size_t i = 0; i < 80; ++i)
        d.push_back (i < name.size() ? std::uint8_t (name[i]) : std::uint8_t (' '));
    // These are single nibbles and not pairs, so they fill bytes 88 to 99. Read as pairs they give
    // 0x0B at 88 and 0x80 at 94.
    for (int b : { 0, 11, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0 })
        d.push_back (std::uint8_t (b));
    for (int v : values)
    {
        // High nibble first: 131 becomes 8 and 3.
        d.push_back (std::uint8_t (v >> 4));
        d.push_back (std::uint8_t (v & 15));
    }
    // Twenty values end at byte 140, and zeros fill the rest up to the checksum at 152.
    d.resize (152, 0);
    d.insert (d.end(), checksum.begin(), checksum.end());
    d.push_back (0xF7);
    return d;
}

std::string trimmed (const std::string& s)
{
    // For a text of blanks only, find_last_not_of gives npos. Adding 1 wraps it to 0, so the
    // result is an empty string.
    return s.substr (0, s.find_last_not_of (' ') + 1);
}

int pairAt (const BricM7DumpBytes& dump, std::size_t firstByte)
{
    // Nothing is masked, so both bytes must be nibbles for the result to be a byte value: 8 and 3
    // give 131.
    return (dump[firstByte] << 4) | dump[firstByte + 1];
}
} // namespace

TEST (BricM7Programs, GivenRowsAreByteExact)
{
    // The column with index k among the values sits at byte 100 + 2 * k. GRP has index 15 and
    // lands at 130, and BNK has index 18 and lands at 136. The checksums are written out and not
    // computed, so the stored bytes are compared with fixed numbers.
    struct Case { std::size_t row; const char* key; const char* name; std::vector<int> values; std::vector<std::uint8_t> checksum; };
    //          RT  SIZE PRE DIF DEN MOD ROL HFM HFX LFM LFX VLF ERM ERO ESL GRP   DLV DTM BNK DMD
    const Case cases[] {
        { 0, "Ambience: Large Ambience ", "Large Ambience",
          { 12, 15, 5, 3, 3, 0, 29, 13, 20, 14, 13, 10, 30, 40, 12, 0x02, 0, 0, 4, 0 }, { 0, 8, 1, 6 } },
        { 97, "NonLin: Nonlin A ", "Nonlin A",
          { 0, 7, 0, 0, 0, 0, 29, 0, 0, 0, 0, 0, 0, 29, 0, 0x22, 0, 0, 10, 0 }, { 12, 4, 13, 15 } },
        { 212, "Spaces: Europa ", "Europa",
          { 131, 30, 0, 4, 6, 11, 27, 0, 23, 38, 0, 14, 8, 1, 19, 0x02, 0, 0, 5, 0 }, { 13, 10, 12, 5 } },
        { 234, "Spaces 2: Waving Bloom ", "Waving Bloom",
          { 84, 30, 52, 0, 0, 1, 18, 0, 16, 16, 4, 0, 25, 30, 31, 0x12, 15, 85, 9, 0 }, { 6, 10, 12, 14 } },
    };
    // Fatal, because the rows are then picked with an unchecked index up to 234.
    ASSERT_EQ (bricM7Programs.size(), 236u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        const auto& program = bricM7Programs[c.row];
        EXPECT_EQ (program.key, c.key);
        EXPECT_EQ (std::vector<std::uint8_t> (program.dump.begin(), program.dump.end()), expectedDump (c.name, c.values, c.checksum));
    }
}

TEST (BricM7Programs, RowZeroHoldsTheParameterDefaults)
{
    // The defaults of the unit's program parameters, by parameter number.
    const std::map<int, int> defaults { { 1, 0 }, { 2, 3 }, { 3, 3 }, { 4, 10 }, { 5, 15 }, { 6, 29 }, { 7, 40 },
                                        { 8, 12 }, { 9, 30 }, { 10, 0 }, { 11, 0 }, { 12, 13 }, { 13, 20 },
                                        { 14, 14 }, { 15, 13 }, { 18, 12 }, { 19, 5 }, { 20, 0 } };
    // at() throws for a field without a default here, so a field added to the list needs an entry
    // in the map as well.
    for (const auto& field : bricM7ProgramFields)
        EXPECT_EQ (bricM7ReadField (bricM7Programs[0].dump.data(), field), defaults.at (field.parameterNumber)) << field.parameter;
}

TEST (BricM7Programs, KeysFollowBankAndNameWithTheUnitsExceptions)
{
    // The regular key has the bank and name without padding and a single blank at the end. These
    // rows either keep more blanks or, as in rows 43 and 87, have none at the end. Lookups by key
    // depend on these exact texts.
    const std::map<std::size_t, std::string> exceptions {
        { 3, "Ambience: Large & Dark   " }, { 4, "Ambience: Medium & Dark  " }, { 5, "Ambience: Small & Dark   " },
        { 7, "Ambience: Med & Bright   " }, { 36, "Chambers: Echo Chamber   " }, { 41, "Halls: Medium & Near  " },
        { 43, "Halls: Large & Dark" }, { 70, "Halls 2: Large & Stage  " }, { 82, "Halls 2: Koncert Piano  " },
        { 87, "Interior: Small Tunnel" }, { 179, "Rooms 2: Lg Wood Room  " },
    };
    std::size_t row = 0;
    for (std::size_t b = 0; b < bricM7ProgramNames.size(); ++b)
        for (const auto& name : bricM7ProgramNames[b])
        {
            const auto it = exceptions.find (row);
            const auto expected = it != exceptions.end() ? it->second : trimmed (bricM7Banks[b]) + ": " + trimmed (name) + " ";
            EXPECT_EQ (bricM7Programs.at (row).key, expected) << row;
            ++row;
        }
    // Catches rows beyond the last name, which the loop would not visit.
    EXPECT_EQ (row, bricM7Programs.size());

    // Same names, different rows.
    EXPECT_EQ (bricM7Programs[18].key, "Chambers: Large & Dark ");
    // Rows 3, 18 and 43 share one name and rows 112 and 157 another, so a row filled in by name
    // instead of by position would show up here.
    EXPECT_NE (bricM7Programs[3].dump, bricM7Programs[18].dump);
    EXPECT_NE (bricM7Programs[18].dump, bricM7Programs[43].dump);
    EXPECT_NE (bricM7Programs[112].dump, bricM7Programs[157].dump);
    // The key keeps the list's small L, while the name inside this row's dump reads "Ice House".
    EXPECT_EQ (bricM7Programs[231].key, "Spaces 2: lce House ");
}

// Every rule a factory dump keeps, over all rows; a table of zeros or of
// copies of one row fails it.
TEST (BricM7Programs, EveryRowIsAValidFactoryDump)
{
    // In these rows the name inside the dump differs from the one in the name list, so the list's
    // text cannot be used to check them.
    const std::map<std::size_t, std::string> unitNames { { 159, "Large Q Room" }, { 203, "Bath House" },
                                                         { 231, "Ice House" }, { 232, "Ice Beads" } };
    // bank group pair and bank number, per bank in bank order
    const int bankGroup[] { 0x02, 0x02, 0x02, 0x12, 0x02, 0x22, 0x02, 0x12, 0x02, 0x12, 0x02, 0x12 };
    // Not the bank's place in the list: the twelve numbers are 0 to 11 in another order, so "Halls
    // ", third in the list, has number 0.
    const int bankNumber[] { 4, 3, 0, 6, 11, 10, 1, 7, 2, 8, 5, 9 };

    // lo and hi are the values the factory programs really reach, while listSize is the number of
    // steps that exist. Rolloff uses 3 to 58 out of 71 steps.
    struct Range { int parameter; int lo; int hi; std::size_t listSize; };
    const Range ranges[] {
        { 18, 0, 131, 137 }, { 5, 0, 30, 31 }, { 19, 0, 64, 86 }, { 2, 0, 10, 11 }, { 3, 0, 10, 11 },
        { 1, 0, 11, 12 }, { 6, 3, 58, 71 }, { 12, 0, 16, 17 }, { 13, 0, 30, 37 }, { 14, 0, 56, 57 },
        { 15, 0, 24, 27 }, { 4, 0, 20, 21 }, { 9, 0, 34, 41 }, { 7, 1, 70, 71 }, { 8, 0, 31, 32 },
        { 10, 0, 15, 16 }, { 20, 0, 85, 113 }, { 11, 0, 9, 12 },
    };
    std::map<int, std::pair<int, int>> seen;
    std::set<int> topModulation;
    std::set<std::vector<std::uint8_t>> distinct;

    std::size_t row = 0;
    for (std::size_t b = 0; b < bricM7ProgramNames.size(); ++b)
        for (const auto& listName : bricM7ProgramNames[b])
        {
            SCOPED_TRACE (row);
            const auto& d = bricM7Programs.at (row).dump;
            distinct.insert (std::vector<std::uint8_t> (d.begin(), d.end()));

            EXPECT_TRUE (std::equal (bricM7ProgramDumpHeader.begin(), bricM7ProgramDumpHeader.end(), d.begin()));
            EXPECT_EQ (d[156], 0xF7);
            // Between F0 and F7 a MIDI system exclusive message may hold only bytes below 0x80.
            // The checksum and the name are covered by this as well.
            for (std::size_t i = 1; i < 156; ++i)
                ASSERT_LT (d[i], 0x80) << i;

            const auto it = unitNames.find (row);
            const std::string unitName = it != unitNames.end() ? it->second : trimmed (listName);
            const std::string nameField (d.begin() + 8, d.begin() + 88);
            EXPECT_EQ (nameField, unitName + std::string (80 - unitName.size(), ' '));
            EXPECT_LE (unitName.size(), 14u);

            // Everything from the end of the name to the checksum is one nibble per byte, which
            // pairAt relies on in the checks that follow.
            for (std::size_t i = 88; i < 152; ++i)
                ASSERT_LE (d[i], 15) << i;
            EXPECT_EQ (pairAt (d, 88), 0x0B);
            // The OR is 0 only if all four pairs are 0.
            EXPECT_EQ (pairAt (d, 90) | pairAt (d, 92) | pairAt (d, 96) | pairAt (d, 98), 0);
            EXPECT_EQ (pairAt (d, 94), 0x80);
            for (std::size_t i = 140; i < 152; ++i)
                EXPECT_EQ (d[i], 0) << i;
            EXPECT_EQ (pairAt (d, 130), bankGroup[b]);
            EXPECT_EQ (pairAt (d, 136), bankNumber[b]);

            for (const auto& field : bricM7ProgramFields)
            {
                if (field.nibbles == 1)
                {
                    // A one-nibble field still takes up two bytes, with its value in the second,
                    // so the first must stay 0.
                    EXPECT_EQ (d[field.firstByte], 0) << field.parameter;
                }
                const int v = bricM7ReadField (d.data(), field);
                // The first row starts the entry at (v, v), and later rows get the existing entry
                // back and widen it. No made-up starting limits are needed that could pass for a
                // real minimum or maximum.
                auto& minMax = seen.try_emplace (field.parameterNumber, v, v).first->second;
                minMax = { std::min (minMax.first, v), std::max (minMax.second, v) };
                if (field.parameterNumber == 1 && v == 11)
                    topModulation.insert (int (row));
            }

            // The checksum covers the 144 bytes from 8 to 151, the name and the data, and leaves
            // out the header and itself.
            EXPECT_EQ (bricM7StoredChecksum (d.data(), d.size()), bricM7Crc16 (d.data() + 8, 144));
            ++row;
        }
    EXPECT_EQ (row, 236u);
    // Equal to the number of rows only if no two dumps are the same.
    EXPECT_EQ (distinct.size(), 236u);
    // The rows whose Modulation is at its top step, 11. The extra parentheses keep the macro from
    // splitting the set at its commas.
    EXPECT_EQ (topModulation, (std::set<int> { 83, 91, 94, 114, 153, 212 }));

    // Each field's values span exactly its range, both ends reached, and
    // every value is a step of its knob's list or time scale.
    for (const auto& r : ranges)
    {
        SCOPED_TRACE (bricM7ProgramFieldForParameter (r.parameter)->parameter);
        // Equality at both ends means that one altered value beyond the range, or the loss of the
        // only row at an end, is noticed.
        EXPECT_EQ (seen.at (r.parameter).first, r.lo);
        EXPECT_EQ (seen.at (r.parameter).second, r.hi);
        EXPECT_LT (r.hi, int (r.listSize));
    }
    // 0, 2 and 16 are the places of parameters 18, 19 and 20 in the ranges table, so reordering
    // that table breaks these three checks.
    EXPECT_EQ (bricM7ScaleTexts (BricM7Scale::reverbTime).size(), ranges[0].listSize);
    EXPECT_EQ (bricM7ScaleTexts (BricM7Scale::preDelay).size(), ranges[2].listSize);
    EXPECT_EQ (bricM7ScaleTexts (BricM7Scale::delayTime).size(), ranges[16].listSize);
    for (const auto& knob : bricM7Knobs)
        for (const auto& r : ranges)
            if (r.parameter == knob.parameterNumber)
            {
                // Compares only parameters found in both tables. The time parameters have no knob,
                // and the wet and dry mix knobs have no range here.
                EXPECT_EQ (knob.steps(), r.listSize) << knob.parameterNumber;
            }
}

TEST (BricM7Programs, NonLinAloneCarriesItsBankGroup)
{
    // Checks both directions: rows 97 to 100 must have 0x22 at byte 130, and no other row may.
    for (std::size_t row = 0; row < bricM7Programs.size(); ++row)
        EXPECT_EQ (pairAt (bricM7Programs[row].dump, 130) == 0x22, row >= 97 && row <= 100) << row;
    // Bytes 100 and 104 hold reverb time and pre-delay, and 114 to 120 the HF and LF multipliers
    // and crossovers. All of them are 0 in the first NonLin row.
    for (std::size_t field : { std::size_t (100), std::size_t (104), std::size_t (114), std::size_t (116),
                               std::size_t (118), std::size_t (120) })
        EXPECT_EQ (pairAt (bricM7Programs[97].dump, field), 0) << field;
}

TEST (BricM7Programs, BuilderCutsAnOverlongNameAndCopesWithNone)
{
    // Longer than the 80-character field. It has to stay alive while the rows are used, since they
    // hold only a pointer to its characters.
    const std::string longName (100, 'N');
    const BricM7ProgramRow rows[] { { "long", longName.c_str(), {}, 0x1234 }, { nullptr, nullptr, {}, 0 } };
    const auto programs = bricM7MakePrograms (rows, 2);
    ASSERT_EQ (programs.size(), 2u);
    EXPECT_EQ (std::string (programs[0].dump.begin() + 8, programs[0].dump.begin() + 88), std::string (80, 'N'));
    // Byte 88 is the high nibble of the fixed 0x0B. A name running over its field would leave an
    // 'N' here.
    EXPECT_EQ (programs[0].dump[88], 0);   // the name stops at its field
    // The builder stores the checksum given in the row and does not compute one from the bytes.
    EXPECT_EQ (bricM7StoredChecksum (programs[0].dump.data(), 157), 0x1234);
    EXPECT_EQ (programs[1].key, "");
    EXPECT_EQ (std::string (programs[1].dump.begin() + 8, programs[1].dump.begin() + 88), std::string (80, ' '));
    // Null key and name still give a complete dump, with a name of blanks and the closing F7 in
    // its place.
    EXPECT_EQ (programs[1].dump[156], 0xF7);
}
