/*
 * Provides what the title strips share: the constructor builds the controls and reads the slot's
 * stored link, mid/side and mix, and the subclass constructor then fills in currentPanel and the
 * gain strips. User changes come back through the listener methods, which write to the slot's node
 * in the rack tree and, for mid/side and mix, send the audio link. Two timers run beside this: one
 * polls the unit's preview and time bank, the other delays mix sends. Methods that use the panel
 * check for null first, since a slot may have none.
 */
#include "TitleComp.h"

#include <algorithm>

#include "LogText.h"
#include "PanelFactory.h"
#include "RackModel.h"

using rkw::RackModel;

TitleComp::TitleComp (int slot, rkw::Session& s, bool chain)
    : session (s), rack (s.getLiveRack()), isChain (chain), slotIndex (slot)
{
    // A chain strip spans the rack, so with 5 children it gets positions 0 and 4; a plain strip in
    // slot 2 gets 2 and 3. The jmax keeps an empty rack at 0 instead of -1.
    if (isChain)
    {
        inputPosition = 0;
        outputPosition = juce::jmax (0, rack.getNumChildren() - 1);
    }
    else
    {
        inputPosition = slotIndex;
        outputPosition = slotIndex + 1;
    }

    previewBar.setTextToDisplay ("Preview");
    previewBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::black);
    previewBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffac451b));
    addChildComponent (previewBar);

    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff16127));
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    linkLabel.setText ("Link L/R:", juce::dontSendNotification);
    linkLabel.setFont (juce::Font (14.0f));
    linkLabel.setJustificationType (juce::Justification::centredLeft);
    // An attached label follows its owner's position and visibility, so resized places only
    // linkBox, and hiding the box hides this label too.
    linkLabel.attachToComponent (&linkBox, true);
    linkBox.addItem ("None", 1);
    linkBox.addItem ("Absolute", 2);
    linkBox.addItem ("Relative", 3);
    linkBox.setTooltip ("For devices that have left and right physical controls, this will link them.  Absolute sets "
                        "them to the same value.  Relative links them while preserving any delta between them.");
    addAndMakeVisible (linkBox);

    midSideLabel.setText ("Mid/Side:", juce::dontSendNotification);
    midSideLabel.setFont (juce::Font (14.0f));
    midSideLabel.setJustificationType (juce::Justification::centredLeft);
    midSideLabel.attachToComponent (&midSideBox, true);
    midSideBox.addItem ("Disabled", 1);
    midSideBox.addItem ("Enabled", 2);
    addChildComponent (midSideBox);

    converterLabel.setFont (juce::Font (14.0f, juce::Font::italic));
    converterLabel.setJustificationType (juce::Justification::centredLeft);
    converterLabel.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    converterLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (converterLabel);

    mixSlider.setRange (0.0, 1.0, 0.01);
    mixSlider.setSliderStyle (juce::Slider::LinearBar);
    mixSlider.setTextBoxStyle (juce::Slider::TextBoxRight, true, 40, 40);
    mixSlider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    mixSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff808080).withAlpha ((juce::uint8) 128));
    mixSlider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    mixLabel.setText ("Mix: ", juce::dontSendNotification);
    mixLabel.attachToComponent (&mixSlider, true);
    addChildComponent (mixSlider);
    mixSlider.setVisible (! isChain);
    mixLabel.setVisible (! isChain);

    timeBankLabel.setBorderSize (juce::BorderSize<int> (2));
    timeBankLabel.setJustificationType (juce::Justification::centred);
    timeBankLabel.setFont (juce::Font (14.0f));
    timeBankLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    timeBankLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (timeBankLabel);

    presetBox.setTextWhenNothingSelected ("<Equipment Presets>");
    addAndMakeVisible (presetBox);
    plusButton.setTooltip ("Creates a preset with the current equipment settings");
    addAndMakeVisible (plusButton);
    minusButton.setTooltip ("Deletes the currently selected preset");
    addAndMakeVisible (minusButton);

    presetNameLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    presetNameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    presetNameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    presetNameLabel.setColour (juce::Label::outlineColourId, juce::Colours::white);
    presetNameLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
    presetNameLabel.setJustificationType (juce::Justification::centredLeft);
    presetNameLabel.setFont (juce::Font (12.0f));
    presetNameLabel.setEditable (true, false, false);
    addChildComponent (presetNameLabel);

    placeholderLabel.setJustificationType (juce::Justification::centred);
    placeholderLabel.setFont (juce::Font (18.0f));
    placeholderLabel.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    placeholderLabel.setColour (juce::Label::outlineColourId, juce::Colour (0xff404040));
    placeholderLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (placeholderLabel);

    // Stored settings arrive through the ordinary handlers once the strip listens.
    const auto p = slotPosition();
    // Asynchronous notifications run from the message loop after the whole object is built, so
    // comboBoxChanged reaches the subclass's override and finds its panel. A stored mid/side
    // choice or non-zero mix therefore also sends the audio link when the strip opens. Missing
    // properties give 0, which changes nothing and so notifies nobody.
    linkBox.setSelectedId ((int) p.getProperty (RackModel::link, 0), juce::sendNotificationAsync);
    linkBox.addListener (this);
    midSideBox.setSelectedId ((int) p.getProperty (RackModel::midSide, 0), juce::sendNotificationAsync);
    midSideBox.addListener (this);
    mixSlider.setValue ((double) p.getProperty (RackModel::mix, 0.0), juce::sendNotificationAsync);
    mixSlider.addListener (this);

    presetBox.addListener (this);
    plusButton.addListener (this);
    minusButton.addListener (this);
    presetNameLabel.addListener (this);
}

TitleComp::~TitleComp()
{
    stopTimer (statusTimer);
    // A mix send still waiting is dropped here; sliderValueChanged has already stored the value in
    // the tree.
    stopTimer (mixTimer);
    mixSlider.removeListener (this);
    linkBox.removeListener (this);
    midSideBox.removeListener (this);
    presetBox.removeListener (this);
    plusButton.removeListener (this);
    minusButton.removeListener (this);
    presetNameLabel.removeListener (this);
    currentPanel.reset();
    rightGain.reset();
    leftGain.reset();
}

std::unique_ptr<EquipComp> TitleComp::createEquipComp (rkw::Session& session, std::shared_ptr<rkw::Equip> equip,
                                                       juce::ComboBox* linkBox, juce::ComboBox* midSideBox)
{
    return PanelFactory::create (session, std::move (equip), linkBox, midSideBox);
}

// Checks the index against the rack's current size on each call. The returned tree is a handle to
// the shared node, so setProperty on it changes the rack itself; an out-of-range slot gives an
// invalid tree, which callers test before writing.
juce::ValueTree TitleComp::slotPosition() const
{
    if (slotIndex < 0 || slotIndex >= rack.getNumChildren())
        return {};
    return rack.getChild (slotIndex);
}

void TitleComp::setPresetControlsVisible (bool visible)
{
    presetBox.setVisible (visible);
    plusButton.setVisible (visible);
    minusButton.setVisible (visible);
}

void TitleComp::showPlaceholder (const std::shared_ptr<rkw::Equip>& unit)
{
    const auto name = unit != nullptr && unit->longName.isNotEmpty() ? unit->longName
                      : unit != nullptr                              ? unit->getModel()
                                                                     : juce::String ("unknown unit");
    placeholderLabel.setText (name + "\npanel unavailable", juce::dontSendNotification);
    placeholderLabel.setVisible (true);
    setPresetControlsVisible (false);
}

// In a strip of 1280 by 440, a panel of 900 by 380 starts at (640 - 450, 220 - 190) = (190, 30). A
// panel larger than the strip gets a negative origin.
juce::Point<int> TitleComp::panelOrigin (int panelWidth, int panelHeight) const
{
    return { getWidth() / 2 - panelWidth / 2, getHeight() / 2 - panelHeight / 2 };
}

juce::String TitleComp::nameWithoutUnitNumber (const juce::String& longName)
{
    const int cut = longName.indexOf (" (#");
    return cut < 0 ? longName : longName.substring (0, cut);
}

std::shared_ptr<rkw::Equip> TitleComp::unitForStatus() const
{
    if (currentPanel != nullptr && currentPanel->getEquip() != nullptr)
        return currentPanel->getEquip();
    return statusUnit;
}

// Ids carry the index in the panel's name list, not in the box: an empty name is skipped but keeps
// its number, so factory names A, empty, B get 1001 and 1003. comboBoxChanged tells the groups
// apart by these ranges, which leaves room for 999 factory names before an id reaches 2000 and
// counts as a user preset.
void TitleComp::fillPresetBox()
{
    presetBox.clear (juce::dontSendNotification);
    if (currentPanel == nullptr)
        return;
    const auto factoryNames = currentPanel->getFactoryPresetNames();
    const auto userNames = currentPanel->getUserPresetNames();
    if (factoryNames.isEmpty() && userNames.isEmpty())
        return;
    for (int i = 0; i < factoryNames.size(); ++i)
        if (factoryNames[i].isNotEmpty())
            presetBox.addItem (factoryNames[i], firstFactoryPresetId + i);
    if (presetBox.getNumItems() > 0)
        presetBox.addSeparator();
    for (int i = 0; i < userNames.size(); ++i)
        if (userNames[i].isNotEmpty())
            presetBox.addItem (userNames[i], firstUserPresetId + i);
}

// Fixed positions are mixed with ones taken from getWidth: the right gain strip ends at 1124 + 139
// = 1263 at any width, while presetBox covers 840 to 1120 only at width 1280. presetNameLabel
// shares presetBox's bounds so that it covers the box while a name is typed.
void TitleComp::resized()
{
    titleLabel.setBounds (540, 0, 200, 30);
    linkBox.setBounds (185, 0, 100, 30);
    midSideBox.setBounds (395, 0, 100, 30);
    presetBox.setBounds (getWidth() - 440, 0, 280, 30);
    plusButton.setBounds (presetBox.getRight(), presetBox.getY(), 30, 30);
    minusButton.setBounds (plusButton.getRight() + 2, presetBox.getY(), 30, 30);
    presetNameLabel.setBounds (presetBox.getBounds());
    previewBar.setBounds (20, 5, 80, 20);
    converterLabel.setBounds (177, 400, 160, 25);
    mixSlider.setBounds (getWidth() / 2 - 70, 401, 140, 20);
    timeBankLabel.setBounds (getWidth() - 360, 400, 180, 25);
    if (leftGain != nullptr)
        leftGain->setBounds (16, 38, 139, 395);
    if (rightGain != nullptr)
        rightGain->setBounds (1124, 38, 139, 395);
    placeholderLabel.setBounds (getWidth() / 2 - 200, getHeight() / 2 - 50, 400, 100);
}

void TitleComp::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetBox)
    {
        if (currentPanel == nullptr)
            return;
        const int id = presetBox.getSelectedId();
        const auto name = presetBox.getText();
        // Ids from 2000 up are user presets and 1000 to 1999 factory ones; with nothing selected
        // the id is 0 and neither branch runs. The id only picks the list, and the panel is given
        // the name.
        if (id >= 2000)
        {
            currentPanel->loadUserPreset (name);
            juce::Logger::writeToLog ("KQ-user preset selected: " + rkw::LogText::outside (name));
        }
        else if (id >= 1000)
        {
            currentPanel->loadFactoryPreset (name);
            juce::Logger::writeToLog ("KQ-factory preset selected: " + rkw::LogText::outside (name));
        }
        return;
    }
    auto p = slotPosition();
    if (box == &linkBox)
    {
        if (p.isValid())
            p.setProperty (RackModel::link, linkBox.getSelectedId(), nullptr);
    }
    else if (box == &midSideBox)
    {
        if (p.isValid())
        {
            p.setProperty (RackModel::midSide, midSideBox.getSelectedId(), nullptr);
            // Sent after the tree holds the new value; a link change, by contrast, is only stored.
            session.sendAudioLink (slotIndex);
        }
    }
}

void TitleComp::buttonClicked (juce::Button* button)
{
    if (currentPanel == nullptr)
        return;
    // Saving takes two steps: this only opens the name editor, and editorHidden stores the preset
    // once the name is typed.
    if (button == &plusButton)
    {
        presetNameLabel.setVisible (true);
        presetNameLabel.showEditor();
        repaint();
    }
    else if (button == &minusButton)
    {
        currentPanel->deleteUserPreset (presetBox.getText());
        fillPresetBox();
    }
}

void TitleComp::editorHidden (juce::Label* label, juce::TextEditor&)
{
    if (label != &presetNameLabel)
        return;
    // Return commits the typed text to the label before this runs, while Escape leaves the label's
    // old text. That text is empty, because it is cleared after each save, so cancelling stores
    // nothing.
    const auto name = presetNameLabel.getText();
    if (name.isNotEmpty() && currentPanel != nullptr)
    {
        currentPanel->saveUserPreset (name);
        // Without this, cancelling the next edit would save under the previous name again.
        presetNameLabel.setText ({}, juce::dontSendNotification);
    }
    presetNameLabel.setVisible (false);
    fillPresetBox();
}

void TitleComp::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &mixSlider)
        return;
    auto p = slotPosition();
    if (! p.isValid())
        return;
    p.setProperty (RackModel::mix, mixSlider.getValue(), nullptr);
    // A running timer is left alone, so a long drag still sends about every 100 ms; restarting it
    // would hold sends back until the drag paused. Changes at 0, 40 and 80 ms lead to one send
    // near 100 ms, with the value from 80 ms in the tree.
    if (! isTimerRunning (mixTimer))
        startTimer (mixTimer, mixSendDelayMs);
}

void TitleComp::timerCallback (int timerId)
{
    if (timerId == mixTimer)
    {
        stopTimer (mixTimer);
        session.sendAudioLink (slotIndex);
        return;
    }
    if (timerId != statusTimer)
        return;

    const auto unit = unitForStatus();
    const int preview = unit != nullptr ? unit->preview.load() : 0;
    // previewBar holds a reference to previewProgress, so assigning the number is enough to move
    // the bar: 22500 of 45000 gives 0.5, and 60000 is held at 1. Zero, a negative value or no unit
    // hides it.
    if (preview > 0)
    {
        // The bar draws anything beyond 0..1 as an empty busy bar: a value past the end shows it full.
        previewProgress = (double) std::min (1.0f, (float) preview / fullPreview);
        previewBar.setTextToDisplay ("Preview");
        previewBar.setVisible (true);
    }
    else
    {
        previewProgress = 0.0;
        previewBar.setVisible (false);
    }

    const int seconds = unit != nullptr ? unit->timeBank.load() : 0;
    // The unlimited mark is matched exactly; other values are shown in minutes, so 90 seconds
    // reads 1.50 min, and no unit reads 0.00 min.
    const auto text = seconds == unlimitedTimeBank
                          ? juce::String ("Time Bank: Ravelle")
                          : "Time Bank: " + juce::String ((float) seconds / 60.0f, 2) + " min";
    timeBankLabel.setText (text, juce::dontSendNotification);
}
