/*
 * These tests cover the way from a raw meter reading to lit pixels. MeterReading turns doubles,
 * including NaN and infinities, into bit masks, alpha bytes, colours and levels, and the indicator
 * widgets show such values. Most widget tests give the widget a size, set a value, render it to an
 * image and then compare pixels or the coded frame number with the widget's own state. An
 * indicator bound to a parameter also follows changes made on another thread, and there the posted
 * messages are pumped before the picture is checked.
 */
#include "FillBitMapIndicator.h"
#include "FillLEDIndicator.h"
#include "Indicator.h"
#include "LEDArray.h"
#include "MessagePump.h"
#include "MeterReading.h"
#include "PanelTestSupport.h"
#include "RGBIndicator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

using namespace rkw::test;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
// std::nan is an ordinary library call, so this one is const where kInf can be constexpr.
const double kNaN = std::nan ("");
}

TEST (MeterReading, ConvertsUntrustedReadingsWithinRange)
{
    struct MaskCase { double reading; int32_t mask; };
    // Fractions are cut towards zero, so -5.9 gives -5 and not -6. NaN and the infinities give 0,
    // while finite values beyond 32 bits stop at the nearest limit.
    for (auto c : { MaskCase { 5.9, 5 }, MaskCase { -5.9, -5 }, MaskCase { kNaN, 0 }, MaskCase { kInf, 0 }, MaskCase { -kInf, 0 },
                    MaskCase { 1e12, std::numeric_limits<int32_t>::max() }, MaskCase { -1e12, std::numeric_limits<int32_t>::min() } })
        EXPECT_EQ (MeterReading::toMask (c.reading), c.mask) << c.reading;

    struct AlphaCase { double reading; int alpha; };
    // 0.5 * 255 is 127.5 and is cut to 127. Finite values are clamped to 0..1 first, but infinity
    // counts as no reading and gives 0, not 255.
    for (auto c : { AlphaCase { 0.0, 0 }, AlphaCase { 1.0, 255 }, AlphaCase { 0.5, 127 }, AlphaCase { 1.7, 255 },
                    AlphaCase { -0.2, 0 }, AlphaCase { kNaN, 0 }, AlphaCase { kInf, 0 } })
        EXPECT_EQ ((int) MeterReading::toAlpha (c.reading), c.alpha) << c.reading;

    struct ColourCase { double reading; uint32_t colour; };
    // The low 24 bits are the red, green and blue bytes, and alpha is forced to 0xFF: 16711680 is
    // 0xFF0000, so it shows as opaque red. -1 has all its bits set and gives white. NaN and
    // infinity give opaque black, not a transparent colour.
    for (auto c : { ColourCase { 255.0, 0xFF0000FF }, ColourCase { 16711680.0, 0xFFFF0000 }, ColourCase { 0.0, 0xFF000000 },
                    ColourCase { kNaN, 0xFF000000 }, ColourCase { kInf, 0xFF000000 }, ColourCase { 1e300, 0xFF000000 },
                    ColourCase { -1.0, 0xFFFFFFFF } })
        EXPECT_EQ (MeterReading::toColour (c.reading), c.colour) << c.reading;
    // Far beyond 64 bits still converts to some opaque colour, never undefined behaviour.
    EXPECT_EQ (MeterReading::toColour (1e30) >> 24, 0xFFu);

    const std::vector<double> readings { 1.5, kNaN, 3.0 };
    struct AtCase { int index; double value; };
    // A NaN element and an index outside the vector, negative ones included, both read as 0.
    for (auto c : { AtCase { 0, 1.5 }, AtCase { 1, 0.0 }, AtCase { 2, 3.0 }, AtCase { 3, 0.0 }, AtCase { -1, 0.0 } })
        EXPECT_EQ (MeterReading::at (readings, c.index), c.value) << c.index;
}

TEST (MeterReading, SegmentMaskGivesOneMoreThanTheHighestBitInRange)
{
    struct Case { int32_t mask; int frames; float level; };
    // An indicator with N frames uses bits 0 to N - 2, and the level is (highest set bit + 1) / (N
    // - 1). For 0b0100 and 5 frames that is 3 / 4 = 0.75. A single frame has no usable bits and
    // must give 0, as the divisor would be 0. Negative masks count as bit patterns: -1 fills all
    // four bits of a 5-frame indicator, and bit 31 alone gives 32 / 39 with 40 frames.
    for (auto c : { Case { 0, 5, 0.0f }, Case { 1, 5, 0.25f }, Case { 0b1010, 5, 1.0f }, Case { 0b0100, 5, 0.75f },
                    // Bit 4 lies outside the bits of a 5-frame indicator.
                    Case { 0b10000, 5, 0.0f }, Case { -1, 5, 1.0f }, Case { 7, 1, 0.0f }, Case { 1 << 31, 40, 32.0f / 39.0f } })
        EXPECT_FLOAT_EQ (MeterReading::levelFromMask (c.mask, c.frames), c.level) << c.mask << "/" << c.frames;
}

TEST (Indicator, SetLevelClampsRoundsAndKeepsItsFrameForNaN)
{
    Indicator vu (0, kit::vu, 90);
    ASSERT_EQ (vu.getFrameWidth(), 120);
    ASSERT_EQ (vu.getFrameHeight(), 70);
    vu.setSize (vu.getFrameWidth(), vu.getFrameHeight());

    struct Case { float level; int frame; };
    // The frame is the level times 89, rounded: 0.5 gives 44.5 and so 45, 0.25 gives 22.25 and so
    // 22. The NaN case depends on its place in the list, since it expects the frame left by the
    // case before it.
    for (auto c : { Case { 0.0f, 0 }, Case { 1.0f, 89 }, Case { 0.5f, 45 }, Case { -3.0f, 0 }, Case { 7.0f, 89 },
                    Case { 0.25f, 22 }, Case { std::numeric_limits<float>::infinity(), 89 }, Case { (float) kNaN, 89 } })
    {
        vu.setLevel (c.level);
        EXPECT_EQ (vu.getCurrentFrame(), c.frame) << c.level;
        EXPECT_EQ (frameAt (render (vu)), c.frame) << c.level;
    }
}

TEST (Indicator, ATwoFrameLampFollowsASwitchParameterFromAnyThread)
{
    KitProcessor processor;
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.store.getParameter ("button"));
    ASSERT_NE (parameter, nullptr);
    // The parameter is switched on before the lamp exists, so frame 1 below shows that the
    // constructor takes over the current value.
    parameter->setValueNotifyingHost (1.0f);

    Indicator lamp (3, kit::lamp2, 2, parameter);
    EXPECT_EQ (lamp.getMeterIndex(), 3);
    EXPECT_EQ (lamp.getCurrentFrame(), 1);
    lamp.setSize (lamp.getFrameWidth(), lamp.getFrameHeight());

    parameter->setValueNotifyingHost (0.0f);
    EXPECT_EQ (lamp.getCurrentFrame(), 0);
    EXPECT_EQ (frameAt (render (lamp)), 0);

    std::thread automation ([parameter] { parameter->setValueNotifyingHost (1.0f); });
    // Joining first makes sure the change is complete before the frame is read.
    automation.join();
    // The frame number is already right here, before any posted message has run; the painted
    // picture is checked only after the pump.
    EXPECT_EQ (lamp.getCurrentFrame(), 1);
    ASSERT_TRUE (pumpPosted (failAfterMs));
    EXPECT_EQ (frameAt (render (lamp)), 1);

    struct Case { float p; int frame; };
    // The switch point lies between 0.24 and 0.26, not at one half, so this is not the rounding
    // that setLevel uses. Values outside 0..1 land on the nearest end frame.
    for (auto c : { Case { 0.0f, 0 }, Case { 0.24f, 0 }, Case { 0.26f, 1 }, Case { 1.0f, 1 }, Case { 5.0f, 1 }, Case { -1.0f, 0 } })
        EXPECT_EQ (lamp.frameForParameterValue (c.p), c.frame) << c.p;
}

// A lamp that goes leaves its parameter without a dead listener: the next
// changes, from the message thread and from the host's, reach no freed lamp
// (under the address sanitizer a stale one is a use after free).
TEST (Indicator, ALampThatGoesStopsListeningToItsParameter)
{
    KitProcessor processor;
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.store.getParameter ("button"));
    ASSERT_NE (parameter, nullptr);
    // Starting from 0 makes both later calls real changes, to 1 and back to 0.
    parameter->setValueNotifyingHost (0.0f);

    auto lamp = std::make_unique<Indicator> (3, kit::lamp2, 2, parameter);
    EXPECT_EQ (lamp->getCurrentFrame(), 0);
    lamp.reset();

    parameter->setValueNotifyingHost (1.0f);
    std::thread automation ([parameter] { parameter->setValueNotifyingHost (0.0f); });
    automation.join();
    ASSERT_TRUE (pumpPosted (failAfterMs));
    EXPECT_EQ (parameter->getValue(), 0.0f);
}

TEST (LEDArray, LightsTheLampsOfTheSetBitsOfTheMagnitude)
{
    juce::StringArray paths;
    // 40 lamps are more than a 32-bit value has bits, so lamps 32 and up must stay dark in every
    // case.
    for (int i = 0; i < 40; ++i)
        paths.add (i % 2 ? kit::lampGreen : kit::lampRed);
    LEDArray row (7, paths);
    ASSERT_EQ (row.getNumLeds(), 40);

    auto lit = [&row]
    {
        std::vector<int> on;
        for (int i = 0; i < row.getNumLeds(); ++i)
            if (row.getLed (i).getState())
                on.push_back (i);
        return on;
    };

    struct Case { int32_t value; std::vector<int> lamps; };
    // The value's magnitude is shown, so -5 lights the same lamps as 5 (0b101). The smallest
    // int32_t has the magnitude 2^31, which doesn't fit in an int32_t, and still has to light lamp
    // 31. All cases share one row, so each also checks that the lamps of the case before went out.
    const Case cases[] = {
        { 5, { 0, 2 } },
        { -5, { 0, 2 } },
        { 0, {} },
        { std::numeric_limits<int32_t>::min(), { 31 } },
        { 0x7FFFFFFF, [] { std::vector<int> v; for (int i = 0; i < 31; ++i) v.push_back (i); return v; }() },
    };
    for (auto& c : cases)
    {
        row.setBits (c.value);
        EXPECT_EQ (lit(), c.lamps) << c.value;
    }

    // Paths beyond maxLeds are dropped, not refused.
    LEDArray tooMany (0, [] { juce::StringArray p; for (int i = 0; i < 70; ++i) p.add (kit::lampRed); return p; }());
    EXPECT_EQ (tooMany.getNumLeds(), LEDArray::maxLeds);
}

TEST (LEDArray, SpreadsItsLampsEvenlyAndPaintsTheirState)
{
    juce::StringArray paths;
    for (int i = 0; i < 22; ++i)
        paths.add (kit::lampRed);
    LEDArray row (0, paths);
    row.setSize (277, 14);
    EXPECT_EQ (row.getLed (0).getBounds(), juce::Rectangle<int> (0, 0, 14, 14));
    // The pitch is 277 / 22, about 12.59, and is cut only after multiplying: lamp 1 stands at 12
    // and lamp 21 at 264. A pitch cut to 12 beforehand would put lamp 21 at 252.
    EXPECT_EQ (row.getLed (1).getX(), 12);
    EXPECT_EQ (row.getLed (21).getX(), 264);

    row.setBits (0b100);
    const auto image = render (row);
    EXPECT_EQ (frameAt (image, row.getLed (2).getX(), 0), 1);
    EXPECT_EQ (frameAt (image, row.getLed (0).getX(), 0), 0);
}

TEST (FillBitMapIndicator, LightsTheSegmentOfEachBitInItsOrder)
{
    FillBitMapDesc desc;
    desc.count = 30;
    desc.width = 10;
    desc.height = 4;
    desc.x = 2;
    desc.y = 1;
    desc.spacing = 5.5f;
    desc.offColour = 0xFF202020;
    // Each bit gets its own shade of red over full green. The largest, 29 * 8 = 232, still fits in
    // the red byte.
    for (int i = 0; i < 30; ++i)
        desc.onColours.push_back (0xFF00FF00 | (uint32_t) (i * 8) << 16);

    // The bar keeps using desc through this pointer: the cases below change desc.reversed and
    // expect the bar to follow, so desc must outlive it.
    FillBitMapIndicator bar (2, &desc);
    ASSERT_EQ (bar.getSegmentRects().size(), 30u);
    // Positions keep the fractional spacing until the end: 1 + 5.5 is cut to 6, and 1 + 29 * 5.5 =
    // 160.5 to 160.
    EXPECT_EQ (bar.getSegmentRects()[1], juce::Rectangle<int> (2, 6, 10, 4));
    EXPECT_EQ (bar.getSegmentRects()[29], juce::Rectangle<int> (2, 1 + 159, 10, 4));
    bar.setSize (20, 170);

    auto litSegments = [&]
    {
        const auto image = render (bar);
        std::vector<int> lit;
        for (int i = 0; i < 30; ++i)
        {
            const auto centre = bar.getSegmentRects()[(size_t) i].getCentre();
            // Any colour but the unlit one counts as lit; which colour it is gets checked at the
            // end of the test.
            if (image.getPixelAt (centre.x, centre.y).getARGB() != desc.offColour)
                lit.push_back (i);
        }
        return lit;
    };

    struct Case { bool reversed; int32_t bits; std::vector<int> segments; };
    // Unless reversed, bit 0 belongs to the last segment and segment i shows bit 29 - i, so
    // 0x20000000 (bit 29) lights segment 0. Reversed, segment i shows bit i.
    const Case cases[] = {
        { false, 1, { 29 } },
        { false, 0x20000000, { 0 } },
        { true, 1, { 0 } },
        { true, 0b101, { 0, 2 } },
        { false, 0, {} },
    };
    for (auto& c : cases)
    {
        desc.reversed = c.reversed;
        bar.setBits (c.bits);
        EXPECT_EQ (litSegments(), c.segments) << c.reversed << " " << c.bits;
    }

    // A lit segment shows its bit's own colour.
    desc.reversed = false;
    bar.setBits (1);
    const auto centre = bar.getSegmentRects()[29].getCentre();
    // Colours are indexed by bit, not by segment: the last segment shows bit 0 and so takes
    // onColours[0].
    EXPECT_EQ (render (bar).getPixelAt (centre.x, centre.y).getARGB(), desc.onColours[0]);
}

TEST (FillBitMapIndicator, TooFewOnColoursDrawUnlitInsteadOfReadingPastTheEnd)
{
    FillBitMapDesc desc;
    desc.count = 8;
    desc.width = 4;
    desc.height = 4;
    desc.spacing = 5.0f;
    desc.horizontal = true;
    desc.reversed = true;
    desc.offColour = 0xFF101010;
    desc.onColours = { 0xFFFF0000 };
    FillBitMapIndicator bar (0, &desc);
    bar.setSize (40, 4);
    // All eight bits are set but there is one colour. Segment 0 turns red, while segment 7, which
    // starts at x = 7 * 5 = 35, keeps the unlit colour.
    bar.setBits (0xFF);
    const auto image = render (bar);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xFFFF0000u);
    EXPECT_EQ (image.getPixelAt (37, 2).getARGB(), desc.offColour);
}

TEST (FillLEDIndicator, AlphaByteSetsTheBrightness)
{
    FillLEDDesc desc { 0, 12, 6, 0xFF30E040 };
    FillLEDIndicator lamp (4, &desc);
    EXPECT_EQ (lamp.bounds, juce::Rectangle<int> (0, 0, 12, 6));
    lamp.setSize (12, 6);

    // Before its first reading the lamp paints nothing.
    EXPECT_TRUE (isBlank (render (lamp)));
    struct Case { double reading; int alpha; };
    for (auto c : { Case { 1.0, 255 }, Case { 0.5, 127 }, Case { kNaN, 0 }, Case { 3.0, 255 } })
    {
        lamp.setReading (c.reading);
        EXPECT_EQ ((int) lamp.getAlphaByte(), c.alpha) << c.reading;
        const auto pixel = render (lamp).getPixelAt (6, 3);
        // One step of tolerance leaves room for rounding when the colour is blended.
        EXPECT_NEAR ((int) pixel.getAlpha(), c.alpha, 1) << c.reading;
    }
    lamp.setReading (1.0);
    EXPECT_EQ (render (lamp).getPixelAt (0, 0).getARGB(), desc.colour);

    // Round lamps leave their corners clear.
    FillLEDDesc round { 1, 12, 6, 0xFF30E040 };
    FillLEDIndicator roundLamp (0, &round);
    roundLamp.setSize (12, 6);
    roundLamp.setAlphaByte (255);
    // The bound is half and not zero, because a smoothed edge may leave a faint trace in the
    // corner.
    EXPECT_LT (render (roundLamp).getPixelAt (0, 0).getAlpha(), 128);
}

TEST (RGBIndicator, SquareIsADiscOtherwiseARectangle)
{
    struct Case { int w, h; bool cornerPainted; };
    // Equal sides give a disc with a clear corner; 14 by 7 fills the whole rectangle.
    for (auto c : { Case { 14, 14, false }, Case { 14, 7, true } })
    {
        RGBIndicator lamp (0, c.w, c.h);
        lamp.setSize (c.w, c.h);
        EXPECT_TRUE (isBlank (render (lamp)));
        // 255 sets only the blue byte, so the lamp turns opaque blue.
        lamp.setReading (255.0);
        EXPECT_EQ (lamp.getColour(), 0xFF0000FFu);
        const auto image = render (lamp);
        EXPECT_EQ (image.getPixelAt (c.w / 2, c.h / 2).getARGB(), 0xFF0000FFu);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() > 200, c.cornerPainted) << c.w << "x" << c.h;
    }
}
