/*
 * Builds the strip of a one-unit slot in its constructor: the base class sets up the shared
 * controls, then the unit's panel is created, and what that panel reports helps decide which
 * preset, mid/side and link controls show. Afterwards the meter, state and removal calls are
 * handed on to the panel, or dropped when there is none. Choosing a link mode goes to the panel
 * first and then to the base class, which stores it.
 */
#include "SingleTitleComp.h"

#include "MonoMeterGainComp.h"
#include "StereoMeterGainComp.h"

SingleTitleComp::SingleTitleComp (int slot, rkw::Session& s, std::shared_ptr<rkw::Equip> unit, bool chain)
    : TitleComp (slot, s, chain)
{
    statusUnit = unit;
    currentPanel = createEquipComp (session, unit, &linkBox, &midSideBox);

    const bool ownPresets = currentPanel != nullptr && currentPanel->hasOwnPresets();
    if (ownPresets)
        setPresetControlsVisible (false);
    else
        fillPresetBox();

    if (unit != nullptr && unit->numChannels == 1)
    {
        leftGain = std::make_unique<MonoMeterGainComp> (inputPosition, session);
        rightGain = std::make_unique<MonoMeterGainComp> (outputPosition, session);
    }
    else
    {
        leftGain = std::make_unique<StereoMeterGainComp> (inputPosition, session, isChain);
        rightGain = std::make_unique<StereoMeterGainComp> (outputPosition, session, isChain);
        const bool chainUnit = unit != nullptr && unit->category == "chain";
        // The box starts hidden, so one-channel units, chain units and panels with their own
        // presets do not get it shown here.
        if (! chainUnit && ! ownPresets)
            midSideBox.setVisible (true);
    }

    converterLabel.setText (unit != nullptr ? unit->converter : juce::String(), juce::dontSendNotification);

    if (currentPanel != nullptr)
        addAndMakeVisible (*currentPanel);
    else
        showPlaceholder (unit);
    // Added after the panel, so the gain strips lie in front of it where the two overlap.
    addAndMakeVisible (*leftGain);
    addAndMakeVisible (*rightGain);

    const bool hasPairs = currentPanel != nullptr
                          && (! currentPanel->getSliderLinks().empty() || ! currentPanel->getButtonLinks().empty());
    linkBox.setVisible (hasPairs);

    titleLabel.setText (unit != nullptr ? unit->longName : juce::String(), juce::dontSendNotification);
}

SingleTitleComp::~SingleTitleComp() = default;

void SingleTitleComp::updateMeters()
{
    if (currentPanel != nullptr)
        currentPanel->updateMeters();
}

void SingleTitleComp::saveState (juce::XmlElement& parent)
{
    if (currentPanel == nullptr)
        return;
    currentPanel->writeEquipState (*parent.createNewChildElement ("Single"));
}

void SingleTitleComp::loadState (const juce::XmlElement* element)
{
    if (currentPanel != nullptr)
        currentPanel->loadState (element);
}

void SingleTitleComp::aboutToBeRemoved()
{
    if (currentPanel != nullptr)
        currentPanel->aboutToBeRemoved();
}

void SingleTitleComp::resized()
{
    TitleComp::resized();
    if (currentPanel == nullptr)
        return;
    const int w = currentPanel->getPanelWidth();
    const int h = currentPanel->getPanelHeight();
    currentPanel->setBounds (juce::Rectangle<int> (w, h).withPosition (panelOrigin (w, h)));
}

void SingleTitleComp::comboBoxChanged (juce::ComboBox* box)
{
    // A stored link mode also arrives here, after construction, by which time currentPanel is set;
    // that is how the panel learns it.
    if (box == &linkBox && currentPanel != nullptr)
        currentPanel->setLinkMode (linkBox.getSelectedId());
    TitleComp::comboBoxChanged (box);
}
