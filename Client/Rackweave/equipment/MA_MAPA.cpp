/*
 * Lays out a two-channel, four-band equaliser panel whose boost/cut switches each drive a pair of
 * lamps. The rows are generated band by band, and the constructor relies on that order to find
 * each band's switch and lamps by widget number. It keeps them in ledGroups, which
 * updateBoostCutLeds reads whenever a slider changes. Left and right controls are paired through a
 * separate list that uses control numbers, not widget numbers.
 */
#include "MA_MAPA.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Control numbers of one band, plus the column its widgets are placed from. In the tables below, a
// right band's control numbers are its left twin's plus 28, and its column is 488 further right.
struct Band
{
    int boostCut, gain, bandwidth, freq, shelfBell;
    int x0;
};

const Band leftBands[] = {
    { 0, 1, 2, 3, 4, 36 },        // Low L
    { 5, 6, 7, 8, 9, 123 },       // LowMid L
    { 10, 11, 12, 13, 14, 210 },  // HiMid L
    { 15, 16, 17, 18, 19, 297 },  // Hi L
};
const Band rightBands[] = {
    { 28, 29, 30, 31, 32, 524 },  // Low R
    { 33, 34, 35, 36, 37, 611 },  // LowMid R
    { 38, 39, 40, 41, 42, 698 },  // HiMid R
    { 43, 44, 45, 46, 47, 785 },  // Hi R
};
// Must equal the number of rows addBand pushes, lamps included, since the constructor steps from
// band to band by it.
constexpr int widgetsPerBand = 7;

// The widgets of one band, at its base column x0.
void addBand (std::vector<PanelSheetRow>& rows, const Band& b)
{
    // The switch and its two lamps must stay the first three rows in this order: the constructor
    // fetches them as start, start + 1 and start + 2.
    rows.push_back ({ R::switchDiscrete, b.boostCut, -1, "MA_MAPA/mapa_switch_3f.png", 3, b.x0, 28 });
    rows.push_back ({ R::led, -1, -1, "MA_MAPA/mapa_boost_2f.png", 2, b.x0 - 2, 19 });
    rows.push_back ({ R::led, -1, -1, "MA_MAPA/mapa_cut_2f.png", 2, b.x0 + 2, 52 });
    rows.push_back ({ R::sliderContinuous, b.gain, -1, "MA_MAPA/mapa_knob_large_90f.png", 90, b.x0 + 17, 95 });
    rows.push_back ({ R::sliderContinuous, b.bandwidth, -1, "MA_MAPA/mapa_knob_small_90f.png", 90, b.x0 + 24, 159 });
    rows.push_back ({ R::sliderDiscrete, b.freq, -1, "MA_MAPA/mapa_knob_large_11f.png", 11, b.x0 + 16, 213 });
    rows.push_back ({ R::switchCustom, b.shelfBell, -1, "MA_MAPA/mapa_switch_2f.png", 0, b.x0 + 49, 28 });
}

const std::vector<PanelSheetRow> channelRows = {
    { R::switchCustom, 20, -1, "MA_MAPA/mapa_button_2f.png", 0, 391, 36 },         // In L
    { R::sliderContinuous, 21, -1, "MA_MAPA/mapa_knob_small2_90f.png", 90, 393, 81 }, // Gain L
    { R::sliderDiscrete, 22, -1, "MA_MAPA/mapa_knob_small_6f.png", 6, 393, 155 },  // Low Pass Freq L
    { R::sliderDiscrete, 23, -1, "MA_MAPA/mapa_knob_small_6f.png", 6, 393, 211 },  // High Pass Freq L
    { R::switchCustom, 24, -1, "MA_MAPA/mapa_button_2f.png", 0, 471, 36 },         // In R
    { R::sliderContinuous, 25, -1, "MA_MAPA/mapa_knob_small2_90f.png", 90, 473, 81 }, // Gain R
    { R::sliderDiscrete, 26, -1, "MA_MAPA/mapa_knob_small_6f.png", 6, 471, 155 },  // Low Pass Freq R
    { R::sliderDiscrete, 27, -1, "MA_MAPA/mapa_knob_small_6f.png", 6, 471, 211 },  // High Pass Freq R
};

// Pairs are given by control number, so lamps, which have none, don't shift them.
std::vector<PanelLinkRow> linkRows()
{
    std::vector<PanelLinkRow> links;
    // Walks both lists in step, so the right list must be at least as long as the left. The call
    // with 5, 6, 7, 8 and 33, 34, 35, 36 yields 5-33, 6-34, 7-35 and 8-36.
    const auto pairs = [&] (L::Kind kind, std::initializer_list<int> left, std::initializer_list<int> right) {
        auto r = right.begin();
        for (int l : left)
            links.push_back ({ kind, l, *r++ });
    };
    pairs (L::slider, { 0, 1, 2, 3 }, { 28, 29, 30, 31 });
    pairs (L::button, { 4 }, { 32 });
    pairs (L::slider, { 5, 6, 7, 8 }, { 33, 34, 35, 36 });
    pairs (L::button, { 9 }, { 37 });
    pairs (L::slider, { 10, 11, 12, 13 }, { 38, 39, 40, 41 });
    pairs (L::button, { 14 }, { 42 });
    pairs (L::slider, { 15 }, { 43 });
    pairs (L::button, { 20 }, { 24 });
    pairs (L::slider, { 16, 17, 18 }, { 44, 45, 46 });
    pairs (L::button, { 19 }, { 47 });
    pairs (L::slider, { 21, 22, 23 }, { 25, 26, 27 });
    return links;
}
}

// Gives 64 rows: 28 for the left bands, 8 for the channel controls and 28 for the right bands.
std::vector<PanelSheetRow> MA_MAPA::sheetRows()
{
    std::vector<PanelSheetRow> rows;
    for (const auto& b : leftBands)
        addBand (rows, b);
    rows.insert (rows.end(), channelRows.begin(), channelRows.end());
    for (const auto& b : rightBands)
        addBand (rows, b);
    return rows;
}

MA_MAPA::MA_MAPA (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "MA_MAPA/mapa_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows())
{
    sheet.addTo (*this);

    // Band starts in the sheet: four left bands, eight channel controls, four right bands.
    const size_t rightStart = 4 * widgetsPerBand + channelRows.size();
    // With eight channel rows, rightStart is 28 + 8 = 36, so the bands start at widgets 0, 7, 14,
    // 21, 36, 43, 50 and 57.
    for (size_t start : { size_t { 0 }, size_t { widgetsPerBand }, size_t { 2 * widgetsPerBand }, size_t { 3 * widgetsPerBand },
                          rightStart, rightStart + widgetsPerBand, rightStart + 2 * widgetsPerBand,
                          rightStart + 3 * widgetsPerBand })
        ledGroups.push_back ({ &sheet.get<juce::Slider> (start), &sheet.get<LED> (start + 1), &sheet.get<LED> (start + 2) });

    for (auto& group : ledGroups)
        group.boostCut->addListener (this);
    sheet.appendLinks (linkRows(), sliderLinks, buttonLinks);
    addLinkListeners();
    // Sets the lamps for the opening switch positions, as the listeners only report later changes.
    updateBoostCutLeds();
}

MA_MAPA::~MA_MAPA()
{
    // Both kinds of listener come off before the sheet, and with it the sliders that ledGroups
    // points to, is destroyed.
    removeLinkListeners();
    for (auto& group : ledGroups)
        group.boostCut->removeListener (this);
    ledGroups.clear();
}

void MA_MAPA::resized()
{
    sheet.place();
}

void MA_MAPA::updateBoostCutLeds()
{
    for (auto& group : ledGroups)
    {
        // Position 0 lights the cut lamp, 1 lights neither, and any other value, such as 2, lights
        // boost.
        const double v = group.boostCut->getValue();
        group.boost->setState (v != 0.0 && v != 1.0);
        group.cut->setState (v == 0.0);
        group.boost->repaint();
        group.cut->repaint();
    }
}

void MA_MAPA::sliderValueChanged (juce::Slider* slider)
{
    // Refreshes all eight bands whichever slider moved, then lets the base class handle the
    // change.
    updateBoostCutLeds();
    EquipComp::sliderValueChanged (slider);
}
