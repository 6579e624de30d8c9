#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rkw
{
// The BRIC_M7 takes its settings as MIDI system-exclusive blocks of two kinds,
// always sent whole: the 157-byte program dump and the 77-byte system block.
// Both share one frame: F0, manufacturer 00 62 63, 70 08, the kind, 00, the
// payload, four checksum nibbles and F7. Every value in a payload travels as
// nibbles so that nothing between F0 and F7 reaches 0x80.

constexpr std::size_t bricM7ProgramDumpLength = 157;
constexpr std::size_t bricM7SystemBlockLength = 77;
constexpr std::size_t bricM7HeaderLength = 8;
constexpr std::size_t bricM7ChecksumNibbles = 4;

constexpr std::uint8_t bricM7KindProgramDump = 0x01;
constexpr std::uint8_t bricM7KindSystemBlock = 0x02;
constexpr std::uint8_t bricM7SysexStart = 0xF0;
constexpr std::uint8_t bricM7SysexEnd = 0xF7;

// Byte 6 of this header carries the kind.
constexpr std::array<std::uint8_t, bricM7HeaderLength> bricM7ProgramDumpHeader { 0xF0, 0x00, 0x62, 0x63, 0x70, 0x08, 0x01, 0x00 };
constexpr std::array<std::uint8_t, bricM7HeaderLength> bricM7SystemBlockHeader { 0xF0, 0x00, 0x62, 0x63, 0x70, 0x08, 0x02, 0x00 };

// The program dump's name field: ASCII, left-aligned, blank-filled, no zero.
constexpr std::size_t bricM7NameFieldOffset = 8;
constexpr std::size_t bricM7NameFieldLength = 80;
// The program dump's 32 nibble pairs follow the name; pair k starts at 88 + 2k.
constexpr std::size_t bricM7ProgramPairsOffset = 88;
constexpr std::size_t bricM7ProgramPairCount = 32;
// The system block's 32 nibble pairs follow the header.
constexpr std::size_t bricM7SystemPairsOffset = 8;

using BricM7DumpBytes = std::array<std::uint8_t, bricM7ProgramDumpLength>;
using BricM7SystemBytes = std::array<std::uint8_t, bricM7SystemBlockLength>;

// One settable field of a block: the parameter whose step (or, for the two
// mix fields, whose level code) it carries, where its nibble pair starts and
// whether it uses both nibbles or only the second byte (at most 16 steps).
struct BricM7Field
{
    const char* parameter;   // full plug-in parameter name
    int parameterNumber;     // position in the unit's parameter list
    std::size_t firstByte;   // first byte of the pair, counted from F0
    int nibbles;             // 2: high then low; 1: low nibble in firstByte + 1
};

// The 18 program fields in byte order. Nothing else of a program dump is ever
// written field by field: header, name, fixed bytes, bank group, bank number
// and the first bytes of the one-nibble pairs come with a whole factory row.
inline constexpr std::array<BricM7Field, 18> bricM7ProgramFields {{
    { "BRIC_M7_1: Reverb Time",   18, 100, 2 },
    { "BRIC_M7_1: Size",           5, 102, 2 },
    { "BRIC_M7_1: Pre Delay",     19, 104, 2 },
    { "BRIC_M7_1: Diffusion",      2, 106, 1 },
    { "BRIC_M7_1: Density",        3, 108, 1 },
    { "BRIC_M7_1: Modulation",     1, 110, 1 },
    { "BRIC_M7_1: Rolloff",        6, 112, 2 },
    { "BRIC_M7_1: HF RT Mult",    12, 114, 2 },
    { "BRIC_M7_1: HF RT Xover",   13, 116, 2 },
    { "BRIC_M7_1: LF RT Mult",    14, 118, 2 },
    { "BRIC_M7_1: LF RT Xover",   15, 120, 2 },
    { "BRIC_M7_1: VLF",            4, 122, 2 },
    { "BRIC_M7_1: Erly Rvb Mix",   9, 124, 2 },
    { "BRIC_M7_1: Early Rolloff",  7, 126, 2 },
    { "BRIC_M7_1: Early Select",   8, 128, 2 },
    { "BRIC_M7_1: Delay Level",   10, 132, 1 },
    { "BRIC_M7_1: Delay Time",    20, 134, 2 },
    { "BRIC_M7_1: Delay Mod",     11, 138, 1 },
}};

// The three system fields; the mix names end in four blanks.
inline constexpr BricM7Field bricM7WetMixField      { "BRIC_M7_1: Wet Mix    ",  16,  8, 2 };
inline constexpr BricM7Field bricM7DryMixField      { "BRIC_M7_1: Dry Mix    ",  17, 10, 2 };
inline constexpr BricM7Field bricM7AudioFormatField { "BRIC_M7_1: Audio Format", 21, 12, 1 };

// Looks up a program field by its parameter number; nullptr for parameters
// that have no program field.
const BricM7Field* bricM7ProgramFieldForParameter (int parameterNumber);

// Writes v into a field: a two-nibble field gets (v >> 4) & 15 and v & 15, a
// one-nibble field only v & 15 in its second byte; the first byte of a
// one-nibble pair is left as it is. Bits above the field's width are cut.
// The block must hold at least firstByte + 2 bytes.
void bricM7WriteField (std::uint8_t* block, const BricM7Field& field, int value);
// Reads a field back: ((first & 15) << 4) | (second & 15), or second & 15.
int bricM7ReadField (const std::uint8_t* block, const BricM7Field& field);

// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final XOR.
// Without bytes, or with a count of 0, the result is 0.
std::uint16_t bricM7Crc16 (const std::uint8_t* data, std::size_t count);

// Computes the checksum over a block's payload (bytes 8 to length - 6) and
// stores it high nibble first in bytes length - 5 to length - 2. Only the two
// block lengths are accepted; any other length leaves the bytes untouched and
// returns false, so a short buffer is never written past its end.
bool bricM7WriteChecksum (std::uint8_t* block, std::size_t length);
// The checksum that a block's four nibbles hold (the same lengths only; 0
// otherwise).
std::uint16_t bricM7StoredChecksum (const std::uint8_t* block, std::size_t length);

// The system buffer every panel starts from: Wet Mix "Full" (code 121), Dry
// Mix "Off", Stereo, the unit's fixed settings, checksum nibbles 0.
extern const BricM7SystemBytes bricM7SystemBlock;

// Which buffer a tick of the panel's timer sends: at most one per tick, the
// system block before the program dump.
enum class BricM7Block { none, system, program };
BricM7Block bricM7NextBlock (bool systemMarked, bool programMarked);
// 77, 157 or 0 for none.
std::size_t bricM7BlockLength (BricM7Block block);
} // namespace rkw
