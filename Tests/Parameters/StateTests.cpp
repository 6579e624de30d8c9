/*
 * Sends parameter values through the host's state blob, through XML and through value trees, and
 * checks what the processor holds afterwards. Most tests first push the parameters off their
 * defaults, so that a restore that did nothing would show up as a wrong value. The reference is
 * then another instance, the state before the call, the default or a number from a table. The
 * later tests feed malformed text, non-finite numbers and junk bytes to the same restore path, and
 * one repeats the round trip under a decimal comma locale.
 */
#include "TestProcessors.h"

#include "ParameterState.h"

#include "DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>

using rkw::BareProcessor;
using rkw::ParameterState;
using namespace rkw::test;

namespace
{
// Moves every parameter away from its default, to a value that differs from
// one parameter to the next.
void moveEveryParameter (BareProcessor& processor)
{
    int i = 0;
    for (auto* p : allParameters (processor))
    {
        // The fractional part of i times 0.618 spreads u over 0 to 1 without a short cycle: 0,
        // 0.618, 0.236, 0.854 and so on.
        const auto u = std::fmod (0.6180339f * static_cast<float> (i++), 1.0f);
        // A default below 0.5 goes to the top fifth, any other to the bottom fifth. With i = 1
        // that gives about 0.876 or 0.124; a default of exactly 0.5 goes down.
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 1.0f - 0.2f * u : 0.2f * u);
    }
}

juce::MemoryBlock saveState (BareProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Checks both the normalised value and the plain one, since a value within 0 to 1 must also
// convert to something inside the parameter's own range. The text in where names the calling case
// in a failure.
void expectEveryValueInRange (BareProcessor& processor, const std::string& where)
{
    for (auto* p : allParameters (processor))
    {
        const auto v = p->getValue();
        // A failed ASSERT leaves this helper, not the test that called it, so the remaining
        // parameters go unchecked while the caller carries on.
        ASSERT_TRUE (std::isfinite (v)) << where << ": " << p->paramID;
        EXPECT_GE (v, 0.0f) << where << ": " << p->paramID;
        EXPECT_LE (v, 1.0f) << where << ": " << p->paramID;
        const auto& range = p->getNormalisableRange();
        const auto plain = plainValue (*p);
        EXPECT_GE (plain, range.start) << where << ": " << p->paramID;
        EXPECT_LE (plain, range.end) << where << ": " << p->paramID;
    }
}
}

TEST (ParameterStateRoundTrip, EveryValueSurvivesTheHostsStateIntoAFreshInstance)
{
    BareProcessor original;
    moveEveryParameter (original);

    const auto block = saveState (original);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    // One child element per parameter and nothing else: a parameter missing from the blob would
    // otherwise just come back at its default.
    EXPECT_EQ (xml->getNumChildElements(), 1767);

    BareProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    const auto a = allParameters (original);
    const auto b = allParameters (restored);
    // The loops below index both lists by position, so a difference in length has to end the test
    // here.
    ASSERT_EQ (a.size(), b.size());

    int moved = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (b[i]->paramID, a[i]->paramID);
        // The state holds plain values, so the normalised value has gone through a conversion and
        // back; the tolerance absorbs the rounding.
        EXPECT_NEAR (b[i]->getValue(), a[i]->getValue(), 1e-6f) << a[i]->paramID;
        EXPECT_FLOAT_EQ (plainValue (*b[i]), plainValue (*a[i])) << a[i]->paramID;
        // Counts on the original, so the total below shows that the starting values had really
        // moved, whatever the restored instance holds.
        moved += a[i]->getValue() != a[i]->getDefaultValue() ? 1 : 0;
    }

    // The round trip only proves something if the values left their defaults.
    EXPECT_EQ (moved, 1767);

    // And once more through the XML form the processor keeps in its state.
    BareProcessor again;
    // The copied tree and its XML are temporaries that live until this call ends, so restore can
    // read them by reference.
    ParameterState::restore (again.store, *restored.store.copyState().createXml());
    const auto c = allParameters (again);
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_FLOAT_EQ (plainValue (*c[i]), plainValue (*a[i])) << a[i]->paramID;
}

TEST (ParameterStateRoundTrip, ChildrenOtherThanParametersPassThrough)
{
    BareProcessor processor;
    // This state holds no PARAM at all, only a property and two foreign children, so whatever
    // parameters turn up afterwards were added by sanitise.
    juce::ValueTree state ("Rackweave");
    state.setProperty ("version", "8.2.7", nullptr);
    juce::ValueTree settings ("settings");
    settings.setProperty ("delay", 250, nullptr);
    state.appendChild (settings, nullptr);
    state.appendChild (juce::ValueTree ("rack"), nullptr);

    const auto clean = ParameterState::sanitise (processor.store, state);

    EXPECT_EQ (clean.getType().toString(), "Rackweave");
    EXPECT_EQ (clean.getProperty ("version").toString(), "8.2.7");
    EXPECT_EQ (static_cast<int> (clean.getChildWithName ("settings").getProperty ("delay")), 250);
    EXPECT_TRUE (clean.getChildWithName ("rack").isValid());
    // The two children put in above, plus one PARAM for each parameter although the input had
    // none.
    EXPECT_EQ (clean.getNumChildren(), 2 + 1767);
}

namespace
{
// One malformed state and the single parameter whose result is checked in detail; the rest of the
// parameters are checked in bulk by the test.
struct MalformedCase
{
    const char* what;
    const char* params;          // PARAM elements of the saved state
    const char* checkedName;     // the parameter looked at afterwards
    // NAN can stand for the default because no case expects a parameter to hold it; the test has
    // to detect it with isnan, as NAN compares unequal to itself.
    float expectedPlain;         // its value afterwards; NAN: its default
};
}

TEST (ParameterStateRestore, MalformedStatesLeaveEveryParameterInRange)
{
    // Finite numbers are clamped and then snapped: 1000 becomes 220, 10 becomes 50, 77.6 becomes
    // 78 and 0.14 becomes 0.1. The value 1e300 is finite as a double but too large for a float, so
    // it must be clamped before it is narrowed. Infinities and text that isn't a number from end
    // to end give the default instead. Identifiers carry an underscore for each blank of the name,
    // trailing ones included, and must match exactly.
    const MalformedCase cases[] = {
        { "value in range", R"(<PARAM id="PDL1_1:_Jul_Tap" value="77"/>)", "PDL1_1: Jul Tap", 77 },
        { "above the range", R"(<PARAM id="PDL1_1:_Jul_Tap" value="1000"/>)", "PDL1_1: Jul Tap", 220 },
        { "below the range", R"(<PARAM id="PDL1_1:_Jul_Tap" value="10"/>)", "PDL1_1: Jul Tap", 50 },
        { "huge", R"(<PARAM id="PDL1_1:_Jul_Tap" value="1e300"/>)", "PDL1_1: Jul Tap", 220 },
        { "hugely negative", R"(<PARAM id="BM_LIM2_1:_Attack" value="-1e300"/>)", "BM_LIM2_1: Attack", 0.1f },
        { "between integer steps", R"(<PARAM id="PDL1_1:_Jul_Tap" value="77.6"/>)", "PDL1_1: Jul Tap", 78 },
        { "between range steps", R"(<PARAM id="BM_LIM2_1:_Attack" value="0.14"/>)", "BM_LIM2_1: Attack", 0.1f },
        { "blanks around a number", R"(<PARAM id="BM_LIM2_1:_Width" value=" -2.5 "/>)", "BM_LIM2_1: Width", -2.5f },
        { "exponent form", R"(<PARAM id="BM_LIM2_1:_Release" value="1.5e3"/>)", "BM_LIM2_1: Release", 1500 },
        { "not a number", R"(<PARAM id="PDL1_1:_Jul_Tap" value="abc"/>)", "PDL1_1: Jul Tap", NAN },
        { "empty value", R"(<PARAM id="PDL1_1:_Jul_Tap" value=""/>)", "PDL1_1: Jul Tap", NAN },
        { "no value", R"(<PARAM id="PDL1_1:_Jul_Tap"/>)", "PDL1_1: Jul Tap", NAN },
        { "nan", R"(<PARAM id="BM_LIM2_1:_Width" value="nan"/>)", "BM_LIM2_1: Width", NAN },
        { "infinity", R"(<PARAM id="BM_LIM2_1:_Width" value="inf"/>)", "BM_LIM2_1: Width", NAN },
        { "negative infinity", R"(<PARAM id="BM_LIM2_1:_Width" value="-inf"/>)", "BM_LIM2_1: Width", NAN },
        { "trailing text", R"(<PARAM id="BM_LIM2_1:_Width" value="2abc"/>)", "BM_LIM2_1: Width", NAN },
        { "decimal comma", R"(<PARAM id="BM_LIM2_1:_Width" value="2,5"/>)", "BM_LIM2_1: Width", NAN },
        { "sign alone", R"(<PARAM id="BM_LIM2_1:_Width" value="-"/>)", "BM_LIM2_1: Width", NAN },
        { "missing parameter", R"(<PARAM id="PDL1_1:_Av_Tap" value="60"/>)", "PDL1_1: Jul Tap", NAN },
        { "unknown identifiers only",
          R"(<PARAM id="NO_SUCH_1:_Gain" value="0.3"/><PARAM id="" value="1"/><PARAM value="1"/>)",
          "BRIC_M7_1: Wet Mix    ", NAN },
        { "name instead of identifier", R"(<PARAM id="PDL1_1: Jul Tap" value="77"/>)", "PDL1_1: Jul Tap", NAN },
        { "first of two entries counts",
          R"(<PARAM id="PDL1_1:_Jul_Tap" value="60"/><PARAM id="PDL1_1:_Jul_Tap" value="200"/>)",
          "PDL1_1: Jul Tap", 60 },
        { "trailing blanks kept in identifiers", R"(<PARAM id="BRIC_M7_1:_Wet_Mix____" value="3"/>)",
          "BRIC_M7_1: Wet Mix    ", 3 },
        { "stray element types", R"(<param id="PDL1_1:_Jul_Tap" value="77"/><PARAMS/>)", "PDL1_1: Jul Tap", NAN },
    };

    for (const auto& c : cases)
    {
        BareProcessor processor;
        // Starting away from the defaults matters here: a parameter that restore merely left alone
        // would fail the default checks below.
        moveEveryParameter (processor);

        // The settings element follows the PARAM elements in each case, to show that bad entries
        // don't cost the state its other children.
        const auto text = juce::String ("<Rackweave>") + c.params + "<settings/></Rackweave>";
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << c.what;

        ParameterState::restore (processor.store, *xml);

        expectEveryValueInRange (processor, c.what);

        auto* p = parameterNamed (processor, c.checkedName);
        ASSERT_NE (p, nullptr) << c.what;
        const auto expected = std::isnan (c.expectedPlain) ? plainDefault (*p) : c.expectedPlain;
        EXPECT_NEAR (plainValue (*p), expected, 1e-4f) << c.what;

        // Every parameter the state doesn't set properly is back at its default.
        int atDefault = 0;
        // A case sets at most one known parameter, so the bound of 1765 out of 1767 leaves one to
        // spare.
        for (auto* q : allParameters (processor))
            atDefault += std::abs (q->getValue() - q->getDefaultValue()) < 1e-6f ? 1 : 0;
        EXPECT_GE (atDefault, 1765) << c.what;

        EXPECT_TRUE (processor.store.state.getChildWithName ("settings").isValid()) << c.what;
        // An entry with an unknown identifier must be dropped from the tree, not just ignored, or
        // it would be saved again with the next state.
        EXPECT_FALSE (processor.store.state.getChildWithProperty ("id", "NO_SUCH_1:_Gain").isValid()) << c.what;
    }
}

TEST (ParameterStateRestore, GarbageInEveryValueStaysInRange)
{
    // These mix text that isn't a number with finite extremes and odd but valid forms such as
    // "+5". The value 1e39 fits a double but not a float. The test asks for values in range, not
    // for a particular result.
    const char* garbage[] = { "nan", "-inf", "1e39", "-1e39", "0x10", "", " ", "--1", "1e", ".", "\xc3\xa9",
                              "99999999999999999999999", "-0", "1.0.0", "true", "+5" };

    BareProcessor source;
    auto state = source.store.copyState();
    int i = 0;
    // A ValueTree is a handle to shared data, so setting a property on the loop's copy changes the
    // tree itself. The 16 texts are dealt out in turn over the PARAM children.
    for (auto child : state)
        if (child.hasType ("PARAM"))
            child.setProperty ("value", juce::String::fromUTF8 (garbage[i++ % std::size (garbage)]), nullptr);

    BareProcessor processor;
    moveEveryParameter (processor);
    ParameterState::restore (processor.store, *state.createXml());
    expectEveryValueInRange (processor, "garbage");

    // Values held as numbers in memory are checked the same way.
    auto numeric = source.store.copyState();
    // Even entries get 1e30 and odd ones NaN, stored as doubles, so no text parsing stands between
    // them and the range check.
    i = 0;
    for (auto child : numeric)
        if (child.hasType ("PARAM"))
            child.setProperty ("value", (i++ % 2) ? std::numeric_limits<double>::quiet_NaN() : 1e30, nullptr);

    ParameterState::restore (processor.store, numeric);
    expectEveryValueInRange (processor, "numeric");
}

TEST (ParameterStateRestore, UnreadableBlobChangesNothing)
{
    BareProcessor processor;
    moveEveryParameter (processor);
    // The whole state as text is compared, so a changed property or child would be noticed as well
    // as a changed parameter.
    const auto before = processor.store.copyState().createXml()->toString();

    const char junk[] = "not a state at all";
    // The size counts the terminating zero too, 19 bytes in all.
    processor.setStateInformation (junk, static_cast<int> (sizeof (junk)));

    EXPECT_EQ (processor.store.copyState().createXml()->toString(), before);
}

TEST (ParameterStateValue, OnlyFiniteNumbersCount)
{
    // The number is compared only where the value is accepted; in the rejected rows it is a
    // filler.
    struct Case { juce::var value; bool accepted; double number; };
    // Numbers may come as text or as numeric types. 1 << 40 needs more than 32 bits and must
    // arrive whole. A boolean is refused even though a var would convert it to 1, and so is a void
    // value.
    const Case cases[] = {
        { "0.5", true, 0.5 }, { " 12 ", true, 12 }, { "-3e2", true, -300 }, { "+5", true, 5 },
        { 7, true, 7 }, { 2.25, true, 2.25 }, { juce::int64 (1) << 40, true, 1099511627776.0 },
        { "abc", false, 0 }, { "", false, 0 }, { "1,5", false, 0 }, { "nan", false, 0 }, { "inf", false, 0 },
        { "5 5", false, 0 }, { std::numeric_limits<double>::infinity(), false, 0 },
        { std::numeric_limits<double>::quiet_NaN(), false, 0 }, { juce::var(), false, 0 }, { true, false, 0 },
    };

    for (const auto& c : cases)
    {
        const auto parsed = ParameterState::parseValue (c.value);
        EXPECT_EQ (parsed.has_value(), c.accepted) << c.value.toString();
        // A wrong acceptance has been reported by the line above; this condition keeps an empty
        // result from being dereferenced.
        if (parsed && c.accepted)
        {
            EXPECT_DOUBLE_EQ (*parsed, c.number) << c.value.toString();
        }
    }
}

TEST (ParameterStateRoundTrip, UnderADecimalCommaLocaleTheStateIsWrittenAndReadAsInC)
{
    BareProcessor original;
    moveEveryParameter (original);
    // The reference blob and the instance restored from it have to be made before the locale
    // object exists, or both sides would come from the same locale.
    const auto inC = saveState (original);
    BareProcessor fromC;
    fromC.setStateInformation (inC.getData(), static_cast<int> (inC.getSize()));

    rkw::test::DecimalCommaLocale german;
    if (! german.isActive())
        GTEST_SKIP() << rkw::test::DecimalCommaLocale::name << " is not installed (Tools/setup.sh generates it)";
    const auto inGerman = saveState (original);
    // Byte equality is the stronger check: a number written as "2,5" would be refused on reading
    // and fall back to its default.
    EXPECT_TRUE (inGerman == inC) << "the state differs from the one written in the C locale";
    BareProcessor fromGerman;
    fromGerman.setStateInformation (inGerman.getData(), static_cast<int> (inGerman.getSize()));

    const auto expected = allParameters (fromC);
    const auto actual = allParameters (fromGerman);
    ASSERT_EQ (actual.size(), expected.size());
    // Exact equality is possible because both instances were restored from the same bytes by the
    // same steps.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ (actual[i]->getValue(), expected[i]->getValue()) << actual[i]->paramID;
}
