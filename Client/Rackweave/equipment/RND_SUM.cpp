/*
 * Shows a sixteen-channel summing panel and links neighbouring channels that carry the same file
 * name. The constructor adds the sheet's knobs and the name labels, then starts a timer that polls
 * the session's channel names. Each tick refreshes the labels; when a name has changed, the level
 * links are rebuilt from scratch and the pans of every linked pair are set again. The two combo
 * boxes come from the caller, may be null, and only have their visibility or enabled state changed
 * here.
 */
#include "RND_SUM.h"

namespace
{
using R = PanelSheetRow;

// Creation order: the Level knobs by channel, the Pan knobs by channel, then
// the master section. The parameter list interleaves the two rows.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "RND_SUM/small_knob_red_90f.png", 90, 28, 76 },   // Ch1 Level
    { R::sliderContinuous, 4, -1, "RND_SUM/small_knob_red_90f.png", 90, 130, 76 },   // Ch2 Level
    { R::sliderContinuous, 8, -1, "RND_SUM/small_knob_red_90f.png", 90, 233, 76 },   // Ch3 Level
    { R::sliderContinuous, 12, -1, "RND_SUM/small_knob_red_90f.png", 90, 335, 76 },   // Ch4 Level
    { R::sliderContinuous, 16, -1, "RND_SUM/small_knob_red_90f.png", 90, 437, 76 },   // Ch5 Level
    { R::sliderContinuous, 20, -1, "RND_SUM/small_knob_red_90f.png", 90, 539, 76 },   // Ch6 Level
    { R::sliderContinuous, 24, -1, "RND_SUM/small_knob_red_90f.png", 90, 641, 76 },   // Ch7 Level
    { R::sliderContinuous, 28, -1, "RND_SUM/small_knob_red_90f.png", 90, 743, 76 },   // Ch8 Level
    { R::sliderContinuous, 1, -1, "RND_SUM/small_knob_red_90f.png", 90, 27, 154 },   // Ch9 Level
    { R::sliderContinuous, 5, -1, "RND_SUM/small_knob_red_90f.png", 90, 129, 154 },   // Ch10 Level
    { R::sliderContinuous, 9, -1, "RND_SUM/small_knob_red_90f.png", 90, 231, 154 },   // Ch11 Level
    { R::sliderContinuous, 13, -1, "RND_SUM/small_knob_red_90f.png", 90, 333, 154 },   // Ch12 Level
    { R::sliderContinuous, 17, -1, "RND_SUM/small_knob_red_90f.png", 90, 435, 154 },   // Ch13 Level
    { R::sliderContinuous, 21, -1, "RND_SUM/small_knob_red_90f.png", 90, 537, 154 },   // Ch14 Level
    { R::sliderContinuous, 25, -1, "RND_SUM/small_knob_red_90f.png", 90, 639, 154 },   // Ch15 Level
    { R::sliderContinuous, 29, -1, "RND_SUM/small_knob_red_90f.png", 90, 741, 154 },   // Ch16 Level
    { R::sliderContinuous, 2, -1, "RND_SUM/small_knob_black_90f.png", 90, 70, 113 },   // Ch1 Pan
    { R::sliderContinuous, 6, -1, "RND_SUM/small_knob_black_90f.png", 90, 172, 113 },   // Ch2 Pan
    { R::sliderContinuous, 10, -1, "RND_SUM/small_knob_black_90f.png", 90, 275, 113 },   // Ch3 Pan
    { R::sliderContinuous, 14, -1, "RND_SUM/small_knob_black_90f.png", 90, 377, 113 },   // Ch4 Pan
    { R::sliderContinuous, 18, -1, "RND_SUM/small_knob_black_90f.png", 90, 479, 113 },   // Ch5 Pan
    { R::sliderContinuous, 22, -1, "RND_SUM/small_knob_black_90f.png", 90, 581, 113 },   // Ch6 Pan
    { R::sliderContinuous, 26, -1, "RND_SUM/small_knob_black_90f.png", 90, 683, 113 },   // Ch7 Pan
    { R::sliderContinuous, 30, -1, "RND_SUM/small_knob_black_90f.png", 90, 785, 113 },   // Ch8 Pan
    { R::sliderContinuous, 3, -1, "RND_SUM/small_knob_black_90f.png", 90, 69, 191 },   // Ch9 Pan
    { R::sliderContinuous, 7, -1, "RND_SUM/small_knob_black_90f.png", 90, 171, 191 },   // Ch10 Pan
    { R::sliderContinuous, 11, -1, "RND_SUM/small_knob_black_90f.png", 90, 273, 191 },   // Ch11 Pan
    { R::sliderContinuous, 15, -1, "RND_SUM/small_knob_black_90f.png", 90, 375, 191 },   // Ch12 Pan
    { R::sliderContinuous, 19, -1, "RND_SUM/small_knob_black_90f.png", 90, 477, 191 },   // Ch13 Pan
    { R::sliderContinuous, 23, -1, "RND_SUM/small_knob_black_90f.png", 90, 579, 191 },   // Ch14 Pan
    { R::sliderContinuous, 27, -1, "RND_SUM/small_knob_black_90f.png", 90, 681, 191 },   // Ch15 Pan
    { R::sliderContinuous, 31, -1, "RND_SUM/small_knob_black_90f.png", 90, 783, 191 },   // Ch16 Pan
    { R::switchDiscrete, 32, -1, "RND_SUM/rnd_5059_button_silk_3f.png", 3, 844, 134 },   // Silk
    { R::sliderContinuous, 33, -1, "RND_SUM/small_knob_white_90f.png", 90, 894, 119 },   // Texture
    { R::sliderContinuous, 34, -1, "RND_SUM/large_knob_red_90f.png", 90, 857, 50 },   // Stereo1
};
// Positions in sheetRows, not control indices, so moving a row means changing these too. Ch2 Pan,
// for example, is widget 17 but control 6.
constexpr size_t firstPan = 16, silk = 32, texture = 33, stereo1 = 34;
constexpr int labelWidth = 100, labelHeight = 35, labelPitch = 102, labelX = 15, upperLabelY = 30, lowerLabelY = 241;
constexpr int shownCharacters = 10;
}

RND_SUM::RND_SUM (rkw::Session& s, std::shared_ptr<rkw::Equip> e, juce::ComboBox* link, juce::ComboBox* midSide,
                  const ParameterList& params)
    : EquipComp (s, std::move (e), "RND_SUM/rnd_5059_bg.jpg"),
      linkBox (link),
      midSideBox (midSide),
      sheet (s.getParameterStore(), params, sheetRows)
{
    for (int c = 0; c < numChannels; ++c)
    {
        addAndMakeVisible (getLevel (c));
        addAndMakeVisible (getPan (c));
        auto& label = labels[(size_t) c];
        label.setFont (juce::Font (14.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::horizontallyCentred);
        label.setInterceptsMouseClicks (true, false);
        addAndMakeVisible (label);
    }
    // Added after all channel widgets, so these three lie above them in the child order.
    for (size_t w : { texture, stereo1, silk })
        addAndMakeVisible (sheet.component (w));
    // Labels stay blank until the first tick fills them in.
    startTimer (namesTimer, namesPeriodMs);
}

RND_SUM::~RND_SUM()
{
    stopTimer (namesTimer);
    removeLinkListeners();
}

// Channels count from 0. The first sixteen rows are in channel order, so the channel is itself the
// widget number: channel 1 gives widget 1, which is bound to control 4.
juce::Slider& RND_SUM::getLevel (int channel) const
{
    return sheet.get<juce::Slider> ((size_t) channel);
}

juce::Slider& RND_SUM::getPan (int channel) const
{
    return sheet.get<juce::Slider> (firstPan + (size_t) channel);
}

void RND_SUM::resized()
{
    sheet.place();
    for (int c = 0; c < numChannels; ++c)
    {
        // Eight labels to a row: channel index 9 falls in column 1 of the lower row, at x = 15 +
        // 102 = 117, y = 241.
        const int column = c % 8;
        labels[(size_t) c].setBounds (labelX + labelPitch * column, c < 8 ? upperLabelY : lowerLabelY, labelWidth,
                                      labelHeight);
    }
    if (midSideBox != nullptr)
        midSideBox->setVisible (false);
}

// Keeps what follows the last slash, cut to ten characters plus dots: "takes/Kick_In_Close.wav"
// becomes "Kick_In_Cl...". A name ending in a slash would leave nothing, so it is kept whole
// before the cut.
juce::String RND_SUM::displayText (const juce::String& name)
{
    auto text = name.fromLastOccurrenceOf ("/", false, false);
    if (! name.contains ("/") || text.isEmpty())
        text = name;
    if (text.length() > shownCharacters)
        text = text.substring (0, shownCharacters) + "...";
    return text;
}

void RND_SUM::refreshNames()
{
    const juce::StringArray current = getSession().channelNames;
    // The session may list fewer names than there are channels; the rest read as empty.
    const auto nameAt = [&] (int i) { return i < current.size() ? current[i] : juce::String(); };
    bool changed = false;
    for (int i = 0; i < numChannels; ++i)
    {
        auto& stored = names[(size_t) i];
        if (nameAt (i) != stored)
        {
            stored = nameAt (i);
            changed = true;
        }
        // File names are shown and offered as tooltips only, never used.
        labels[(size_t) i].setTooltip (stored);
        labels[(size_t) i].setText (displayText (stored), juce::dontSendNotification);
    }
    // Leaving here keeps pans the user has moved since the last rebuild. Past this point one
    // changed name re-pans all pairs, even those whose names stayed the same.
    if (! changed)
        return;

    // Listeners come off while sliderLinks still holds the old pairs, and go back on once the scan
    // below has refilled it.
    removeLinkListeners();
    sliderLinks.clear();
    if (linkBox != nullptr)
        linkBox->setVisible (false);
    // Scans neighbours without overlap, comparing full names rather than the shortened label text.
    // Names A, B, B, B link the second and third channels, then step past both, so the fourth
    // stays single. Empty names never pair.
    int i = 0, j = 1;
    while (j < numChannels)
    {
        if (nameAt (i).isNotEmpty() && nameAt (j) == nameAt (i))
        {
            sliderLinks.push_back ({ &getLevel (i), &getLevel (j), 0.0f });
            // The pair is spread to opposite pan values, 0 and 1; the levels keep their current
            // values.
            getPan (i).setValue (0.0, juce::sendNotificationAsync);
            getPan (j).setValue (1.0, juce::sendNotificationAsync);
            if (linkBox != nullptr)
            {
                linkBox->setVisible (true);
                linkBox->setEnabled (true);
            }
            i += 2;
            j += 2;
        }
        else
        {
            ++i;
            ++j;
        }
    }
    addLinkListeners();
    repaint();
}

void RND_SUM::timerCallback (int timerId)
{
    if (timerId == namesTimer)
        refreshNames();
    // Every id is passed on, namesTimer included, so the base class's own timers keep working.
    ControlMgr::timerCallback (timerId);
}
