#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The common play head and loop range drawn over all playback channels
// (standalone program only). Presses go through to the channels below.
class PlayheadComp : public juce::Component
{
public:
    PlayheadComp();

    void setPlayhead (float position);
    void setLoop (float start, float end);
    bool hasLoop() const { return loopStart < loopEnd; }

    void paint (juce::Graphics&) override;

    float playhead = 0.0f;
    float loopStart = 0.0f;
    float loopEnd = 0.0f;
    int leftMargin = 0;

private:
    float xOf (float position) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayheadComp)
};
