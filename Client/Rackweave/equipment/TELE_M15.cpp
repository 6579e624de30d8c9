/*
 * Follows a tape machine through its meter readings. updateMeters turns position, length and state
 * into clock labels, button states and a message, and starts or stops the reel timer when the
 * state changes. While it runs, timerCallback turns the two reel pictures, whose angles are not
 * taken from the readings. The last state and the rewind point are kept between updates.
 */
#include "TELE_M15.h"

#include "Indicator.h"
#include "MeterRules.h"
#include "SevenSegmentFont.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "TELE_M15/button_wind.png", 0, 0, 110 },   // Wind
    { R::switchCustom, 1, -1, "TELE_M15/button_rec_play.png", 0, 126, 110 },   // Rec/Play
    { R::switchCustom, 2, -1, "TELE_M15/button_stop.png", 0, 220, 110 },   // Stop
    { R::indicator, -1, 0, "TELE_M15/tape_90f.png", 90, 480, 2 },   // left reel, turned by the timer
    { R::indicator, -1, 1, "TELE_M15/tape_90f.png", 90, 760, 2 },   // right reel
};
constexpr size_t wind = 0, recPlay = 1, stop = 2, leftReelWidget = 3, rightReelWidget = 4;

// Meter readings: tape position and length in seconds, and the machine state.
constexpr int positionMeter = 0, lengthMeter = 1, stateMeter = 3;
// The state reading is compared with these as a plain number, so their order fixes them at 0 to 3
// and a new entry must not shift them.
enum State
{
    stopped,
    running,
    autoRewind,
    winding
};
// Seconds before the end of the tape at which the machine rewinds by itself,
// how far ahead the countdown starts, and how far in Wind becomes possible.
constexpr int rewindBeforeEnd = 90;
constexpr int countdownFrom = 600;
constexpr int windAfter = 240;
constexpr double reelStep = 0.01666667;
constexpr float reelWrap = 0.98f;

const juce::Colour displayRed { 0xFFFF4848 };
const juce::Colour messageRed { 0xFFB60000 };
}

TELE_M15::TELE_M15 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "TELE_M15/m15_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    for (size_t w : { wind, recPlay, stop })
        addAndMakeVisible (sheet.component (w));
    assignRadioGroup ({ &sheet.get<juce::Button> (wind), &sheet.get<juce::Button> (recPlay),
                        &sheet.get<juce::Button> (stop) },
                      0);
    for (size_t w : { leftReelWidget, rightReelWidget })
        addAndMakeVisible (sheet.component (w));

    sevenSegment = SevenSegmentFont::createTypeface();
    for (auto* label : { &rewindLabel, &positionLabel })
    {
        label->setFont (juce::Font (sevenSegment).withHeight (18.0f));
        label->setColour (juce::Label::textColourId, displayRed);
        label->setJustificationType (juce::Justification::left);
        addAndMakeVisible (*label);
    }
    messageLabel.setFont (juce::Font (18.0f, juce::Font::plain));
    messageLabel.setColour (juce::Label::textColourId, messageRed);
    messageLabel.setJustificationType (juce::Justification::horizontallyCentred);
    addAndMakeVisible (messageLabel);
}

TELE_M15::~TELE_M15()
{
    // The callback writes to the sheet's indicators, so it must not run once the members are being
    // destroyed.
    stopTimer (reelTimer);
}

void TELE_M15::resized()
{
    sheet.place();
    rewindLabel.setBounds (677, 130, 210, 35);
    positionLabel.setBounds (677, 190, 210, 35);
    const auto windBounds = sheet.component (wind).getBounds();
    messageLabel.setBounds (windBounds.getRight() - 10, windBounds.getBottom() + 15, 270, 35);
}

juce::String TELE_M15::clockText (int t)
{
    // 3725 gives 01:02:05. Hours don't wrap at a day, so 90061 gives 25:01:01.
    return juce::String::formatted ("%02d:%02d:%02d", t / 3600, (t % 3600) / 60, t % 60);
}

void TELE_M15::setButtons (bool w, bool r, bool s)
{
    sheet.get<juce::Button> (wind).setToggleState (w, juce::sendNotification);
    sheet.get<juce::Button> (recPlay).setToggleState (r, juce::sendNotification);
    sheet.get<juce::Button> (stop).setToggleState (s, juce::sendNotification);
}

void TELE_M15::setEnabled3 (bool w, bool r, bool s)
{
    sheet.component (wind).setEnabled (w);
    sheet.component (recPlay).setEnabled (r);
    sheet.component (stop).setEnabled (s);
}

void TELE_M15::updateMeters()
{
    const int position = MeterRules::wholeValue (meterReading (positionMeter));
    const int length = MeterRules::wholeValue (meterReading (lengthMeter));
    // In 64 bits: a saturated length must not wrap below the rewind margin.
    rewindPoint = (int) std::max<int64_t> (std::numeric_limits<int>::min(), (int64_t) length - rewindBeforeEnd);
    positionLabel.setText (clockText (position), juce::dontSendNotification);
    rewindLabel.setText (clockText (rewindPoint), juce::dontSendNotification);

    const int state = MeterRules::wholeValue (meterReading (stateMeter));
    // Only a change of state touches the buttons and the timer. Setting them on every update could
    // pull a freshly clicked button back before the machine has reported its new state. lastState
    // starts at -1, so a first reading of 0 to 3 counts as a change.
    if (state != lastState)
    {
        switch (state)
        {
            case stopped:
                setButtons (false, false, true);
                setEnabled3 (true, true, true);
                stopTimer (reelTimer);
                break;
            case running:
                setButtons (false, true, false);
                setEnabled3 (true, true, true);
                startTimer (reelTimer, reelTickMs);
                break;
            case autoRewind:
                setButtons (true, false, false);
                setEnabled3 (false, false, false);
                stopTimer (reelTimer);
                break;
            case winding:
                setButtons (true, false, false);
                setEnabled3 (false, false, true);
                stopTimer (reelTimer);
                break;
            default:
                break;
        }
    }
    lastState = state;
    // Checked on every update, as the position moves while the state stays put. It overrides the
    // enabling done above: Wind is off at 240 seconds and on at 241. In the two winding states the
    // disabled Wind button is left alone.
    if (state == stopped || state == running)
        sheet.component (wind).setEnabled (position > windAfter);

    // For an 1800-second tape the rewind point is 1710 and the countdown shows from 1110; at 1700
    // there are 10 seconds left, and past the point it stays at 0. Both lines compute in 64 bits
    // because a rewind point near the int minimum would overflow when 600 is taken off.
    const int64_t left = std::max<int64_t> (0, (int64_t) rewindPoint - position);
    const bool nearEnd = (int64_t) position >= (int64_t) rewindPoint - countdownFrom;
    juce::String message;
    if (state == autoRewind)
        message = "Auto-rewind in progress, please wait...";
    else if (state == running && nearEnd)
        message = "Auto-rewind will occur in " + juce::String (left) + " seconds";
    else if (state == stopped && nearEnd)
        message = "Tape remaining: " + juce::String (left) + " seconds";
    messageLabel.setText (message, juce::dontSendNotification);
}

void TELE_M15::timerCallback (int timerId)
{
    if (timerId == reelTimer)
    {
        // One step is a sixtieth of the level range. From 0 a reel passes 0.98 on the 59th tick
        // (59/60 = 0.983) and goes back to 0, about 2.7 seconds at 45 ms a tick. The right reel
        // starts at 0.5 and first wraps on the 29th.
        for (auto* reel : { &leftReel, &rightReel })
        {
            *reel = (float) ((double) *reel + reelStep);
            if (*reel >= reelWrap)
                *reel = 0.0f;
        }
        // The reels' table rows carry meter indexes 0 and 1, which are also the position and
        // length readings, so the levels are set here directly and not from those readings.
        sheet.get<Indicator> (leftReelWidget).setLevel (leftReel);
        sheet.get<Indicator> (rightReelWidget).setLevel (rightReel);
    }
    ControlMgr::timerCallback (timerId);
}
