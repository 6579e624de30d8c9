/*
 * Checks how the unit's two SysEx blocks are put together: a 77-byte system block and a 157-byte
 * program dump. A field write splits a value into nibbles at a fixed offset, and
 * bricM7WriteChecksum then puts a CRC-16/ARC into the four bytes before the closing 0xF7. The CRC
 * is taken over the field bytes, so fields are written first and the checksum last. Pending blocks
 * go out one per tick, the system block ahead of the program dump. The tests edit local copies and
 * buffers, so the shipped tables stay as they are.
 */
#include "BricM7Labels.h"
#include "BricM7Programs.h"
#include "BricM7Sysex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace rkw;

namespace
{
// Splits a CRC into the four bytes a block stores, highest nibble first: 0x772E becomes 7, 7, 2,
// 14. The first shift needs no mask, because only four bits of a 16-bit value are left after it.
std::vector<std::uint8_t> nibblesOf (std::uint16_t crc)
{
    return { std::uint8_t (crc >> 12), std::uint8_t ((crc >> 8) & 15), std::uint8_t ((crc >> 4) & 15), std::uint8_t (crc & 15) };
}
} // namespace

TEST (BricM7Crc, MatchesCrc16ArcOnKnownInputs)
{
    const char* check = "123456789";
    // The length 9 leaves out the string's closing zero byte, which would change the CRC.
    EXPECT_EQ (bricM7Crc16 (reinterpret_cast<const std::uint8_t*> (check), 9), 0xBB3D);
    const std::uint8_t one = 0x01;
    EXPECT_EQ (bricM7Crc16 (&one, 1), 0xC0C1);
    // With no bytes to read the result is 0, and a null pointer gives 0 even when the length says
    // 10.
    EXPECT_EQ (bricM7Crc16 (&one, 0), 0);
    EXPECT_EQ (bricM7Crc16 (nullptr, 10), 0);
}

// The system block as shipped, with one field changed, and its checksum.
TEST (BricM7Crc, SystemBlockExamples)
{
    struct Case { const char* what; BricM7Field field; int value; std::uint16_t crc; };
    const Case cases[] {
        { "stereo, defaults",  bricM7AudioFormatField, 0, 0x772E },
        { "Mono L",            bricM7AudioFormatField, 1, 0x767E },
        { "Mono R",            bricM7AudioFormatField, 2, 0x758E },
        { "Wet Mix -6.0 dB",   bricM7WetMixField, bricM7MixCode (55), 0x46EA },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh copy for each case, so that Mono R does not start from the Mono L block.
        auto block = bricM7SystemBlock;
        // The field has to change before the checksum is written, since it lies inside the bytes
        // that the CRC covers.
        bricM7WriteField (block.data(), c.field, c.value);
        ASSERT_TRUE (bricM7WriteChecksum (block.data(), block.size()));
        EXPECT_EQ (std::vector<std::uint8_t> (block.begin() + 72, block.begin() + 76), nibblesOf (c.crc));
        EXPECT_EQ (bricM7StoredChecksum (block.data(), block.size()), c.crc);
        EXPECT_EQ (block[76], 0xF7);
        // The CRC skips the first eight bytes and runs over bytes 8 to 71, ending just before its
        // own nibbles at 72 to 75.
        EXPECT_EQ (bricM7Crc16 (block.data() + 8, 64), c.crc);
    }
}

// The factory dumps already carry their checksum at bytes 152 to 155, row 97 for example 12, 4,
// 13, 15 for 0xC4DF. Each row is compared as stored first and then again after the four bytes were
// spoilt and rebuilt.
TEST (BricM7Crc, FactoryRowExamplesAndStaleChecksumsAreReplaced)
{
    struct Case { int row; std::vector<std::uint8_t> nibbles; };
    const Case cases[] {
        {   0, { 0, 8, 1, 6 } },
        {  97, { 12, 4, 13, 15 } },
        { 212, { 13, 10, 12, 5 } },
        { 234, { 6, 10, 12, 14 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        auto dump = bricM7Programs.at (std::size_t (c.row)).dump;
        EXPECT_EQ (std::vector<std::uint8_t> (dump.begin() + 152, dump.begin() + 156), c.nibbles);

        // Whatever the checksum bytes held, a fresh one replaces them.
        std::memset (dump.data() + 152, 0x0F, 4);
        // The fill of four 15s matches none of the expected rows, so a checksum that was not
        // rewritten would show up below.
        ASSERT_TRUE (bricM7WriteChecksum (dump.data(), dump.size()));
        EXPECT_EQ (std::vector<std::uint8_t> (dump.begin() + 152, dump.begin() + 156), c.nibbles);
        EXPECT_EQ (dump[156], 0xF7);
    }
}

// Only the exact lengths 77 and 157 count as blocks. The near misses on either side must be
// refused without touching the buffer, which is long enough for each of them and filled with 0x55
// so that a stray write can be seen.
TEST (BricM7Crc, OnlyBlockLengthsAreCompleted)
{
    std::vector<std::uint8_t> buffer (200, 0x55);
    for (std::size_t length : { std::size_t (0), std::size_t (12), std::size_t (76), std::size_t (78), std::size_t (156), std::size_t (158) })
    {
        SCOPED_TRACE (length);
        EXPECT_FALSE (bricM7WriteChecksum (buffer.data(), length));
        EXPECT_EQ (bricM7StoredChecksum (buffer.data(), length), 0);
    }
    EXPECT_EQ (std::vector<std::uint8_t> (200, 0x55), buffer);
    // Here the length is a valid one, so the refusal comes from the null pointer alone.
    EXPECT_FALSE (bricM7WriteChecksum (nullptr, bricM7SystemBlockLength));
}

TEST (BricM7SystemBytes, DefaultIsByteExact)
{
    std::vector<std::uint8_t> expected { 0xF0, 0x00, 0x62, 0x63, 0x70, 0x08, 0x02, 0x00,
                                         0x07, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                         0x01, 0x00, 0x02, 0x00, 0x02, 0x01, 0x00, 0x00, 0x0C };
    // The 26 bytes listed above are padded with zeros up to byte 75. That includes the checksum
    // nibbles, so the default block has no checksum of its own until bricM7WriteChecksum fills it
    // in.
    expected.resize (76, 0x00);
    expected.push_back (0xF7);
    EXPECT_EQ (std::vector<std::uint8_t> (bricM7SystemBlock.begin(), bricM7SystemBlock.end()), expected);

    // Its fields read back as Wet Mix "Full", Dry Mix "Off", Stereo.
    EXPECT_EQ (bricM7ReadField (bricM7SystemBlock.data(), bricM7WetMixField), 121);
    EXPECT_EQ (bricM7ReadField (bricM7SystemBlock.data(), bricM7DryMixField), 0);
    EXPECT_EQ (bricM7ReadField (bricM7SystemBlock.data(), bricM7AudioFormatField), 0);
}

// The cases run in byte order. Each field starts on an even byte and owns a pair, even when it
// uses one nibble; parameter 2 at 106 is followed by parameter 3 at 108.
TEST (BricM7Fields, ProgramFieldsSitWhereTheUnitReadsThem)
{
    struct Case { int parameter; std::size_t firstByte; int nibbles; };
    const Case cases[] {
        { 18, 100, 2 }, { 5, 102, 2 }, { 19, 104, 2 }, { 2, 106, 1 }, { 3, 108, 1 }, { 1, 110, 1 },
        { 6, 112, 2 }, { 12, 114, 2 }, { 13, 116, 2 }, { 14, 118, 2 }, { 15, 120, 2 }, { 4, 122, 2 },
        { 9, 124, 2 }, { 7, 126, 2 }, { 8, 128, 2 }, { 10, 132, 1 }, { 20, 134, 2 }, { 11, 138, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        const auto* field = bricM7ProgramFieldForParameter (c.parameter);
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->firstByte, c.firstByte);
        EXPECT_EQ (field->nibbles, c.nibbles);
    }
    // Parameters with no place in the dump give a null pointer, as does a negative number, so
    // callers have to test the result before using it.
    for (int unfielded : { 0, 16, 17, 21, 22, 23, -1 })
        EXPECT_EQ (bricM7ProgramFieldForParameter (unfielded), nullptr) << unfielded;
}

// Two-nibble fields store the high nibble first, so 136 (0x88) becomes 8, 8. Values too large for
// a field lose their upper bits instead of being clamped: 0x1A7 reads back as 0xA7, and 0x1B in a
// one-nibble field as 11.
TEST (BricM7Fields, WriteAndReadBack)
{
    struct Case { const char* what; BricM7Field field; int value; std::uint8_t first; std::uint8_t second; int readBack; };
    const auto& modulation = *bricM7ProgramFieldForParameter (1);
    const auto& rolloff = *bricM7ProgramFieldForParameter (6);
    const auto& delayLevel = *bricM7ProgramFieldForParameter (10);
    const auto& reverbTime = *bricM7ProgramFieldForParameter (18);
    const auto& preDelay = *bricM7ProgramFieldForParameter (19);
    const Case cases[] {
        // A one-nibble field leaves the pair's first byte as it found it (0xAA here).
        { "Modulation High",        modulation, 11, 0xAA, 11, 11 },
        { "Delay Level 15",         delayLevel, 15, 0xAA, 15, 15 },
        { "one nibble keeps 4 bits", modulation, 0x1B, 0xAA, 11, 11 },
        { "Rolloff Full",           rolloff, 70, 4, 6, 70 },
        { "Reverb Time 30 s",       reverbTime, 136, 8, 8, 136 },
        { "Pre Delay 500 ms",       preDelay, 85, 5, 5, 85 },
        { "above 255 keeps 8 bits", rolloff, 0x1A7, 0x0A, 0x07, 0xA7 },
        { "mix code Full",          bricM7WetMixField, 121, 7, 9, 121 },
        { "Audio Format Mono R",    bricM7AudioFormatField, 2, 0xAA, 2, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // 0xAA is no possible nibble, so a byte that still holds it was not written.
        std::vector<std::uint8_t> block (157, 0xAA);
        bricM7WriteField (block.data(), c.field, c.value);
        EXPECT_EQ (block[c.field.firstByte], c.first);
        EXPECT_EQ (block[c.field.firstByte + 1], c.second);
        // Reading a one-nibble field must ignore the pair's first byte, or the 0xAA left there
        // would leak into the value.
        EXPECT_EQ (bricM7ReadField (block.data(), c.field), c.readBack);
        // Nothing else of the block changes.
        for (std::size_t i = 0; i < block.size(); ++i)
            if (i != c.field.firstByte && i != c.field.firstByte + 1)
            {
                ASSERT_EQ (block[i], 0xAA) << i;
            }
    }
}

TEST (BricM7Tick, SystemBlockLeavesBeforeTheProgramDump)
{
    struct Case { bool system; bool program; BricM7Block next; std::size_t length; };
    const Case cases[] {
        { false, false, BricM7Block::none, 0 },
        { true, false, BricM7Block::system, 77 },
        { false, true, BricM7Block::program, 157 },
        { true, true, BricM7Block::system, 77 },
    };
    for (const auto& c : cases)
    {
        // The choice depends on the two flags alone, and the system block wins when both are set.
        EXPECT_EQ (bricM7NextBlock (c.system, c.program), c.next);
        EXPECT_EQ (bricM7BlockLength (bricM7NextBlock (c.system, c.program)), c.length);
    }

    // Both marked: two ticks drain them, system first.
    bool system = true, program = true;
    std::vector<BricM7Block> sent;
    for (int tick = 0; tick < 3; ++tick)
    {
        // The caller clears the flag of the block it was given. On the third tick the result is
        // none, and the line below then clears the program flag again, which is false already.
        const auto next = bricM7NextBlock (system, program);
        sent.push_back (next);
        (next == BricM7Block::system ? system : program) = false;
    }
    EXPECT_EQ (sent, (std::vector<BricM7Block> { BricM7Block::system, BricM7Block::program, BricM7Block::none }));
}
