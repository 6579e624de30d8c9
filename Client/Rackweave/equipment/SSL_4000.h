#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A console channel strip, both channels of one unit: a LEFT and a RIGHT
// tab, each page drawn on one shared page picture, with input and output
// level, four-band equaliser, filters, compressor and expander, the channel
// switches with their lamps, two lamp rows and a needle. The two channels are
// coupled by the panel's own link pairs.
class SSL_4000 : public EquipComp
{
public:
    // One tab's page: draws the shared page picture at its origin, unscaled.
    class BgPanel : public juce::Component
    {
    public:
        void setPicture (const juce::Image* picture) { image = picture; }
        void paint (juce::Graphics& g) override;

    private:
        const juce::Image* image = nullptr;
    };

    SSL_4000 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~SSL_4000() override;

    // The page picture's size below the tab bar; the tab bar alone without it.
    int getPanelWidth() override;
    int getPanelHeight() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

    juce::TabbedComponent& getTabs() { return tabs; }
    BgPanel& getPage (bool right) { return right ? rightPage : leftPage; }

    // Widget numbers in the sheet: the left controls, the right controls, the
    // left and right indicators, the left and right lamps.
    static constexpr int controlsPerSide = 23;
    static constexpr int firstIndicator = 2 * controlsPerSide;
    static constexpr int firstLamp = firstIndicator + 6;

    static std::vector<PanelSheetRow> sheetRows();

private:
    void showReadings();

    BgPanel leftPage;
    BgPanel rightPage;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    PanelSheet sheet;
    juce::Image pageImage;
};
