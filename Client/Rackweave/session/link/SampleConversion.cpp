#include "SampleConversion.h"

namespace rkw
{
namespace
{
// The upper thresholds make the rounding of values just below 1 reach the
// maximum: (2 x scale - 3) / (2 x scale).
constexpr SampleConversion::Depth depthTable[] = {
    { 16, 32768.0,   -32768,   32767,   65533.0 / 65536.0 },
    { 24, 8388608.0, -8388608, 8388607, 16777213.0 / 16777216.0 },
};
}

const SampleConversion::Depth* SampleConversion::depthFor (int bits)
{
    for (const auto& row : depthTable)
        if (row.bits == bits)
            return &row;
    return nullptr;
}
}
