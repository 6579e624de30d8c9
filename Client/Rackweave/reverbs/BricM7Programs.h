#pragma once

#include "BricM7Sysex.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rkw
{
// The BRIC_M7's factory programs, each a complete program dump ready to be
// sent, with the text under which the panel names it. Row r is the program
// with program index r; programs are addressed by row, never by key.
struct BricM7Program
{
    std::string key;          // shown on the program button
    BricM7DumpBytes dump;   // 157 bytes, checksum included
};

extern const std::vector<BricM7Program> bricM7Programs;

// One row of the factory table as its source lists it: the key, the name the
// unit knows the program by, the values of pairs 6 to 25 of the dump in byte
// order, and the checksum the dump carries.
struct BricM7ProgramRow
{
    const char* key;
    const char* unitName;
    std::array<std::uint8_t, 20> values;
    std::uint16_t checksum;
};

// Column positions within BricM7ProgramRow::values.
namespace bricM7Column
{
    enum : std::size_t
    {
        reverbTime, size, preDelay, diffusion, density, modulation, rolloff, hfRtMult, hfRtXover,
        lfRtMult, lfRtXover, vlf, erlyRvbMix, earlyRolloff, earlySelect, bankGroup, delayLevel,
        delayTime, bankNumber, delayMod
    };
}

// The first pair that BricM7ProgramRow::values fills.
constexpr std::size_t bricM7FirstRowPair = 6;

// Lays a row out as a program dump: header, blank-filled name (cut at 80
// bytes), the fixed pairs every factory program shares, the row's values as
// nibble pairs, the row's checksum and F7.
BricM7DumpBytes bricM7MakeProgramDump (const BricM7ProgramRow& row);
std::vector<BricM7Program> bricM7MakePrograms (const BricM7ProgramRow* rows, std::size_t count);
} // namespace rkw
