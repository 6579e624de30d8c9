#pragma once

#include "BricM7Sysex.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rkw
{
// The texts the BRIC_M7 panel shows under its 17 stepped knobs, in the unit's
// own wording. Entry k is the text of step k; a list's size is the number of
// settings the unit offers. Texts are stored exactly as the unit displays
// them, its irregular spacing included.

// A mix level's text and the level code the system block carries for it
// (the unit's level in half decibels: 121 + 2 x dB, 0 for off).
struct LabelCode
{
    std::string label;
    std::int32_t code;
};

extern const std::vector<std::string> bricM7ModulationLabels;   // 12
extern const std::vector<std::string> bricM7DiffusionLabels;    // 11
extern const std::vector<std::string> bricM7DensityLabels;      // 11
extern const std::vector<std::string> bricM7VlfLabels;          // 21
extern const std::vector<std::string> bricM7SizeLabels;         // 31
extern const std::vector<std::string> bricM7RolloffLabels;      // 71, Rolloff and Early Rolloff
extern const std::vector<std::string> bricM7EarlySelectLabels;  // 32
extern const std::vector<std::string> bricM7ErlyRvbMixLabels;   // 41
extern const std::vector<std::string> bricM7DelayLevelLabels;   // 16
extern const std::vector<std::string> bricM7DelayModLabels;     // 12
extern const std::vector<std::string> bricM7HfRtMultLabels;     // 17
extern const std::vector<std::string> bricM7HfRtXoverLabels;    // 37
extern const std::vector<std::string> bricM7LfRtMultLabels;     // 57
extern const std::vector<std::string> bricM7LfRtXoverLabels;    // 27
extern const std::vector<LabelCode> bricM7MixLabels;            // 68, Wet Mix and Dry Mix

// The code a mix step puts into the system block: the entry's code, or the
// step itself when it lies outside the list.
std::int32_t bricM7MixCode (int step);

// One stepped knob of the panel, in panel order: its parameter, its list
// (labels, or labelCodes for the two mix knobs) and the field its step (or
// code) goes into.
struct BricM7Knob
{
    int parameterNumber;
    const std::vector<std::string>* labels;
    const std::vector<LabelCode>* labelCodes;
    const BricM7Field* field;

    std::size_t steps() const { return labels != nullptr ? labels->size() : labelCodes->size(); }
};

extern const std::array<BricM7Knob, 17> bricM7Knobs;
} // namespace rkw
