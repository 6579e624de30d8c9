#include "WaveformComp.h"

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
    const int top = inner.getHeight() / 2;
    return { { 1, 1, inner.getWidth(), top }, { 1, 1 + top, inner.getWidth(), inner.getHeight() - top } };
}

void WaveformComp::drawPeaks (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<rkw::MinMax>& pairs,
                              juce::Colour colour, float widthScale)
{
    if (pairs.empty())
        return;
    const int n = (int) pairs.size();
    const float half = (float) area.getHeight() * 0.5f;
    const float centre = (float) area.getY() + half;
    const float span = (float) area.getWidth() * widthScale;
    const int columns = (int) span;
    g.setColour (colour.withAlpha ((juce::uint8) 0xe6));
    for (int i = 0; i < columns; ++i)
    {
        auto k = (int) ((float) (i * n) / span);
        if (k >= n)
            k = n - 1;
        const float top = centre - half * pairs[(size_t) k].max;
        const float bottom = centre - half * pairs[(size_t) k].min;
        if (bottom > top)
            g.fillRect (juce::Rectangle<float> ((float) (area.getX() + i), top, 1.0f, bottom - top));
    }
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
        drawPeaks (g, areas[c], peaks.channels[c], juce::Colour (waveColour), 1.0f);
}

void WaveformComp::enablementChanged()
{
    setAlpha (isEnabled() ? 1.0f : 0.5f);
}
