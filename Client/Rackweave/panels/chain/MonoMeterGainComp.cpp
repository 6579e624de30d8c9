/*
 * Arranges the shared gain strip for one channel; the right meter is never made visible, so
 * isStereo is false and I/O Link leaves the right gains alone.
 */
#include "MonoMeterGainComp.h"

MonoMeterGainComp::MonoMeterGainComp (int position, rkw::Session& session)
    : MeterGainComp (position, session, false)
{
    addAndMakeVisible (leftMeter);
}

void MonoMeterGainComp::resized()
{
    // The right-channel widgets are never laid out; their logic still runs.
    modeSelector.setBounds (16, 11, 103, 30);
    // The scale marks are derived from these bounds.
    leftMeter.setBounds (45, 87, 5, 211);
    leftFader.setBounds (leftMeter.getRight() + 6, 50, 30, 285);
    ioLinkButton.setBounds (23, leftFader.getBottom() + 2, 90, 25);
}

void MonoMeterGainComp::paintOverChildren (juce::Graphics& g)
{
    paintScales (g, false, leftFader.getRight());
}
