#pragma once

#include "BMGainReductionMeter.h"
#include "BMLevelMeter.h"
#include "BMLookAndFeel.h"
#include "ClipperTab.h"
#include "ColorTab.h"
#include "EquipComp.h"
#include "LimiterTab.h"
#include "PanelSheet.h"

// The stereo limiter drawn as a control surface: ENGAGE and M/S, six drawn
// meters (input, gain reduction, output for both channels) and three pages,
// COLOR, LIMITER and CLIPPER, in a tabbed area that opens on LIMITER.
class BM_LIM2 : public EquipComp
{
public:
    enum Page { colorPage, limiterPage, clipperPage };

    BM_LIM2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~BM_LIM2() override;

    void resized() override;
    void updateMeters() override;

    const PanelSheet* getSheet() const override { return &sheet; }

    juce::Button& engageButton() const { return sheet.get<juce::Button> (0); }
    juce::Button& midSideButton() const { return sheet.get<juce::Button> (1); }
    BMLevelMeter& inMeter (int channel) { return channel == 0 ? in1 : in2; }
    BMLevelMeter& outMeter (int channel) { return channel == 0 ? out1 : out2; }
    BMGainReductionMeter& grMeter (int channel) { return channel == 0 ? gr1 : gr2; }
    ColorTab& getColorTab() { return colorTab; }
    LimiterTab& getLimiterTab() { return limiterTab; }
    ClipperTab& getClipperTab() { return clipperTab; }
    juce::TabbedComponent& getTabs() { return tabs; }
    juce::Label& inCaption() { return inLabel; }
    juce::Label& outCaption() { return outLabel; }
    BMLookAndFeel& getBMLookAndFeel() { return look; }

private:
    PanelSheet sheet;
    BMLevelMeter in1 { true };
    BMLevelMeter in2 { false };
    BMGainReductionMeter gr1 { true };
    BMGainReductionMeter gr2 { false };
    BMLevelMeter out1 { true };
    BMLevelMeter out2 { false };
    ColorTab colorTab;
    LimiterTab limiterTab;
    ClipperTab clipperTab;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::Label inLabel;
    juce::Label outLabel;
    BMLookAndFeel look;
};
