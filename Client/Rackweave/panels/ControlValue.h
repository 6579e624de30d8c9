#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The value a control has in its own units, as the rack server expects it.
class ControlValue
{
public:
    // The normalised value limited to 0..1 (a value that is not a number counts
    // as 0), converted with the parameter's range (start, end, skew) and snapped
    // to its steps and limits.
    static double fromNormalised (const juce::RangedAudioParameter& parameter, float normalised);

    // The parameter's current value in its own units.
    static double current (const juce::RangedAudioParameter& parameter);
};
