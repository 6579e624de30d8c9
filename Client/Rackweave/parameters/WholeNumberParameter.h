#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace rkw
{
// A whole-number parameter that tells the host it has a fixed set of
// positions. JUCE's own integer parameter counts its steps but reports itself
// continuous, so a host would draw a slider and save in-between values for a
// control that only has positions. Everything else (identifier, range, text,
// saved value) is the integer parameter's own.
class WholeNumberParameter : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;

    // One step for each whole number from the minimum to the maximum.
    bool isDiscrete() const override;
};
}
