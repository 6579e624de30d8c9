#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Film-strip controls show a disabled state by half opacity: 128/255 when the
// control or any parent is disabled, fully opaque otherwise.
class DisabledLook
{
public:
    static constexpr float disabledAlpha = 128.0f / 255.0f;

    // Sets the component's alpha for its current enablement; true when it changed.
    static bool apply (juce::Component& c);
};
