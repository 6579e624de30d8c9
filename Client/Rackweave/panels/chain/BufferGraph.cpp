/*
 * Turns a bounded queue of fill levels into a closed path that paint fills. Adding a value or
 * clearing changes the queue and the path together under one lock, and the repaint is requested
 * after the lock is released. Painting only tries the lock: when it is taken, the black plot is
 * drawn without its curve for that pass.
 */
#include "BufferGraph.h"

#include <cmath>

BufferGraph::BufferGraph (const juce::String& title, const juce::Font& titleFont)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (titleFont);
    titleLabel.setJustificationType (juce::Justification::centredTop);
    // Clicks on the title pass through to the graph, whose mouseDown clears the underflow mark.
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);
}

void BufferGraph::addValue (float value)
{
    {
        const juce::ScopedLock sl (lock);
        history.push_back (value);
        // Values leave at the old end: the 131st pushes out the first.
        while ((int) history.size() > capacity)
            history.pop_front();
        rebuildPath();
    }
    repaint();
}

void BufferGraph::clearHistory()
{
    {
        const juce::ScopedLock sl (lock);
        history.clear();
        plotPath.clear();
        underflow = false;
    }
    repaint();
}

std::vector<float> BufferGraph::getHistory() const
{
    const juce::ScopedLock sl (lock);
    return { history.begin(), history.end() };
}

juce::Path BufferGraph::getPlotPath() const
{
    const juce::ScopedLock sl (lock);
    return plotPath;
}

// The caller holds the lock. The path starts at the bottom right corner and runs left from the
// newest value, stopping at the left edge even if older values remain.
void BufferGraph::rebuildPath()
{
    const auto p = plotArea;
    plotPath.clear();
    const float bottom = (float) (p.getY() + p.getHeight());
    plotPath.startNewSubPath ((float) (p.getX() + p.getWidth()), bottom);
    int x = p.getX() + p.getWidth();
    // A level of 1 lies at the top and 0 at the bottom: with the plot at y 5 and 40 high, 0.25
    // gives 0.75 * 40 + 5 = 35.
    for (auto it = history.rbegin(); it != history.rend() && x >= p.getX(); ++it, --x)
        plotPath.lineTo ((float) x, (float) std::round ((1.0f - *it) * (float) p.getHeight() + (float) p.getY()));
    // The loop leaves x one column past the last point, so x + 1 drops straight down from that
    // point.
    plotPath.lineTo ((float) (x + 1), bottom);
    plotPath.closeSubPath();
}

void BufferGraph::resized()
{
    auto area = getLocalBounds();
    int labelHeight = 0;
    if (titleLabel.getText().isNotEmpty())
    {
        labelHeight = juce::jmin (getHeight(), 18);
        titleLabel.setBounds (0, 0, getWidth(), labelHeight);
        area.removeFromTop (labelHeight);
    }
    // The margin leaves room for the frame, which paint draws one pixel outside the plot. A titled
    // graph 100 high has its plot from y 23 to 95.
    plotArea = { 5, labelHeight + 5, juce::jmax (0, getWidth() - 10), juce::jmax (0, area.getHeight() - 10) };
}

void BufferGraph::mouseDown (const juce::MouseEvent&)
{
    underflow = false;
    repaint();
}

void BufferGraph::paint (juce::Graphics& g)
{
    const auto p = plotArea;
    const juce::Rectangle<int> frame (p.getX() - 1, p.getY() - 1, juce::jmax (0, p.getWidth() + 2),
                                      juce::jmax (0, p.getHeight() + 2));
    g.setColour (findColour (juce::ListBox::outlineColourId));
    g.drawRect (frame, 1);
    g.setColour (juce::Colours::black);
    g.fillRect (p);

    const juce::Rectangle<int> textArea (p.getX(), p.getY() + 5, juce::jmax (0, p.getWidth()),
                                         juce::jmax (0, p.getHeight() - 10));
    if (! isEnabled())
    {
        g.setColour (juce::Colours::grey);
        g.drawText ("Not Used", textArea, juce::Justification::centred, true);
        return;
    }

    const juce::ScopedTryLock sl (lock);
    if (! sl.isLocked())
        return;
    g.setColour (juce::Colour (0xFFA3491C));
    g.fillPath (plotPath);
    if (underflow)
    {
        g.setColour (juce::Colour (0xFFFDC714));
        g.drawRect (frame, 1);
        g.setFont (10.0f);
        g.drawText ("Underflow", textArea, juce::Justification::centredTop, true);
    }
}
