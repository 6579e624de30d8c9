/*
 * Keeps a short queue of fill readings and draws it as a line that rises with the fill. New
 * readings enter at the back and the oldest leave at the front once the queue is full. A click
 * empties the queue and drops the underflow mark with it.
 */
#include "BufferGraph.h"

BufferGraph::BufferGraph (const juce::String& t, const juce::Font& f) : title (t), titleFont (f)
{
}

void BufferGraph::addValue (float fill)
{
    // A NaN or infinite reading counts as an empty buffer, so paint gets no coordinate it cannot
    // draw.
    history.push_back (std::isfinite (fill) ? juce::jlimit (0.0f, 1.0f, fill) : 0.0f);
    while (history.size() > size_t (historyLength))
        history.pop_front();
    repaint();
}

void BufferGraph::clearHistory()
{
    history.clear();
    underflow = false;
    repaint();
}

void BufferGraph::setUnderflow (bool on)
{
    if (underflow != on)
    {
        underflow = on;
        repaint();
    }
}

void BufferGraph::mouseDown (const juce::MouseEvent&)
{
    clearHistory();
}

void BufferGraph::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0x66000000));
    g.fillRect (bounds);
    g.setColour (juce::Colour (0x33ffffff));
    g.drawRect (bounds, 1.0f);

    g.setFont (titleFont);
    g.setColour (juce::Colour (0x99ffffff));
    g.drawText (title, getLocalBounds().reduced (4, 2), juce::Justification::topLeft, true);

    if (! isEnabled())
    {
        g.setFont (juce::Font (12.0f));
        g.drawText ("Not Used", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    const auto plot = bounds.reduced (3.0f).withTrimmedTop (12.0f);
    if (history.size() > 1)
    {
        juce::Path line;
        // The spacing comes from the full history length, not the current count, so a young
        // history fills the plot from the left: on a plot 129 wide the step is 1, and 65 readings
        // end at 64.
        const float step = plot.getWidth() / float (historyLength - 1);
        for (size_t i = 0; i < history.size(); ++i)
        {
            const float x = plot.getX() + step * float (i);
            const float y = plot.getBottom() - history[i] * plot.getHeight();
            if (i == 0)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
        }
        g.setColour (juce::Colour (0xff90ee90));
        g.strokePath (line, juce::PathStrokeType (1.2f));
    }

    if (underflow)
    {
        g.setColour (juce::Colour (0xffff7c7c));
        g.setFont (juce::Font (13.0f));
        g.drawText ("Underflow", getLocalBounds(), juce::Justification::centred, true);
    }
}
