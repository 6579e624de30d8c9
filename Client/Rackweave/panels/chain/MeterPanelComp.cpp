/*
 * Passes one position's levels from the session to a pair of meters, and gives derived classes a
 * shared layout for one or two of them.
 */
#include "MeterPanelComp.h"

MeterPanelComp::MeterPanelComp (int positionIndex, rkw::Session& s) : position (positionIndex), session (s)
{
}

void MeterPanelComp::refresh()
{
    const auto levels = session.getPositionLevels (position);
    leftMeter.setLevel (levels.left);
    rightMeter.setLevel (levels.right);
    leftMeter.setLamp (levels.clipLeft);
    rightMeter.setLamp (levels.clipRight);
}

void MeterPanelComp::layOut (bool both)
{
    const int h = getHeight();
    // Both layouts centre on x = 8: the pair covers 3 to 13, the single meter 6 to 10.
    if (both)
    {
        leftMeter.setBounds (3, 0, 4, h);
        rightMeter.setBounds (9, 0, 4, h);
    }
    else
    {
        leftMeter.setBounds (6, 0, 4, h);
    }
}
