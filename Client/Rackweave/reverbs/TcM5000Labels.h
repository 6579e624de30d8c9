#pragma once

#include <string>
#include <vector>

namespace rkw
{
// One entry of a value-label list; index is the entry's position.
struct ValueLabel
{
    std::string label;
    int index;
};

extern const std::vector<ValueLabel> tcM5000LevelLabels;    // 101: "Off", then -97.0 dB to 0.0 dB
extern const std::vector<ValueLabel> tcM5000ShapeLabels;    // 6
extern const std::vector<ValueLabel> tcM5000SizeLabels;     // 21
extern const std::vector<ValueLabel> tcM5000HiCutLabels;    // 31, 0 to 13 empty
extern const std::vector<ValueLabel> tcM5000XOverLabels;    // 31
extern const std::vector<ValueLabel> tcM5000AttackLabels;   // 101, 0 to 19 empty
extern const std::vector<ValueLabel> tcM5000OffOnLabels;    // 2
} // namespace rkw
