/*
 * Chooses one or two meters from the output channel count, read once at construction and kept for
 * layout.
 */
#include "OutputMeterPanelComp.h"

OutputMeterPanelComp::OutputMeterPanelComp (int p, rkw::Session& s)
    : MeterPanelComp (p, s), stereo (s.getNumOutputChannels() > 1)
{
    addAndMakeVisible (leftMeter);
    if (stereo)
        addAndMakeVisible (rightMeter);
}

void OutputMeterPanelComp::resized()
{
    layOut (stereo);
}
