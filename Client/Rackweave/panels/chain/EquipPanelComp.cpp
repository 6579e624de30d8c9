/*
 * Builds one slot of the chain view from the live rack tree and writes bypass changes back to it.
 * The constructor reads only the bypass state; a derived class then calls describeUnit and creates
 * titleStrip, so names, thumbnail and strip stay empty until that has run. A click on the button
 * updates the tree first and then has the session send the slot's audio link. updateAnalogState
 * re-reads the tree on each call and adjusts the panel and its title strip.
 */
#include "EquipPanelComp.h"

#include "DataPaths.h"
#include "RackModel.h"

using rkw::RackModel;

EquipPanelComp::EquipPanelComp (int slot, rkw::Session& s)
    : session (s), rack (s.getLiveRack()), slotIndex (slot)
{
    // The equipment tab takes the clicks on the frame itself.
    setInterceptsMouseClicks (false, true);

    for (auto* label : { &makerLabel, &nameLabel })
    {
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colours::grey);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    bypassButton.setClickingTogglesState (true);
    const auto p = slotPosition (slotIndex);
    // The button shows the inverse of the stored flag, so a missing position reads as bypassed.
    // Nothing is notified, so building a panel sends no audio link.
    bypassButton.setToggleState (! (bool) p.getProperty (RackModel::in, false), juce::dontSendNotification);
    bypassButton.setColour (juce::TextButton::textColourOffId, juce::Colours::grey);
    bypassButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFDC714));
    addAndMakeVisible (bypassButton);
    bypassButton.addListener (this);
}

EquipPanelComp::~EquipPanelComp()
{
    stopTimer (sendTimer);
    bypassButton.removeListener (this);
}

bool EquipPanelComp::isPlainModelCode (const juce::String& code)
{
    // The accepted characters include no dot, slash or space, so "../X" fails and a passing code
    // is a bare file name. Lower-case letters fail too.
    if (code.isEmpty() || code.length() > 32)
        return false;
    for (auto c : code)
        if (! ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

juce::Image EquipPanelComp::loadThumbnail (const juce::String& code)
{
    if (! isPlainModelCode (code))
    {
        juce::Logger::writeToLog ("slot frame, no thumbnail for a model code that is not plain: \"" + code + "\"");
        return {};
    }
    const auto file = rkw::DataPaths::thumbsFolder().getChildFile (code + ".jpg");
    if (! file.existsAsFile())
        return {};
    return juce::ImageCache::getFromFile (file);
}

juce::ValueTree EquipPanelComp::slotPosition (int index) const
{
    if (index < 0 || index >= rack.getNumChildren())
        return {};
    return rack.getChild (index);
}

bool EquipPanelComp::isAnalog (int index) const
{
    const auto p = slotPosition (index);
    return p.isValid() && (bool) p.getProperty (RackModel::analog, false);
}

void EquipPanelComp::describeUnit (const std::shared_ptr<rkw::Equip>& unit, const juce::String& name)
{
    if (unit == nullptr)
    {
        nameLabel.setText ("unknown unit", juce::dontSendNotification);
        bypassButton.setVisible (false);
        return;
    }
    // An unknown unit has already returned, which leaves the thumbnail null and isChain false.
    thumbnail = loadThumbnail (unit->getModel());
    makerLabel.setText (unit->manufacturer, juce::dontSendNotification);
    nameLabel.setText (name, juce::dontSendNotification);
    isChain = unit->category == "chain";
    if (isChain)
        bypassButton.setVisible (false);
}

void EquipPanelComp::buttonClicked (juce::Button* button)
{
    if (button != &bypassButton)
        return;
    // JUCE flips the toggle before it calls listeners, so getToggleState is already the new state:
    // pressed stores false.
    auto p = slotPosition (slotIndex);
    if (p.isValid())
        p.setProperty (RackModel::in, ! bypassButton.getToggleState(), nullptr);
    session.sendAudioLink (slotIndex);
}

void EquipPanelComp::updateAnalogState()
{
    // Both ends of the slot count: slot 2 is disabled when position 2 or 3 is analog. An index
    // past the last position counts as not analog.
    const bool analog = isAnalog (slotIndex) || isAnalog (slotIndex + 1);
    if (isEnabled() == analog)
        setEnabled (! analog);
    if (titleStrip != nullptr)
    {
        // A chain unit's strip never shows Mix.
        const bool showMix = ! analog && ! titleStrip->isChainUnit();
        if (titleStrip->mixSlider.isVisible() != showMix)
            titleStrip->mixSlider.setVisible (showMix);
    }
}

void EquipPanelComp::timerCallback (int timerId)
{
    if (timerId != sendTimer)
        return;
    stopTimer (sendTimer);
    session.sendAudioLink (slotIndex);
}

juce::Rectangle<int> EquipPanelComp::thumbnailArea() const
{
    // A chain unit's labels end at y 46 instead of 36, so its image starts lower. It then reaches
    // y 94, past the button's top at 89, which works because describeUnit hides the button for
    // chain units.
    return { 0, isChain ? 54 : 40, getWidth(), 40 };
}

void EquipPanelComp::paint (juce::Graphics& g)
{
    if (thumbnail.isNull())
        return;
    g.drawImageWithin (thumbnail, 0, thumbnailArea().getY(), getWidth(), 40,
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

void EquipPanelComp::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop (6);
    if (isChain)
        area.removeFromTop (10);
    makerLabel.setBounds (area.removeFromTop (15));
    nameLabel.setBounds (area.removeFromTop (15));
    bypassButton.setBounds (getWidth() / 2 - 35, 89, 70, 25);
}
