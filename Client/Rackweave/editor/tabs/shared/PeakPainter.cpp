/*
 * Fills the waveform one pixel column at a time, picking a single peak point by index, so a narrow
 * span skips points and a wide one repeats them.
 */
#include "PeakPainter.h"

void PeakPainter::drawPeaks (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<rkw::MinMax>& peaks,
                             juce::Colour colour, float widthScale)
{
    if (peaks.empty())
        return;
    const int n = (int) peaks.size();
    const float half = (float) area.getHeight() * 0.5f;
    const float centre = (float) area.getY() + half;
    const float span = (float) area.getWidth() * widthScale;
    const int columns = (int) span;
    g.setColour (colour.withAlpha ((juce::uint8) 0xE6));
    for (int i = 0; i < columns; ++i)
    {
        // With 200 points over a span of 100, column 50 reads point 100; the clamp below catches
        // rounding at the right end.
        int k = (int) ((float) (i * n) / span);
        if (k >= n)
            k = n - 1;
        const float top = centre - half * peaks[(size_t) k].max;
        const float bottom = centre - half * peaks[(size_t) k].min;
        if (bottom > top)
            g.fillRect ((float) (area.getX() + i), top, 1.0f, bottom - top);
    }
}
