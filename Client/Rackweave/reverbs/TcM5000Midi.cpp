/*
 * Packs parameter changes and program selections into fixed-size byte messages.
 */
#include "TcM5000Midi.h"

namespace rkw
{
TcM5000ParameterMessage tcM5000MakeParameterMessage (std::uint16_t parameterNumber, int value)
{
    // A value of 200 gives the word 0x0148, sent as 01 48.
    const auto word = tcM5000SevenBitWord (value);
    return { 0x33, 0x01, 0x01, 0x00,
             static_cast<std::uint8_t> (parameterNumber >> 8), static_cast<std::uint8_t> (parameterNumber & 0xFF),
             static_cast<std::uint8_t> (word >> 8), static_cast<std::uint8_t> (word & 0xFF) };
}

TcM5000ProgramMessage tcM5000MakeProgramMessage (int programNumber)
{
    // The mask wraps the number at 128, so 128 is sent as 0.
    return { 0x33, 0x01, 0x01, 0x02, 0x20, static_cast<std::uint8_t> (programNumber & 0x7F) };
}
} // namespace rkw
