/*
 * Draws a knob from its frame strip and turns its whole-number value into text, either a list
 * entry or a scaled number with a unit. Both constructors finish in setUpLabels, which prepares
 * the labels and the range. An empty name selects the plain layout in resized and paint alike,
 * with no caption and no background picture. The frame follows the value at each paint, but the
 * text changes only when valueChanged runs, so code that sets the value silently must call it.
 */
#include "M5000SliderContinuous.h"

#include "PanelImages.h"

#include <cmath>
#include <cstdio>

M5000SliderContinuous::M5000SliderContinuous (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                                              const juce::String& picturePath, const juce::String& name,
                                              const juce::String& unitText, std::uint16_t number, int min, int max,
                                              float divisor)
    : SliderCustom (store, parameterID, picturePath, numKnobFrames),
      unit (unitText),
      parameterNumber (number),
      scale (divisor),
      usesLabels (false)
{
    setUpLabels (name, min, max);
    valueLabel.setText ("0" + unit, juce::dontSendNotification);
}

M5000SliderContinuous::M5000SliderContinuous (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                                              const juce::String& picturePath, std::vector<rkw::ValueLabel> labels,
                                              const juce::String& name, std::uint16_t number, int min, int max)
    : SliderCustom (store, parameterID, picturePath, numKnobFrames),
      valueLabels (std::move (labels)),
      parameterNumber (number),
      usesLabels (true)
{
    setUpLabels (name, min, max);
    if (! valueLabels.empty())
        valueLabel.setText (valueLabels.front().label, juce::dontSendNotification);
}

void M5000SliderContinuous::setUpLabels (const juce::String& name, int min, int max)
{
    setSize (90, 88);
    for (auto* label : { &valueLabel, &nameLabel })
    {
        label->setFont (juce::Font (14.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
        label->setJustificationType (juce::Justification::centred);
        // Clicks and drags pass through the labels to the slider beneath.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    nameLabel.setText (name, juce::dontSendNotification);
    if (name.isNotEmpty())
        smallPanel = PanelImages::load ("TC_M5000/small_panel.jpg");
    setRange (min, max, 1.0);
}

void M5000SliderContinuous::resized()
{
    if (nameLabel.getText().isEmpty())
    {
        valueLabel.setBounds (3, getFrameHeight(), 60, 15);
        return;
    }
    // The value text ends 20 pixels below the frame height, so the knob's bounds need at least
    // that much extra room.
    valueLabel.setBounds (3, getFrameHeight() + 5, 60, 15);
    nameLabel.setBounds (3, 0, getFrameWidth(), 20);
}

void M5000SliderContinuous::paint (juce::Graphics& g)
{
    applyDisabledLook();
    if (g.getClipBounds().isEmpty())
        return;
    const auto span = getMaximum() - getMinimum();
    // Position is the share of the range covered: for 3 to 600, value 300 gives 297 / 597 = 0.497,
    // and times 89 rounds to frame 44.
    const auto position = span > 0.0 ? (getValue() - getMinimum()) / span : 0.0;
    const int frame = (int) std::round (position * (numKnobFrames - 1));
    if (nameLabel.getText().isEmpty())
    {
        drawFrame (g, frame, 0, 6);
        return;
    }
    if (smallPanel.isValid())
        g.drawImageAt (smallPanel, 0, 0);
    drawFrame (g, frame, 4, 12);
}

void M5000SliderContinuous::valueChanged()
{
    const int v = (int) getValue();
    if (usesLabels)
    {
        // The value indexes the list directly, whatever the minimum: a knob running from 14 to 30
        // shows entry 14 at its lowest setting.
        if (v >= 0 && (size_t) v < valueLabels.size())
            valueLabel.setText (valueLabels[(size_t) v].label, juce::dontSendNotification);
        return;
    }
    if (scale == 1.0f)
    {
        valueLabel.setText (juce::String (v) + " " + unit, juce::dontSendNotification);
        return;
    }
    char text[32];
    // %g drops trailing zeros: with a scale of 10, value 35 reads 3.5 and value 600 reads 60.
    std::snprintf (text, sizeof (text), "%g", (double) ((float) v / scale));
    valueLabel.setText (juce::String (text) + " " + unit, juce::dontSendNotification);
}
