/*
 * Lays out a two-channel gain strip by chaining the meters, the faders and two of the buttons from
 * modeSelector. With modeSelector at y 11 the faders run from 50 to 335, linkButton sits at 324
 * and balanceButton at 324 + 25 + 2 = 351, level with ioLinkButton.
 */
#include "StereoMeterGainComp.h"

StereoMeterGainComp::StereoMeterGainComp (int position, rkw::Session& session, bool isChain)
    : MeterGainComp (position, session, isChain)
{
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);
}

void StereoMeterGainComp::resized()
{
    modeSelector.setBounds (16, 11, 103, 30);
    leftMeter.setBounds (28, modeSelector.getY() + 76, 5, 211);
    rightMeter.setBounds (leftMeter.getRight() + 3, leftMeter.getY(), leftMeter.getWidth(), leftMeter.getHeight());
    leftFader.setBounds (rightMeter.getRight() + 6, modeSelector.getY() + 39, 30, 285);
    rightFader.setBounds (leftFader.getRight(), leftFader.getY(), 30, 285);
    linkButton.setBounds (23, leftFader.getBottom() - 11, 90, 25);
    balanceButton.setBounds (23, linkButton.getBottom() + 2, 90, 25);
    ioLinkButton.setBounds (23, 351, 90, 25);
}

void StereoMeterGainComp::paintOverChildren (juce::Graphics& g)
{
    paintScales (g, true, rightFader.getRight());
}
