#pragma once

#include <cstdint>

// How the panels turn the rack server's meter readings into what their meters
// and lamps show. Each rule is written once here and called by every panel that
// shows a reading that way. Readings are untrusted doubles: a value that is not
// finite counts as 0 and every value saturates before it becomes an integer.
class MeterRules
{
public:
    // A needle or bar meter: the reading as the level handed to Indicator::setLevel.
    static float level (double reading);

    // A segment bar of numFrames frames: the reading truncated is a mask of lit
    // segments; the level shows one frame more than the highest set bit among
    // bits 0 .. numFrames - 2 (frame 0 when none is set).
    static float segmentMask (double reading, int numFrames);

    // The same from the low 32 bits of the reading truncated to 64 bits, so a
    // reading beyond 32 bits still shows its low segments.
    static float segmentMaskOfLowBits (double reading, int numFrames);

    // A reading that counts something (seconds, a state): in single precision,
    // truncated toward zero and saturated to the int range.
    static int wholeValue (double reading);

    // A meter whose reading is the number of lit segments: the reading in single
    // precision truncated, limited to 0 .. numFrames - 1.
    static int segmentCount (double reading, int numFrames);

    // A three-stage lamp: 2 from 0.95, 1 above 0.48, else 0, at most numFrames - 1.
    static int lampThreshold (double reading, int numFrames);

    // The frame of a dark/green/red lamp from a packed 0xRRGGBB reading: red
    // when the red byte reaches redThreshold (or exceeds it, when redInclusive
    // is false), else green when the green byte exceeds greenThreshold, else dark.
    static int colourLamp (double reading, uint8_t redThreshold, bool redInclusive, uint8_t greenThreshold,
                           int numFrames);

    // An opaque red whose brightness is the red byte of a packed reading, never
    // darker than half brightness (0xFF800000).
    static uint32_t redWithFloor (double reading);

    // A lamp's opacity: the reading plus offset, limited to lowest .. highest.
    static float opacity (double reading, float offset, float lowest, float highest);

    // A glow lamp's alpha byte: the reading times 255, truncated, limited to
    // lowest .. 255, so a reading beyond 1 still shows full strength.
    static uint8_t alphaWithFloor (double reading, uint8_t lowest);

    // A lamp that shows the unit is in circuit: lit (level 1) while the bypass
    // switch is off, dark (level 0) while it is on.
    static float inCircuitLamp (bool bypassOn);

    // The frame Indicator::setLevel shows for level on a strip of numFrames frames.
    static float levelOfFrame (int frame, int numFrames);

private:
    // The reading in single precision truncated to an integer, saturating.
    static int64_t packedValue (double reading);
};
