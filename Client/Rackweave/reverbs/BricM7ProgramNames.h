#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rkw
{
// The BRIC_M7's 12 banks and the names of their 236 factory programs, as the
// program menu shows them. A program is always addressed by its program
// index, its position in the flat order of all banks' lists: names repeat
// across banks ("Large & Dark" appears three times).

constexpr std::size_t bricM7BankNameWidth = 8;      // bank names, blank-filled
constexpr std::size_t bricM7ProgramNameWidth = 15;  // program names, blank-filled

extern const std::vector<std::string> bricM7Banks;
extern const std::vector<std::vector<std::string>> bricM7ProgramNames;

// 236: the entries of all banks' lists.
int bricM7ProgramCount();
// The program index of the first program of a bank (bank 0 to 11).
int bricM7FirstProgramIndex (int bank);

struct BricM7BankPosition
{
    int bank;
    int position;
};
// The bank and position within it of a program index; nothing outside 0 to 235.
std::optional<BricM7BankPosition> bricM7BankPositionOf (int programIndex);
} // namespace rkw
