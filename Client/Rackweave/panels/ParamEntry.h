#pragma once

#include <juce_core/juce_core.h>

// One saved control value ("PARAM": "id", "name", "value") read from an
// untrusted document (presets.xml, a host's saved state). A missing "value"
// counts as 0; a missing "id", an id that names no control, text that is no
// number and a value that is not finite make the entry unusable; a usable
// value is limited to 0..1.
class ParamEntry
{
public:
    static ParamEntry read (const juce::XmlElement& element, int numControls);

    bool isUsable() const { return problem.isEmpty(); }

    int index = 0;
    float value = 0.0f;
    // Why the entry cannot be applied, for the log; empty when usable.
    juce::String problem;
};
