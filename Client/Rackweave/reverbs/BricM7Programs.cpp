/*
 * Turns table rows into complete dumps, one per row and in row order. Each dump starts as zeros,
 * and header, name, pairs, checksum and end byte are laid over it. The checksum is copied from the
 * row, not computed here, so a changed value or name needs a matching checksum in the row.
 */
#include "BricM7Programs.h"

#include <cstring>

namespace rkw
{
namespace
{
// Pairs outside the row's columns hold the same values in every factory
// program: pair 0 is 0x0B, pair 3 is 0x80, the others 0.
struct FixedPair
{
    std::size_t pair;
    std::uint8_t value;
};

constexpr FixedPair fixedPairs[] { { 0, 0x0B }, { 3, 0x80 } };

void writePair (BricM7DumpBytes& dump, std::size_t pair, std::uint8_t value)
{
    // A pair takes two bytes, high nibble first, which keeps data bytes below 0x80 as sysex
    // requires: 0x80 in pair 3 becomes 0x08 at offset 6 and 0x00 at offset 7.
    const auto at = bricM7ProgramPairsOffset + 2 * pair;
    dump[at] = static_cast<std::uint8_t> (value >> 4);
    dump[at + 1] = static_cast<std::uint8_t> (value & 0x0F);
}
} // namespace

BricM7DumpBytes bricM7MakeProgramDump (const BricM7ProgramRow& row)
{
    // Pairs 1, 2, 4 and 5 rely on this zeroing, as neither loop below writes them.
    BricM7DumpBytes dump {};
    std::memcpy (dump.data(), bricM7ProgramDumpHeader.data(), bricM7HeaderLength);

    std::memset (dump.data() + bricM7NameFieldOffset, ' ', bricM7NameFieldLength);
    const auto nameLength = row.unitName != nullptr ? std::strlen (row.unitName) : 0;
    if (nameLength > 0)
        std::memcpy (dump.data() + bricM7NameFieldOffset, row.unitName,
                     nameLength < bricM7NameFieldLength ? nameLength : bricM7NameFieldLength);

    for (const auto& f : fixedPairs)
        writePair (dump, f.pair, f.value);
    for (std::size_t c = 0; c < row.values.size(); ++c)
        writePair (dump, bricM7FirstRowPair + c, row.values[c]);

    const auto checksumAt = bricM7ProgramDumpLength - 1 - bricM7ChecksumNibbles;
    for (std::size_t i = 0; i < bricM7ChecksumNibbles; ++i)
        dump[checksumAt + i] = static_cast<std::uint8_t> ((row.checksum >> (12 - 4 * i)) & 0x0F);
    dump[bricM7ProgramDumpLength - 1] = bricM7SysexEnd;
    return dump;
}

std::vector<BricM7Program> bricM7MakePrograms (const BricM7ProgramRow* rows, std::size_t count)
{
    std::vector<BricM7Program> programs;
    programs.reserve (count);
    // A null key becomes an empty string, since std::string must not be built from null.
    for (std::size_t r = 0; r < count; ++r)
        programs.push_back ({ rows[r].key != nullptr ? rows[r].key : "", bricM7MakeProgramDump (rows[r]) });
    return programs;
}
} // namespace rkw
