#pragma once

#include <array>
#include <cstdint>

namespace rkw
{
using TcM5000ParameterMessage = std::array<std::uint8_t, 8>;
using TcM5000ProgramMessage = std::array<std::uint8_t, 6>;

// The unit's number of control i in parameter messages.
constexpr std::uint16_t tcM5000ParameterNumber (int control) { return static_cast<std::uint16_t> (0x2000 + control); }

// v (0 to 16383) as two 7-bit groups in one word: bits 7 to 13 in the high
// byte, bits 0 to 6 in the low byte, so no data byte reaches 0x80.
constexpr std::uint16_t tcM5000SevenBitWord (int v)
{
    return static_cast<std::uint16_t> (((v & 0x3F80) << 1) | (v & 0x7F));
}

// 33 01 01 00, the parameter number and the value's 7-bit groups.
TcM5000ParameterMessage tcM5000MakeParameterMessage (std::uint16_t parameterNumber, int value);

// 33 01 01 02 20 and the program number.
TcM5000ProgramMessage tcM5000MakeProgramMessage (int programNumber);
} // namespace rkw
