#pragma once

namespace rkw
{
enum class ParameterKind
{
    integer,          // whole numbers from minimum to maximum
    floatFromBounds,  // linear from minimum to maximum, step 0.01
    floatFromRange    // linear from minimum to maximum with its own step
};

// One host-automatable parameter: the instance whose list it joins, the part
// of its name after the prefix, and its range in the control's own units.
struct ParameterDefinition
{
    const char* group;
    const char* control;
    ParameterKind kind;
    float minimum;
    float maximum;
    float step;
    float defaultValue;
};
}
