/*
 * Compares alpha within 0.001 first, so repeated calls leave the component untouched.
 */
#include "DisabledLook.h"

bool DisabledLook::apply (juce::Component& c)
{
    const float wanted = c.isEnabled() ? 1.0f : disabledAlpha;
    if (std::abs (c.getAlpha() - wanted) < 0.001f)
        return false;
    c.setAlpha (wanted);
    return true;
}
