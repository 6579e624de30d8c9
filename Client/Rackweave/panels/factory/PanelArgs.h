#pragma once

#include "AudioParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace rkw
{
class Equip;
class Session;
}

// What the panel factory hands a panel class's creation function: the unit,
// its parameter list and, for the one panel that drives them, the calling
// title strip's link and mid/side boxes.
struct PanelArgs
{
    rkw::Session& session;
    std::shared_ptr<rkw::Equip> equip;
    const rkw::AudioParameter::ParameterList& params;
    juce::ComboBox* linkBox;
    juce::ComboBox* midSideBox;
};
