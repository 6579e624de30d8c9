/*
 * Stacks two unit panels under one title strip and, while linked, carries a change of one unit's
 * control over to its partner. The constructor builds the panels, pairs their link lists and
 * listens to the paired controls; the destructor detaches before it releases the panels. A slider
 * move goes through sliderValueChanged to followSlider, which sets the partner and notes the
 * notification that should follow. Slider notifications arrive later, so this record is what tells
 * an echo from a new move. Paired buttons notify at once and need no record.
 */
#include "DualTitleComp.h"

#include "StereoMeterGainComp.h"

#include <cmath>

DualTitleComp::DualTitleComp (int slot, rkw::Session& s, std::shared_ptr<rkw::Equip> left,
                              std::shared_ptr<rkw::Equip> right, bool chain)
    : TitleComp (slot, s, chain), leftUnit (std::move (left)), rightUnit (std::move (right))
{
    // Both panels get pointers to the same two boxes of this strip, so one link or mid/side choice
    // serves both units. Either panel may come back null, which the code below checks for.
    leftPanel = createEquipComp (session, leftUnit, &linkBox, &midSideBox);
    rightPanel = createEquipComp (session, rightUnit, &linkBox, &midSideBox);

    currentPanel = leftPanel;
    statusUnit = leftUnit;
    linkMode = EquipComp::linkAbsolute;
    const bool ownPresets = currentPanel != nullptr && currentPanel->hasOwnPresets();
    if (ownPresets || currentPanel == nullptr)
        setPresetControlsVisible (false);
    else
        fillPresetBox();

    leftGain = std::make_unique<StereoMeterGainComp> (inputPosition, session, isChain);
    rightGain = std::make_unique<StereoMeterGainComp> (outputPosition, session, isChain);

    converterLabel.setText (leftUnit != nullptr ? leftUnit->converter : juce::String(), juce::dontSendNotification);

    for (auto* panel : { leftPanel.get(), rightPanel.get() })
        if (panel != nullptr)
            addAndMakeVisible (*panel);
    addAndMakeVisible (*leftGain);
    addAndMakeVisible (*rightGain);

    const bool chainUnit = leftUnit != nullptr && leftUnit->category == "chain";
    if (! chainUnit && ! ownPresets)
        midSideBox.setVisible (true);
    linkBox.setVisible (true);

    for (auto* side : { &leftButton, &rightButton })
    {
        side->setClickingTogglesState (true);
        // The shared group makes the two buttons exclusive: switching one on switches the other
        // off.
        side->setRadioGroupId (sideButtonsGroupId);
        side->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff808080));
        side->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff90ee90));
        side->addListener (this);
        addAndMakeVisible (*side);
    }
    leftButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    rightButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // This comes after the listeners are attached, so buttonClicked runs at once and brings the
    // left panel to the front, or shows the placeholder if there is none.
    leftButton.setToggleState (true, juce::sendNotification);

    if (leftPanel != nullptr && rightPanel != nullptr)
    {
        const auto leftSliders = leftPanel->getLinkSliders();
        const auto leftButtons = leftPanel->getLinkButtons();
        const auto rightSliders = rightPanel->getLinkSliders();
        const auto rightButtons = rightPanel->getLinkButtons();
        // Pairing stops at the shorter list: 5 sliders on the left and 3 on the right make 3
        // pairs, and the other two move alone.
        for (size_t i = 0; i < std::min (leftSliders.size(), rightSliders.size()); ++i)
        {
            sliderPairs.push_back ({ leftSliders[i], rightSliders[i], 0.0f });
            leftSliders[i]->addListener (this);
            rightSliders[i]->addListener (this);
        }
        // Exchanges are looked up by the index of the slider pair, so both vectors must keep the
        // same length and order.
        exchanges.resize (sliderPairs.size());
        for (size_t i = 0; i < std::min (leftButtons.size(), rightButtons.size()); ++i)
        {
            buttonPairs.push_back ({ leftButtons[i], rightButtons[i], false });
            leftButtons[i]->addListener (this);
            rightButtons[i]->addListener (this);
        }
    }

    titleLabel.setText (nameWithoutUnitNumber (leftUnit != nullptr ? leftUnit->longName : juce::String()),
                        juce::dontSendNotification);
}

DualTitleComp::~DualTitleComp()
{
    // The paired controls come from the panels, so the listeners must be removed before the panels
    // are released below.
    for (auto& pair : sliderPairs)
    {
        pair.a->removeListener (this);
        pair.b->removeListener (this);
    }
    for (auto& pair : buttonPairs)
    {
        pair.a->removeListener (this);
        pair.b->removeListener (this);
    }
    leftButton.removeListener (this);
    rightButton.removeListener (this);
    // This pointer shares ownership of a panel. Unless it lets go as well, that panel would
    // outlive the resets below.
    currentPanel.reset();
    rightPanel.reset();
    leftPanel.reset();
    sliderPairs.clear();
    buttonPairs.clear();
}

// The panel at the back is updated too, so its meters are current when it comes to the front.
void DualTitleComp::updateMeters()
{
    if (leftPanel != nullptr)
        leftPanel->updateMeters();
    if (rightPanel != nullptr)
        rightPanel->updateMeters();
}

void DualTitleComp::saveState (juce::XmlElement& parent)
{
    if (leftPanel == nullptr || rightPanel == nullptr)
        return;
    auto* dual = parent.createNewChildElement ("Dual");
    dual->setAttribute ("mix", mixSlider.getValue());
    dual->setAttribute ("link", linkBox.getSelectedId());
    dual->setAttribute ("mid_side", midSideBox.getSelectedId());
    // The order carries the meaning: loadState gives the first child to the left panel and the
    // second to the right.
    leftPanel->writeEquipState (*dual->createNewChildElement ("Single"));
    rightPanel->writeEquipState (*dual->createNewChildElement ("Single"));
}

void DualTitleComp::loadState (const juce::XmlElement* element)
{
    if (leftPanel == nullptr || rightPanel == nullptr)
        return;
    // Without two stored units, both panels are told to load nothing, while the mix and the boxes
    // keep their current values.
    if (element == nullptr || element->getNumChildElements() < 2)
    {
        leftPanel->loadState (nullptr);
        rightPanel->loadState (nullptr);
        return;
    }

    double mix = element->getDoubleAttribute ("mix", 1.0);
    if (! std::isfinite (mix))
        mix = 1.0;
    // A stored choice outside the lists would leave the boxes empty and write 0 to the rack.
    int link = element->getIntAttribute ("link", EquipComp::linkAbsolute);
    if (link < EquipComp::linkNone || link > EquipComp::linkRelative)
        link = EquipComp::linkAbsolute;
    int midSide = element->getIntAttribute ("mid_side", 1);
    if (midSide < 1 || midSide > 2)
        midSide = 1;

    mixSlider.setValue (mix, juce::sendNotificationAsync);
    // The notification of a changed link mode comes later, after both panels have been given their
    // state, so comboBoxChanged takes its Relative offsets from the loaded controls.
    linkBox.setSelectedId (link, juce::sendNotificationAsync);
    midSideBox.setSelectedId (midSide, juce::sendNotificationAsync);
    leftPanel->loadState (element->getChildElement (0));
    rightPanel->loadState (element->getChildElement (1));
}

void DualTitleComp::aboutToBeRemoved()
{
    if (leftPanel != nullptr)
        leftPanel->aboutToBeRemoved();
    if (rightPanel != nullptr)
        rightPanel->aboutToBeRemoved();
}

void DualTitleComp::resized()
{
    // The base layout runs first because the side buttons are placed from converterLabel's
    // position.
    TitleComp::resized();
    leftButton.setBounds (converterLabel.getRight() + 20, converterLabel.getY() - 1, 45, 25);
    rightButton.setBounds (leftButton.getRight(), leftButton.getY(), 45, 25);
    titleLabel.setText (nameWithoutUnitNumber (leftUnit != nullptr ? leftUnit->longName : juce::String()),
                        juce::dontSendNotification);
    auto* sizing = leftPanel != nullptr ? leftPanel.get() : rightPanel.get();
    if (sizing == nullptr)
        return;
    const int w = sizing->getPanelWidth();
    const int h = sizing->getPanelHeight();
    // Both panels get the same bounds, sized by the left one if it exists, so changing sides only
    // changes which lies on top.
    const auto bounds = juce::Rectangle<int> (w, h).withPosition (panelOrigin (w, h));
    for (auto* panel : { leftPanel.get(), rightPanel.get() })
        if (panel != nullptr)
            panel->setBounds (bounds);
}

void DualTitleComp::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &linkBox)
    {
        linkMode = linkBox.getSelectedId();
        if (isLinked())
        {
            // Switching a link mode on aligns the pairs, with the left unit leading.
            for (size_t i = 0; i < sliderPairs.size(); ++i)
            {
                auto& pair = sliderPairs[i];
                // With left at 3 and right at 5, Relative stores an offset of 2 and right stays at
                // 5; Absolute stores 0 and right goes to 3.
                pair.offset = linkMode == EquipComp::linkAbsolute ? 0.0f
                                                                  : (float) (pair.b->getValue() - pair.a->getValue());
                auto& exchange = exchanges[i];
                exchange = {};
                exchange.lastA = pair.a->getValue();
                if (setAsync (*pair.b, pair.a->getValue() + pair.offset))
                    exchange.awaited = pair.b;
                // The value is read back after the set, since the control may have limited or
                // snapped what it was given.
                exchange.lastB = pair.b->getValue();
            }
            for (auto& pair : buttonPairs)
                pair.b->setToggleState (pair.a->getToggleState(), juce::sendNotification);
        }
    }
    TitleComp::comboBoxChanged (box);
}

void DualTitleComp::bringToFront (const std::shared_ptr<EquipComp>& panel)
{
    if (panel != nullptr)
    {
        panel->toFront (false);
        // A visible placeholder means the side shown before had no panel, so the preset controls
        // are brought back here if this unit uses them.
        if (placeholderLabel.isVisible())
        {
            placeholderLabel.setVisible (false);
            setPresetControlsVisible (! panel->hasOwnPresets());
        }
    }
    currentPanel = panel;
    // The side buttons have already changed by now, so their state tells which unit is lacking its
    // panel.
    if (panel == nullptr)
        showPlaceholder (leftButton.getToggleState() ? leftUnit : rightUnit);
    // Clears the choice made for the other unit without a notification, so that no preset is
    // applied by changing sides.
    presetBox.setSelectedId (0, juce::dontSendNotification);
}

void DualTitleComp::buttonClicked (juce::Button* button)
{
    if (button == &leftButton || button == &rightButton)
    {
        // The button being switched off by the group reports a click too; only the one now on may
        // choose the panel.
        if (button->getToggleState())
            bringToFront (button == &leftButton ? leftPanel : rightPanel);
        return;
    }
    if (isLinked())
    {
        for (auto& pair : buttonPairs)
        {
            // Setting the partner calls this method again for the partner, which then sets the
            // first button to the state it already has. That changes nothing, so the calls end
            // there.
            if (button == pair.a)
                pair.b->setToggleState (pair.a->getToggleState(), juce::sendNotification);
            else if (button == pair.b)
                pair.a->setToggleState (pair.b->getToggleState(), juce::sendNotification);
        }
    }
    TitleComp::buttonClicked (button);
}

bool DualTitleComp::setAsync (juce::Slider& target, double value)
{
    const double before = target.getValue();
    target.setValue (value, juce::sendNotificationAsync);
    // The slider keeps values within its range: at its maximum of 10, a request for 12 leaves it
    // at 10. The result is then false, and the caller must not wait for a notification.
    return target.getValue() != before;
}

// Example in Absolute mode, where b snaps to whole numbers: a moves to 2.4, b takes 2 and is
// awaited. When b reports 2, a is set to 2 and awaited as the echo back. When a reports 2, the
// exchange is over.
void DualTitleComp::followSlider (size_t i, juce::Slider* moved)
{
    auto& pair = sliderPairs[i];
    auto& exchange = exchanges[i];
    auto* partner = moved == pair.a ? pair.b : pair.a;
    // The offset runs from a to b, so it is added one way and subtracted the other. With an offset
    // of 2, a at 9 asks b for 11; if b stops at 10, a is pulled back to 8.
    const auto target = [&pair] (juce::Slider* to) {
        return to == pair.b ? pair.a->getValue() + pair.offset : pair.b->getValue() - pair.offset;
    };
    const auto last = [&exchange, &pair] (juce::Slider* s) -> double& {
        return s == pair.a ? exchange.lastA : exchange.lastB;
    };
    const auto send = [&] (juce::Slider* to) {
        const bool changed = setAsync (*to, target (to));
        // Stores what the control really holds, not what it was asked for, so later comparisons
        // use the limited or snapped value.
        last (to) = to->getValue();
        return changed;
    };

    const auto await = [&exchange, partner] (bool echoBack) {
        exchange.awaited = partner;
        exchange.awaitedValue = partner->getValue();
        exchange.isEchoBack = echoBack;
    };
    // Values within a millionth of the range count as equal, for example 0.02 on a range of 20000.
    // The floor keeps the tolerance above zero for an empty range.
    const double span = juce::jmax (1.0e-12, moved->getMaximum() - moved->getMinimum());
    const auto same = [span] (double x, double y) { return std::abs (x - y) <= span * 1.0e-6; };

    if (exchange.awaited == moved && same (moved->getValue(), exchange.awaitedValue))
    {
        // Cleared before anything is sent, so the exchange is finished if the partner's value
        // turns out not to change.
        exchange.awaited = nullptr;
        last (moved) = moved->getValue();
        // The moved control has taken its partner's value back: settled.
        if (exchange.isEchoBack)
            return;
        // The partner has taken the value; its actual value goes back once.
        if (send (partner))
            await (true);
        return;
    }

    // The last values start as NaN, which compares equal to nothing, so a pair's first
    // notification passes as a move.
    if (same (moved->getValue(), last (moved)))
        return;

    // A new move drops whatever echo was still pending, and the pair starts again from the control
    // just moved.
    exchange.awaited = nullptr;
    last (moved) = moved->getValue();
    if (send (partner))
        await (false);
}

void DualTitleComp::sliderValueChanged (juce::Slider* slider)
{
    if (isLinked())
        for (size_t i = 0; i < sliderPairs.size(); ++i)
            if (slider == sliderPairs[i].a || slider == sliderPairs[i].b)
                followSlider (i, slider);
    // The base class receives the notification as well, whether or not the slider belongs to a
    // pair.
    TitleComp::sliderValueChanged (slider);
}
