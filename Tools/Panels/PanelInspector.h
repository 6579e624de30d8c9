#pragma once

#include "EquipComp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class MainProcessor;

// Builds the factory's panel for a model code, as a unit of an unconnected
// session would get it, and describes or paints it.
class PanelInspector
{
public:
    PanelInspector();
    ~PanelInspector();

    // The unit record of an instance "<code>_<number>".
    static std::shared_ptr<rkw::Equip> makeUnit (const juce::String& code, int number = 1, int equipId = 1);

    // The factory's panel for a model code's first instance in the parameter
    // table ("<code>_1", but "RND_542_2" for "RND_542", the only one the table
    // has; "<code>_1" for a model without parameters), or for the instance a
    // name "<code>_<n>" gives, laid out at its size; null when none.
    std::unique_ptr<EquipComp> build (const juce::String& codeOrInstance);

    // The lowest n of the table's instances "<code>_<n>"; 1 when it has none.
    int firstInstanceNumber (const juce::String& code);

    // One line per factory row: number, code, and the class built or "-".
    juce::StringArray list();

    // The panel's description as a JSON object (null var when no panel).
    static juce::var describe (const juce::String& code, EquipComp& panel);

    // The panel painted with its widgets.
    static juce::Image render (EquipComp& panel);

    // The class name of a component, without namespaces.
    static juce::String classNameOf (const juce::Component& c);

    rkw::Session& session();

private:
    std::unique_ptr<MainProcessor> processor;
};
