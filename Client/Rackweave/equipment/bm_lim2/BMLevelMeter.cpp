/*
 * Keeps a smoothed level, a held peak, a lamp value and a marker key, and turns them into the
 * rectangles and lines that paint() draws. resized() sets barTop and fullBarHeight, which the
 * conversions from dB to pixels read, so it has to run before levels arrive. Release and peak hold
 * count calls of setLevels(), not time, so their speed depends on how often it is called.
 */
#include "BMLevelMeter.h"

#include <cmath>

namespace
{
const juce::Colour barColour (0x9948ffffu);
const juce::Colour lampColour (0x99ff0000u);
constexpr int labelHeight = 20;

juce::String dbText (float db)
{
    return juce::String::formatted ("%02.1f", (double) db);
}
}

BMLevelMeter::BMLevelMeter (bool offsetFlag) : offset (offsetFlag)
{
    valueLabel.setFont (juce::Font (10.0f, juce::Font::plain));
    valueLabel.setJustificationType (juce::Justification::horizontallyCentred);
    valueLabel.setText ("---", juce::dontSendNotification);
    addAndMakeVisible (valueLabel);
}

BMLevelMeter::~BMLevelMeter() = default;

void BMLevelMeter::resized()
{
    const float x = offset ? 15.0f : 5.0f;
    lampArea = { x, 0.0f, 10.0f, 6.0f };
    bar = { x, 8.0f, 10.0f, 0.0f };
    valueLabel.setBounds (0, getHeight() - labelHeight, getWidth(), labelHeight);
    barTop = 7;
    fullBarHeight = getHeight() - labelHeight - 7 - 2;
}

int BMLevelMeter::lineAt (float db) const
{
    return (int) ((float) barTop + (float) fullBarHeight * scale.at (BMMeterScale::keyOf (db * -100.0f)));
}

void BMLevelMeter::changed()
{
    ++repaints;
    repaint();
}

void BMLevelMeter::setLevels (float level, float lamp)
{
    // A rise is taken over whole, while a fall covers about 3.3 % of the remaining distance per
    // call: from 0 dB towards -24 dB the first step ends near -0.79 dB.
    if (level > smoothed)
        smoothed = level;
    else
        smoothed = smoothed + (level - smoothed) * releaseCoefficient;

    if (smoothed != shown)
    {
        shown = smoothed;
        if (shown <= -40.0f)
        {
            bar.setHeight (0.0f);
            valueLabel.setText ("---", juce::dontSendNotification);
        }
        else
        {
            // Between -40 and -24 dB the bar is empty but the text still gives the number.
            if (shown <= -24.0f)
            {
                bar.setHeight (0.0f);
            }
            else if (shown >= 0.0f)
            {
                bar.setY ((float) barTop);
                bar.setHeight ((float) fullBarHeight);
            }
            else
            {
                // f is measured from the top, so the bar starts there and fills the rest: at -6 dB
                // f is 0.625 and the bar takes the lower 37.5 %.
                const float f = scale.at (BMMeterScale::keyOf (shown * -100.0f));
                bar.setY ((float) barTop + (float) fullBarHeight * f);
                bar.setHeight ((1.0f - f) * (float) fullBarHeight);
            }
            valueLabel.setText (dbText (shown), juce::dontSendNotification);
        }
        changed();
    }

    // The peak follows the raw level, not the smoothed one.
    if ((level <= -24.0f && peak == -24.0f) || (level >= 0.0f && peak == 0.0f))
    {
        // The peak already rests at the end of the scale that the level has reached, so nothing
        // moves and no repaint is needed.
        peakCounter = 0;
    }
    else if (level > peak)
    {
        peak = std::min (level, 0.0f);
        peakCounter = 0;
        peakLine = lineAt (peak);
        changed();
    }
    else
    {
        // The line holds for 20 calls, falls 0.1 dB per call up to the 40th and 0.2 dB per call
        // after that, until a higher level restarts the count.
        ++peakCounter;
        const float fall = peakCounter > 40 ? 0.2f : (peakCounter > 20 ? 0.1f : 0.0f);
        if (fall > 0.0f)
        {
            peak -= fall;
            if (peak < -24.0f)
                peak = -24.0f;
            peakLine = lineAt (peak);
            changed();
        }
    }

    if (lamp != lampValue)
    {
        lampValue = lamp;
        changed();
    }
}

void BMLevelMeter::setMarker (float inputGainDb)
{
    // An input gain of 3 dB gives key 600. Limiting the key before the cast keeps it within int,
    // and a non-finite gain becomes 0, which draws no marker.
    const double key = ((double) inputGainDb + 3.0) * 100.0;
    markerKey = std::isfinite (key) ? (int) std::round (juce::jlimit (-1.0e8, 1.0e8, key)) : 0;
    changed();
}

int BMLevelMeter::markerLinePosition() const
{
    if (markerKey < 30)
        return -1;
    return (int) ((float) barTop + (float) fullBarHeight * scale.at (markerKey));
}

void BMLevelMeter::paint (juce::Graphics& g)
{
    g.setColour (barColour);
    g.fillRect (bar);
    g.setColour (isLampLit() ? lampColour : juce::Colours::transparentBlack);
    g.fillRect (lampArea);
    if (peakLine > 0)
    {
        g.setColour (juce::Colours::white);
        g.drawLine (bar.getX(), (float) peakLine, bar.getRight(), (float) peakLine, 2.0f);
    }
    if (markerKey >= 30)
    {
        markerLine = markerLinePosition();
        g.setColour (juce::Colour (0xffffff00u));
        g.drawLine (bar.getX(), (float) markerLine, bar.getRight(), (float) markerLine, 2.0f);
    }
}
