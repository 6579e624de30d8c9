/*
 * These tests save a MainProcessor's state into a memory block and restore it into a second
 * processor, or feed a processor hand-made or damaged blocks. They then compare parameter values,
 * the parameter store's tree and the saved text. Values set with setValue reach a save only if the
 * save reads the parameters themselves, since the host and the store are not told of them. Small
 * helpers make the comparisons repeatable, by dropping the time of saving and by restoring into a
 * fresh processor. Two counting listeners show what a restore tells the outside.
 */
#include "DecimalCommaLocale.h"
#include "NumberText.h"
#include "SessionHarness.h"

#include <gtest/gtest.h>

using namespace rkw;
using namespace rkw::test;

namespace
{
// The cast is needed because the tests use paramID and convertFrom0to1, which a plain parameter
// does not offer. The result is null when no parameter is ranged.
juce::RangedAudioParameter* firstRanged (MainProcessor& p)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            return ranged;
    return nullptr;
}

// The saved state as text, without the time of saving.
juce::String savedText (MainProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), int (block.getSize()));
    // A block that cannot be read back as XML gives an empty string, which a caller that parses it
    // again sees as a null element.
    if (xml == nullptr)
        return {};
    if (auto* settings = xml->getChildByName ("settings"))
        settings->removeAttribute ("timestamp");
    return xml->toString();
}

// Every parameter's value after the state of source is restored into a fresh processor.
std::vector<float> restoredValues (MainProcessor& source)
{
    juce::MemoryBlock block;
    source.getStateInformation (block);
    // The target is new for each call, so what it holds comes from the block or from its defaults.
    // The values are normalised and in parameter order, so two results can be compared element by
    // element.
    MainProcessor target (testOptions());
    target.setStateInformation (block.getData(), int (block.getSize()));
    std::vector<float> values;
    for (auto* p : target.getParameters())
        values.push_back (p->getValue());
    return values;
}

// Runs 40 blocks of 512 samples, 20480 in all, then checks that the store's tree still has its
// root type and its "rack" child, whatever was restored before.
void expectUsable (MainProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
    {
        // processBlock works in place, so the buffer holds the last block's output and must be
        // cleared before the next impulse.
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        p.processBlock (buffer, midi);
    }
    EXPECT_EQ (p.getParameterState().state.getType().toString(), "Rackweave");
    EXPECT_TRUE (p.getParameterState().state.getChildWithName ("rack").isValid());
}
}

TEST (ProcessorState, ParameterValuesAndSettingsSurviveASaveAndRestore)
{
    MainProcessor source (testOptions());
    // A continuous parameter, set without telling the host: the saved state
    // must still carry the value.
    juce::RangedAudioParameter* param = nullptr;
    int index = 0;
    for (auto* p : source.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged != nullptr)
        {
            ranged->setValue (0.75f);
            // The value is read back because a stepped parameter may not keep 0.75. A default of
            // 0.7 would differ by only 0.05, too little to tell a restore from a fresh default, so
            // such a parameter is put back and the search goes on.
            if (std::abs (ranged->getValue() - ranged->getDefaultValue()) > 0.1f)
            {
                param = ranged;
                break;
            }
            ranged->setValue (ranged->getDefaultValue());
        }
        // Counts the parameters passed over, ranged or not. The break skips it, so index stays at
        // the chosen parameter and finds its counterpart in the target.
        ++index;
    }
    ASSERT_NE (param, nullptr);
    const float expected = param->getValue();
    // A ValueTree is a handle to a shared node, so appending to this copy changes the processor's
    // own tree.
    auto rack = source.getParameterState().state.getChildWithName ("rack");
    rack.appendChild (source.getSession().createRackPosition (1, 1), nullptr);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    MainProcessor target (testOptions());
    target.setStateInformation (saved.getData(), int (saved.getSize()));
    auto* restored = dynamic_cast<juce::RangedAudioParameter*> (target.getParameters()[index]);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->paramID, param->paramID);
    // The tolerance allows for the way through the parameter's own range and through text.
    EXPECT_NEAR (restored->getValue(), expected, 1e-4f);
    // The source's rack position is not expected back: a restored processor starts with an empty
    // rack.
    EXPECT_EQ (target.getParameterState().state.getChildWithName ("rack").getNumChildren(), 0);
    expectUsable (target);
}

TEST (ProcessorState, MalformedOrForeignStateLeavesThePluginUsable)
{
    MainProcessor processor (testOptions());
    const float before = firstRanged (processor)->getValue();
    // None of these has the binary header that copyXmlToBinary writes; the last is plain XML under
    // another root.
    const std::vector<std::string> states = {
        "",
        "not a state at all",
        std::string (200, '\0'),
        "<OtherPlugin><PARAM id=\"x\" value=\"1\"/></OtherPlugin>",
    };
    for (const auto& s : states)
        processor.setStateInformation (s.data(), int (s.size()));

    // This one is framed properly and has the right root name, but an old settings version, no
    // parameters and no "rack". The checks below need the values unchanged and the "rack" child
    // still there.
    juce::MemoryBlock foreign;
    juce::XmlElement other ("Rackweave");
    other.createNewChildElement ("settings")->setAttribute ("version", 1);
    juce::AudioProcessor::copyXmlToBinary (other, foreign);
    processor.setStateInformation (foreign.getData(), int (foreign.getSize()));

    EXPECT_EQ (firstRanged (processor)->getValue(), before);
    expectUsable (processor);
}

TEST (ProcessorState, StateIsSavedAndRestoredUnderADecimalCommaLocaleAsInC)
{
    MainProcessor source (testOptions());
    // Spreads the values over the range with many digits each: the first parameter gets 0.618, the
    // second 1.236 - 1 = 0.236, the third 0.854.
    int i = 0;
    for (auto* p : source.getParameters())
        p->setValue (std::fmod (0.6180339f * float (++i), 1.0f));
    auto position = source.getSession().createRackPosition (1, 1);
    position.setProperty ("gain_left", -3.25, nullptr);
    position.setProperty ("gain_right", 1500.125, nullptr);
    // Unlike the two gains, a third has no exact binary or decimal form, so the text also depends
    // on how digits are rounded.
    position.setProperty ("mix", 1.0 / 3.0, nullptr);
    source.getParameterState().state.getChildWithName ("rack").appendChild (position, nullptr);

    const auto textInC = savedText (source);
    const auto valuesInC = restoredValues (source);
    juce::String textInGerman;
    std::vector<float> valuesInGerman;
    {
        // Both the save and the restore run while this object lives. Without the locale the skip
        // returns from the whole test, so the comparisons below do not run either.
        DecimalCommaLocale german;
        if (! german.isActive())
            GTEST_SKIP() << DecimalCommaLocale::name << " is not installed (Tools/setup.sh generates it)";
        textInGerman = savedText (source);
        valuesInGerman = restoredValues (source);
    }
    // Pins the decimal point itself; the equality below alone would also hold if both texts had a
    // comma.
    EXPECT_TRUE (textInC.contains ("gain_right=\"1500.125\"")) << textInC.substring (0, 2000);
    EXPECT_EQ (textInGerman, textInC);
    EXPECT_EQ (valuesInGerman, valuesInC);
}

// A damaged project may hold bytes that are not UTF-8: the state is read
// byte for byte as Latin-1, never walked past its end.
TEST (ProcessorState, StateTextThatIsNotUtf8IsStillRead)
{
    MainProcessor processor (testOptions());
    auto* param = firstRanged (processor);
    ASSERT_NE (param, nullptr);
    // Picks a value away from the default, so a restore that did nothing would fail: a default of
    // 0 gives 1, a default of 0.5 gives 0.
    const float target = param->getDefaultValue() != 0.0f ? 0.0f : 1.0f;
    const auto value = param->convertFrom0to1 (target);
    // The byte e9 would open a three-byte UTF-8 sequence, but a space follows, and ff never occurs
    // in UTF-8. The value is written in the parameter's own range, not normalised.
    const std::string text = "<Rackweave note=\"caf\xe9 \xff\xa3\"><settings version=\"" + std::to_string (MainProcessor::versionCode)
                           + "\"/><PARAM id=\"" + param->paramID.toStdString() + "\" value=\"" + std::to_string (value) + "\"/></Rackweave>";
    juce::MemoryBlock state;
    // The frame is built by hand because writing from an XmlElement would give valid UTF-8. The
    // length counts the closing null, which is appended too.
    const std::uint32_t magic = 0x21324356, length = std::uint32_t (text.size() + 1);
    state.append (&magic, 4);
    state.append (&length, 4);
    state.append (text.c_str(), text.size() + 1);
    processor.setStateInformation (state.getData(), int (state.getSize()));

    EXPECT_NEAR (param->getValue(), target, 1e-4f);
    // Each Latin-1 byte becomes the character of the same code: e9 is c3 a9 in UTF-8, ff is c3 bf
    // and a3 is c2 a3.
    EXPECT_EQ (processor.getParameterState().state.getProperty ("note").toString(), juce::String::fromUTF8 ("caf\xc3\xa9 \xc3\xbf\xc2\xa3"));
    expectUsable (processor);
}

// The saved text is what the framework's own writing of the store's tree
// gives, with each value taken from its parameter: projects saved before and
// after read the same.
TEST (ProcessorState, TheSavedStateIsTheStoresTreeAsTheFrameworkWritesIt)
{
    MainProcessor processor (testOptions());
    int i = 0;
    for (auto* p : processor.getParameters())
        if (++i % 3 == 0)
            p->setValue (std::fmod (0.6180339f * float (i), 1.0f)); // the host is not told
    auto position = processor.getSession().createRackPosition (2, 1);
    position.setProperty ("gain_left", -3.25, nullptr);
    // The length is given explicitly, so the block holds three bytes without the literal's null.
    // Binary properties are written as base64 under a prefixed name, checked at the end.
    position.setProperty ("blob", juce::var (juce::MemoryBlock ("\x01\x02\x03", 3)), nullptr);
    processor.getParameterState().state.getChildWithName ("rack").appendChild (position, nullptr);
    processor.getParameterState().state.setProperty ("note", 0.125, nullptr);

    processor.getSession().getEditorState().getChildByName ("RackB")->createNewChildElement ("Single")->setAttribute ("id", 7);
    auto& store = processor.getParameterState();
    const auto liveBefore = store.state.createXml()->toString();
    auto savedXml = juce::parseXML (savedText (processor));
    // Saving writes nothing into the live tree, which the message thread
    // flushes the parameters into meanwhile.
    EXPECT_EQ (store.state.createXml()->toString(), liveBefore);
    ASSERT_NE (savedXml, nullptr);
    // The editor's two chains travel beside the store's tree.
    auto* chains = savedXml->getChildByName ("chains");
    ASSERT_NE (chains, nullptr);
    EXPECT_EQ (chains->getIntAttribute ("rack_sel"), 1);
    ASSERT_NE (chains->getChildByName ("RackB"), nullptr);
    EXPECT_EQ (chains->getChildByName ("RackB")->getChildElement (0)->getIntAttribute ("id"), 7);
    // This deletes the element, so chains must not be used afterwards. What remains should match
    // the store's tree alone.
    savedXml->removeChildElement (chains, true);
    const auto saved = savedXml->toString();

    // A deep copy, so the edits below leave the live tree alone. It comes after the comparison
    // with liveBefore because copyState may itself flush parameter values into the live tree.
    auto tree = store.copyState();
    // What the save stamps on the settings.
    tree.getChildWithName ("settings").setProperty ("version", MainProcessor::versionCode, nullptr);
    tree.getChildWithName ("settings").setProperty ("connected", false, nullptr);
    // The values changed with setValue were not announced to the store, so the copy may still hold
    // the old ones. Each child is a handle, so setting it changes the copy in place.
    for (auto child : tree)
        if (child.hasType ("PARAM"))
            if (auto* ranged = store.getParameter (child.getProperty ("id").toString()))
                child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
    NumberText::storeNumbersAsText (tree);
    auto framework = tree.createXml();
    // Compared as text, so the order of attributes and children counts too.
    EXPECT_EQ (saved, framework->toString());
    EXPECT_TRUE (saved.contains ("gain_left=\"-3.25\"")) << saved.substring (0, 400);
    EXPECT_TRUE (saved.contains ("base64:blob=\"")) << saved.substring (0, 400);
}

namespace
{
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int changes = 0;
};

// The callback comes when the listened-to ValueTree object is pointed at another node, not when
// properties or children change.
struct TreeRedirects : juce::ValueTree::Listener
{
    void valueTreeRedirected (juce::ValueTree&) override { ++redirects; }
    int redirects = 0;
};
}

// A restore sets the store's own tree: the host hears of each parameter that
// changes, once, and of none when nothing changes; whoever listens to the
// tree keeps listening to the restored one.
TEST (ProcessorState, ARestoreTellsTheHostOfEachChangedParameterOnceInTheSameTree)
{
    MainProcessor source (testOptions());
    // The steps of 37 reach index 39 * 37 = 1443, so the processor needs at least 1444 parameters.
    // The indices are distinct, which makes the expected number of notifications exactly this.
    constexpr int moved = 40;
    for (int i = 0; i < moved; ++i)
    {
        auto* p = source.getParameters()[i * 37];
        // Moves each value by at least about 0.4: a default of 0.5 goes to 0.1, a default of 0 to
        // 0.9.
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
    }
    source.getParameterState().state.setProperty ("note", "from the source", nullptr);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    MainProcessor target (testOptions());
    // Present only in the target, so both must be gone after the restore: it replaces the content
    // and does not merge.
    target.getParameterState().state.setProperty ("stale", 1, nullptr);
    target.getParameterState().state.appendChild (juce::ValueTree ("stale"), nullptr);
    HostNotifications host;
    target.addListener (&host);
    TreeRedirects listener;
    // This handle is taken before the restore. Had the store been given another tree, it would
    // still show the old content and the checks on "note" and "stale" would fail.
    auto tree = target.getParameterState().state;
    tree.addListener (&listener);

    target.setStateInformation (saved.getData(), int (saved.getSize()));
    EXPECT_EQ (host.changes, moved);
    target.setStateInformation (saved.getData(), int (saved.getSize()));
    // The second restore finds every value already in place, so the count stays at 40.
    EXPECT_EQ (host.changes, moved);

    EXPECT_EQ (listener.redirects, 0);
    EXPECT_EQ (tree.getProperty ("note").toString(), "from the source");
    EXPECT_FALSE (tree.hasProperty ("stale"));
    EXPECT_FALSE (tree.getChildWithName ("stale").isValid());
    EXPECT_TRUE (tree.getChildWithName ("settings").isValid());
    for (int i = 0; i < source.getParameters().size(); ++i)
        ASSERT_EQ (target.getParameters()[i]->getValue(), source.getParameters()[i]->getValue()) << i;

    // The store writes the restored values into its tree as for any change.
    const auto flushed = target.getParameterState().copyState();
    // Parameter 0 is among those moved (i = 0), so its tree value must have left the default. The
    // tree holds it in the parameter's own range.
    auto* first = dynamic_cast<juce::RangedAudioParameter*> (target.getParameters()[0]);
    EXPECT_FLOAT_EQ (float (flushed.getChildWithProperty ("id", first->paramID).getProperty ("value")),
                     first->convertFrom0to1 (first->getValue()));
    // The listener is destroyed before target, which keeps a plain pointer to it, so it must be
    // removed first.
    target.removeListener (&host);
    tree.removeListener (&listener);
}
