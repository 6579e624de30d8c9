#pragma once

#include "PassThroughProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace rkw::test
{
// A bare processor whose parameter store holds one parameter of each kind the
// widget kit binds to.
class KitProcessor : public PassThroughProcessor
{
public:
    KitProcessor();

    juce::AudioProcessorValueTreeState store;
};

// Picture paths of the framework's own kit in the generated pack.
namespace kit
{
inline const juce::String knob = "PANEL_KIT/knob_90f.png";
inline const juce::String selector = "PANEL_KIT/selector_3f.png";
inline const juce::String switch4 = "PANEL_KIT/switch_4f.png";
inline const juce::String button = "PANEL_KIT/button.png";
inline const juce::String lampRed = "PANEL_KIT/lamp_red.png";
inline const juce::String lampGreen = "PANEL_KIT/lamp_green.png";
inline const juce::String lamp2 = "PANEL_KIT/lamp_2f.png";
inline const juce::String vu = "PANEL_KIT/vu_90f.png";
inline const juce::String meter = "PANEL_KIT/meter_11f.png";
inline const juce::String background = "PANEL_KIT/panelkit_bg.png";
}

// Paints the component (and its children, honouring its alpha) into a fresh transparent image.
juce::Image render (juce::Component& c);

// The frame index encoded at (x, y) of a rendered image, if any.
std::optional<int> frameAt (const juce::Image& image, int x = 0, int y = 0);

// True when no pixel of the image has any alpha.
bool isBlank (const juce::Image& image);

// The first component below root (root included, depth first, the hidden pages of tabbed
// areas too) with the given component ID, or null.
juce::Component* findByComponentID (juce::Component& root, const juce::String& id);

// Writes a rendered picture into the test-pictures folder.
void savePicture (const juce::Image& image, const juce::String& name);

// Simulated mouse press on c at its centre with the given modifiers.
juce::MouseEvent mouseEventFor (juce::Component& c, juce::ModifierKeys mods);

// Points the shared data folder at the generated pack (or elsewhere) while alive.
class ScopedSharedData
{
public:
    explicit ScopedSharedData (const juce::String& folder);
    ~ScopedSharedData();

private:
    juce::String previous;
};

juce::String packSharedData();
}
