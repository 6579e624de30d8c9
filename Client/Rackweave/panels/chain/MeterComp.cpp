/*
 * Maps linear levels to a bar and limits repainting to the rows that change. setLevel stores the
 * new fraction and invalidates the strip between the old and new edge; paint then draws from the
 * stored state inside the rectangles that resized set.
 */
#include "MeterComp.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr float floorDb = -40.0f;
// A full-scale sine reads 0 dB: 10 * log10 (2).
constexpr float sineCorrectionDb = 3.0103f;
}

MeterComp::MeterComp()
{
    setInterceptsMouseClicks (false, false);
}

float MeterComp::levelFor (float x)
{
    // Zero, negative and non-finite input stays at the floor. An input of 0.1 gives -20 + 3.01 =
    // -16.99 dB, which fills (40 - 16.99) / 40 = 0.575 of the bar.
    float db = floorDb;
    if (std::isfinite (x) && x > 0.0f)
        db = 20.0f * std::log10 (x) + sineCorrectionDb;
    db = juce::jlimit (floorDb, 0.0f, db);
    return (db - floorDb) / -floorDb;
}

int MeterComp::unlitRows (float shownLevel) const
{
    // A component under 6 pixels high has a negative bar height; jmax turns that into no rows.
    return juce::jmax (0, (int) ((float) barArea.getHeight() * (1.0f - shownLevel)));
}

void MeterComp::setLevel (float linearLevel)
{
    const float next = levelFor (linearLevel);
    const int before = unlitRows (level), after = unlitRows (next);
    level = next;
    if (before != after)
        repaint (barArea.getX(), barArea.getY() + juce::jmin (before, after), barArea.getWidth(),
                 std::abs (after - before));
}

void MeterComp::setLamp (bool lit)
{
    if (lit == lamp)
        return;
    lamp = lit;
    repaint (lampArea);
}

void MeterComp::resized()
{
    lampArea = { 0, 0, getWidth(), 4 };
    barArea = { 0, 6, getWidth(), getHeight() - 6 };
}

void MeterComp::paint (juce::Graphics& g)
{
    g.setColour (lamp ? juce::Colours::red.darker (0.4f) : juce::Colours::black);
    g.fillRect (lampArea);

    const auto bar = barArea.toFloat();
    if (level > 0.0f)
    {
        // The gradient spans the whole bar at every level, so a row keeps its colour and a partial
        // repaint matches its neighbours.
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange.brighter (0.4f), bar.getX(), bar.getY(),
                                                 juce::Colours::green.brighter (0.4f), bar.getX(), bar.getBottom(),
                                                 false));
        g.fillRect (barArea);
    }
    g.setColour (juce::Colours::black);
    g.fillRect (barArea.getX(), barArea.getY(), barArea.getWidth(), unlitRows (level));
}
