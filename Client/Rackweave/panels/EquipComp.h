#pragma once

#include "ButtonLink.h"
#include "ControlMgr.h"
#include "SliderLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class PanelSheet;

// The base of every equipment panel: draws the unit's background picture, is
// the unit's control manager, keeps the unit's device presets and couples the
// left and right controls of a two-channel unit (link modes None, Absolute,
// Relative). Everything runs on the message thread.
class EquipComp : public juce::Component,
                  public ControlMgr,
                  public juce::Slider::Listener,
                  public juce::Button::Listener
{
public:
    enum LinkMode { linkNone = 1, linkAbsolute = 2, linkRelative = 3 };

    // backgroundPath is relative to the equipment images folder
    // ("UA_1176/ua1176_bg.png"); a missing picture leaves the panel empty, 0 x 0.
    EquipComp (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const juce::String& backgroundPath);
    ~EquipComp() override;

    virtual bool hasOwnPresets() { return false; }
    virtual int getPanelHeight() { return background.isValid() ? background.getHeight() : 0; }
    virtual int getPanelWidth() { return background.isValid() ? background.getWidth() : 0; }
    virtual void updateMeters() {}
    virtual std::vector<juce::Slider*> getLinkSliders() { return {}; }
    virtual std::vector<juce::Button*> getLinkButtons() { return {}; }
    virtual void aboutToBeRemoved() {}
    // The widgets a panel built from its sheet, in creation order; none for a
    // panel without one.
    virtual const PanelSheet* getSheet() const { return nullptr; }

    void paint (juce::Graphics& g) override;

    // Device presets of the unit's model. An empty name does nothing. A name
    // the store lacks makes the loads re-send the current values. Saving keeps
    // an older preset of the same name; loading and deleting act on the first.
    void loadFactoryPreset (const juce::String& name);
    void loadUserPreset (const juce::String& name);
    void deleteUserPreset (const juce::String& name);
    void saveUserPreset (const juce::String& name);
    juce::StringArray getFactoryPresetNames();
    juce::StringArray getUserPresetNames();

    // "name" (instance name) and "id" (equipment id), then the "PARAM" children.
    void writeEquipState (juce::XmlElement& element);

    void setLinkMode (int mode);
    int getLinkMode() const { return linkMode; }
    void addLinkListeners();
    // Stops listening to both sides of every pair; a two-channel panel calls
    // it first in its destructor, while its widgets still exist.
    void removeLinkListeners();

    // Panels that override these call the base at the end of their own handler.
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}

    const juce::Image& getBackground() const { return background; }
    const juce::String& getBackgroundPath() const { return backgroundPath; }
    const std::vector<SliderLink>& getSliderLinks() const { return sliderLinks; }
    const std::vector<ButtonLink>& getButtonLinks() const { return buttonLinks; }

protected:
    // Puts the buttons into the panel's radio group number groupNumber (0 for
    // the first group), with a fixed id that is never 0. When several are on,
    // the later ones switch the earlier ones off and their parameters follow.
    static void assignRadioGroup (std::initializer_list<juce::Button*> buttons, int groupNumber);

    // The unit's meter reading at index as an indicator level: 0 without a
    // unit, outside its readings, or for a value that is not finite.
    float meterLevel (int index) const;
    // The unit's raw meter reading at index: 0 without a unit or outside its
    // readings, and for a value that is not finite.
    double meterReading (int index) const;

    // The unit's meter reading at index as a segment mask (MeterReading::toMask):
    // 0 without a unit or outside its readings.
    int32_t meterMask (int index) const;

    int linkMode = linkNone;
    std::vector<SliderLink> sliderLinks;
    std::vector<ButtonLink> buttonLinks;
    juce::String backgroundPath;
    juce::Image background;
    rkw::PresetStore* presets;

private:
    void loadPreset (bool factory, const juce::String& name);
    juce::String getModel() const;

    JUCE_DECLARE_NON_COPYABLE (EquipComp)
};
