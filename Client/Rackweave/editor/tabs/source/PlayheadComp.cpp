/*
 * Draws a play head and a loop range as an overlay that lets mouse clicks through. Positions are
 * fractions of the width right of leftMargin, turned into pixels by xOf. The setters ignore
 * unchanged values and otherwise store them and ask for a repaint, from which paint reads them
 * back.
 */
#include "PlayheadComp.h"

PlayheadComp::PlayheadComp()
{
    setInterceptsMouseClicks (false, false);
}

float PlayheadComp::xOf (float position) const
{
    return float (getWidth() - leftMargin) * position + float (leftMargin);
}

void PlayheadComp::setPlayhead (float position)
{
    if (position == playhead)
        return;
    const float oldX = xOf (playhead);
    playhead = position;
    if (getWidth() - leftMargin <= 0)
        return;
    const float newX = xOf (position);
    // The strip spans the old and new positions, so the old head is erased. Its 6 and 7 pixel
    // margins cover the triangle's 5 pixel half width plus rounding.
    const int left = juce::jmax (0, (int) (juce::jmin (oldX, newX) - 6.0f));
    const int right = juce::jmin ((int) (juce::jmax (oldX, newX) + 7.0f), getWidth());
    repaint (left, 0, right - left, getHeight());
}

void PlayheadComp::setLoop (float start, float end)
{
    if (start == loopStart && end == loopEnd)
        return;
    loopStart = start;
    loopEnd = end;
    repaint();
}

void PlayheadComp::paint (juce::Graphics& g)
{
    const float h = float (getHeight() - 8);
    if (loopStart < loopEnd)
    {
        const float x0 = xOf (loopStart), x1 = xOf (loopEnd);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0F));
        g.fillRect (x0, 8.0f, x1 - x0, h);
        g.setColour (juce::Colour (0xFFFFB450));
        g.fillRect (x0 - 0.5f, 8.0f, 1.0f, h);
        g.fillRect (x1 - 0.5f, 8.0f, 1.0f, h);
    }
    const float x = xOf (playhead);
    g.setColour (juce::Colour (0xFF82FF82));
    g.fillRect (x - 0.5f, 8.0f, 1.0f, h);
    juce::Path head;
    head.addTriangle (x - 5.0f, 0.0f, x + 5.0f, 0.0f, x, 8.0f);
    g.fillPath (head);
}
