#pragma once

#include <juce_events/juce_events.h>

namespace rkw::test
{
// Hears a broadcaster's messages (on the message thread, as they are
// delivered) and counts them by text.
class BroadcastCounter : public juce::ActionListener
{
public:
    explicit BroadcastCounter (juce::ActionBroadcaster& broadcaster);
    ~BroadcastCounter() override;

    void actionListenerCallback (const juce::String& message) override;
    int count (const juce::String& message) const;

private:
    juce::ActionBroadcaster& broadcaster;
    juce::StringArray heard;
};
}
