/*
 * Holds one set of peak data and paints it over a translucent, framed background, with
 * channelAreas deciding which rectangle each channel is drawn into.
 */
#include "WaveformComp.h"

#include "PeakPainter.h"

void WaveformComp::setPeaks (rkw::PeakData data)
{
    peaks = std::move (data);
    repaint();
}

void WaveformComp::clear()
{
    if (peaks.channels.empty())
        return;
    peaks.channels.clear();
    const juce::MessageManagerLock mml;
    repaint();
}

std::vector<juce::Rectangle<int>> WaveformComp::channelAreas (int width, int height, int numChannels)
{
    const juce::Rectangle<int> inner (1, 1, juce::jmax (0, width - 2), juce::jmax (0, height - 2));
    if (numChannels <= 0)
        return {};
    if (numChannels == 1)
        return { inner };
    // An odd height gives its spare pixel to the lower channel: a view 101 high leaves 99 inside
    // the frame, split into 49 and 50. Channel counts above 2 still get just these two areas.
    const int top = inner.getHeight() / 2;
    return { { 1, 1, inner.getWidth(), top }, { 1, 1 + top, inner.getWidth(), inner.getHeight() - top } };
}

void WaveformComp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRect (bounds);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawRect (bounds, 1);

    const auto areas = channelAreas (getWidth(), getHeight(), peaks.getNumChannels());
    for (size_t c = 0; c < areas.size(); ++c)
        PeakPainter::drawPeaks (g, areas[c], peaks.channels[c], juce::Colour (waveColour), 1.0f);
}

void WaveformComp::enablementChanged()
{
    setAlpha (isEnabled() ? 1.0f : 0.5f);
}
