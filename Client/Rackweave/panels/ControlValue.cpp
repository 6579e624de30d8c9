#include "ControlValue.h"

#include <cmath>

double ControlValue::fromNormalised (const juce::RangedAudioParameter& parameter, float normalised)
{
    const float proportion = std::isnan (normalised) ? 0.0f : juce::jlimit (0.0f, 1.0f, normalised);
    const auto& range = parameter.getNormalisableRange();
    // A range without width has only its start; the range's own maths would
    // divide by its zero length.
    if (! (range.end > range.start))
        return range.start;
    return range.snapToLegalValue (range.convertFrom0to1 (proportion));
}

double ControlValue::current (const juce::RangedAudioParameter& parameter)
{
    return fromNormalised (parameter, parameter.getValue());
}
