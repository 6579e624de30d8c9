/*
 * Overrides JUCE's answer with a constant, whatever the parameter's range.
 */
#include "WholeNumberParameter.h"

namespace rkw
{
bool WholeNumberParameter::isDiscrete() const
{
    return true;
}
}
