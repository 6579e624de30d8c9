/*
 * Draws a unit's panel, loads and saves its device presets, and keeps paired left and right
 * controls in step. Presets pass through the overridable loadState and saveState as XML elements
 * of the preset store. Linking needs both setLinkMode, which records each pair's offset or
 * inversion, and addLinkListeners, which brings later moves to sliderValueChanged and
 * buttonClicked. Those handlers set the partner, whose own notification comes back through them
 * until nothing changes.
 */
#include "EquipComp.h"

#include "MeterReading.h"
#include "PanelImages.h"
#include "RadioGroupIds.h"

#include <cmath>

// The preset store is kept as a bare pointer obtained from the session, so it must outlive the
// panel.
EquipComp::EquipComp (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const juce::String& path)
    : ControlMgr (s, std::move (e)),
      backgroundPath (path),
      background (PanelImages::load (path)),
      presets (&s.getPresetStore())
{
}

EquipComp::~EquipComp() = default;

void EquipComp::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

float EquipComp::meterLevel (int index) const
{
    return equip != nullptr ? MeterReading::toLevel (equip->getIndicatorValue (index)) : 0.0f;
}

int32_t EquipComp::meterMask (int index) const
{
    return equip != nullptr ? MeterReading::toMask (equip->getIndicatorValue (index)) : 0;
}

double EquipComp::meterReading (int index) const
{
    if (equip == nullptr)
        return 0.0;
    const double v = equip->getIndicatorValue (index);
    return std::isfinite (v) ? v : 0.0;
}

juce::String EquipComp::getModel() const
{
    return equip != nullptr ? equip->getModel() : juce::String();
}

void EquipComp::loadPreset (bool factory, const juce::String& name)
{
    if (name.isEmpty())
        return;
    // The store's documents may be replaced when a server is selected: the
    // preset is copied under the store's lock and applied from the copy.
    std::unique_ptr<juce::XmlElement> copy;
    {
        const juce::ScopedLock sl (presets->getLock());
        auto* equipment = factory ? presets->factoryEquipment : presets->userEquipment;
        if (auto* preset = rkw::PresetStore::findEquipPreset (equipment, getModel(), name))
            copy = std::make_unique<juce::XmlElement> (*preset);
    }
    // Runs after the lock is released, because it calls the host and parameter listeners, which
    // should not run while the store is held.
    loadState (copy.get());
}

void EquipComp::loadFactoryPreset (const juce::String& name)
{
    loadPreset (true, name);
}

void EquipComp::loadUserPreset (const juce::String& name)
{
    loadPreset (false, name);
}

void EquipComp::deleteUserPreset (const juce::String& name)
{
    if (name.isEmpty())
        return;
    // Rewrites the file whether or not the name was found.
    presets->deleteUnitPreset (getModel(), name);
}

void EquipComp::saveUserPreset (const juce::String& name)
{
    if (name.isEmpty())
        return;
    // Filled before it enters the document, through the overridable saveState.
    auto preset = std::make_unique<juce::XmlElement> ("Preset");
    preset->setAttribute ("name", name);
    saveState (*preset);

    // release hands the preset to the document; without an equipment element the unique_ptr keeps
    // it and frees it on return.
    const juce::ScopedLock sl (presets->getLock());
    if (auto* equipElement = rkw::PresetStore::getEquipElement (presets->userEquipment, getModel()))
        equipElement->addChildElement (preset.release());
    presets->saveUserDocument();
}

juce::StringArray EquipComp::getFactoryPresetNames()
{
    const juce::ScopedLock sl (presets->getLock());
    return rkw::PresetStore::getPresetNames (presets->factoryEquipment, getModel());
}

juce::StringArray EquipComp::getUserPresetNames()
{
    const juce::ScopedLock sl (presets->getLock());
    return rkw::PresetStore::getPresetNames (presets->userEquipment, getModel());
}

void EquipComp::writeEquipState (juce::XmlElement& element)
{
    // Without a unit the name is empty and the id 0, and saveState still adds the parameters.
    element.setAttribute ("name", equip != nullptr ? equip->getInstanceName() : juce::String());
    element.setAttribute ("id", equip != nullptr ? equip->equipId : 0);
    saveState (element);
}

void EquipComp::setLinkMode (int mode)
{
    // linkNone, or a number that is no mode, is stored too and leaves the pairs uncoupled.
    linkMode = mode;
    if (mode != linkAbsolute && mode != linkRelative)
        return;

    for (auto& link : sliderLinks)
    {
        if (link.a == nullptr || link.b == nullptr)
            continue;
        // Side a leads. In Relative mode with a at 3 and b at 5 the offset is 2 and b stays put;
        // in Absolute mode the offset is 0 and b moves to 3.
        link.offset = mode == linkAbsolute ? 0.0f : (float) (link.b->getValue() - link.a->getValue());
        link.b->setValue (link.a->getValue() + (double) link.offset, juce::sendNotificationAsync);
    }
    for (auto& link : buttonLinks)
    {
        if (link.a == nullptr || link.b == nullptr)
            continue;
        // Absolute copies a's state to b; Relative moves nothing and only notes whether the two
        // differ now.
        if (mode == linkAbsolute)
            link.b->setToggleState (link.a->getToggleState(), juce::sendNotification);
        else
            link.inverted = link.a->getToggleState() != link.b->getToggleState();
    }
}

void EquipComp::addLinkListeners()
{
    // The framework's listener lists ignore a listener added twice.
    for (auto& link : sliderLinks)
        for (auto* s : { link.a, link.b })
            if (s != nullptr)
                s->addListener (this);
    for (auto& link : buttonLinks)
        for (auto* b : { link.a, link.b })
            if (b != nullptr)
                b->addListener (this);
}

void EquipComp::removeLinkListeners()
{
    for (auto& link : sliderLinks)
        for (auto* s : { link.a, link.b })
            if (s != nullptr)
                s->removeListener (this);
    for (auto& link : buttonLinks)
        for (auto* b : { link.a, link.b })
            if (b != nullptr)
                b->removeListener (this);
}

void EquipComp::sliderValueChanged (juce::Slider* slider)
{
    if (linkMode != linkAbsolute && linkMode != linkRelative)
        return;
    // The partner is limited and snapped by its own range; its change comes
    // back here and pulls the moved slider back, so the offset holds. A set
    // that changes nothing notifies nobody, which ends the exchange.
    for (auto& link : sliderLinks)
    {
        if (link.a == nullptr || link.b == nullptr)
            continue;
        // With offset 2 and b's stepless range ending at 5.5, moving a to 4 asks b for 6; b stops
        // at 5.5 and its callback sets a to 3.5.
        if (slider == link.a)
            link.b->setValue (link.a->getValue() + (double) link.offset, juce::sendNotificationAsync);
        else if (slider == link.b)
            link.a->setValue (link.b->getValue() - (double) link.offset, juce::sendNotificationAsync);
    }
}

void EquipComp::buttonClicked (juce::Button* button)
{
    for (auto& link : buttonLinks)
    {
        if (link.a == nullptr || link.b == nullptr || (button != link.a && button != link.b))
            continue;
        // The rule works from either side. A pair noted with a on and b off has inverted true;
        // switching a off gives false != true, so b goes on.
        auto* other = button == link.a ? link.b : link.a;
        bool state;
        if (linkMode == linkAbsolute)
            state = button->getToggleState();
        else if (linkMode == linkRelative)
            state = button->getToggleState() != link.inverted;
        else
            return;
        // A partner that changes is reported as clicked and re-enters here; that call finds this
        // button already in the matching state, so the exchange ends.
        other->setToggleState (state, juce::sendNotification);
    }
}

void EquipComp::assignRadioGroup (std::initializer_list<juce::Button*> buttons, int groupNumber)
{
    const int id = RadioGroupIds::forGroup (groupNumber);
    // JUCE looks for a group's other buttons among the siblings, so switching earlier ones off
    // needs them in the same parent already.
    for (auto* b : buttons)
        if (b != nullptr)
            b->setRadioGroupId (id, juce::sendNotification);
}
