#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rkw
{
// One factory program of the TC_M5000: its name, the unit's program number
// and one value per control, in control order (Mix first, I Decay last),
// in the parameters' own units.
struct TcM5000Program
{
    std::string name;
    int number;
    std::vector<std::uint16_t> values;
};

struct TcM5000Bank
{
    std::string name;
    std::vector<TcM5000Program> programs;
};

constexpr int tcM5000ControlCount = 23;
// The controls that only the second bank's programs use.
constexpr int tcM5000FirstExtraControl = 19;

// Two banks; a program is addressed by the item id (bank << 8) | entry.
extern const std::vector<TcM5000Bank> tcM5000Programs;

constexpr int tcM5000ItemId (int bank, int entry) { return (bank << 8) | entry; }
constexpr int tcM5000BankOf (int itemId) { return (itemId >> 8) & 0x1F; }
constexpr int tcM5000EntryOf (int itemId) { return itemId & 0x3F; }

// The program an item id names; none for a bank or entry beyond the table.
const TcM5000Program* tcM5000ProgramFor (int itemId);
} // namespace rkw
