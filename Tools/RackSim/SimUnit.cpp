/*
 * Converts the character control from dB to a linear factor once, when it is set, so that process
 * only multiplies each sample and, for a saturator, bends the product with tanh. Kinds translate
 * to and from text through one table.
 */
#include "SimUnit.h"

#include <cmath>

namespace rkw::sim
{
namespace
{
struct KindName
{
    SimUnit::Kind kind;
    const char* name;
};

const KindName kindNames[] = {
    { SimUnit::Kind::passThrough, "passthrough" },
    { SimUnit::Kind::gain, "gain" },
    { SimUnit::Kind::saturator, "saturator" },
};
}

SimUnit::SimUnit (Kind k, int characterControl) : unitKind (k), controlIndex (characterControl) {}

// On an unknown name, kind keeps the value the caller gave it. The match is exact, including case.
bool SimUnit::kindFromName (const std::string& name, Kind& kind)
{
    for (const auto& k : kindNames)
        if (name == k.name)
        {
            kind = k.kind;
            return true;
        }
    return false;
}

std::string SimUnit::kindName (Kind kind)
{
    for (const auto& k : kindNames)
        if (k.kind == kind)
            return k.name;
    return "passthrough";
}

void SimUnit::setControl (int index, float value)
{
    controls[index] = value;
    // 20 dB gives 10 and -20 dB gives 0.1. A NaN or infinity is stored but leaves the previous
    // factor in force.
    if (index == controlIndex && std::isfinite (value))
        linear = float (std::pow (10.0, double (value) / 20.0));
}

float SimUnit::control (int index) const
{
    const auto it = controls.find (index);
    return it == controls.end() ? 0.0f : it->second;
}

float SimUnit::process (float x) const
{
    switch (unitKind)
    {
        case Kind::gain: return x * linear;
        case Kind::saturator: return std::tanh (x * linear);
        case Kind::passThrough: break;
    }
    return x;
}
}
