#pragma once

#include "TitleComp.h"

// The title strip of a slot that holds one unit, mono or stereo. Its slot
// state is the unit's "Single" element; link, mid/side and mix live only in
// the rack tree.
class SingleTitleComp : public TitleComp
{
public:
    SingleTitleComp (int slotIndex, rkw::Session& session, std::shared_ptr<rkw::Equip> unit, bool isChain);
    ~SingleTitleComp() override;

    void updateMeters() override;
    void saveState (juce::XmlElement& parent) override;
    void loadState (const juce::XmlElement* element) override;
    void aboutToBeRemoved() override;

    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
};
