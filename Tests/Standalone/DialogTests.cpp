/*
 * Checks the audio device selector and the audio settings dialog against made-up devices.
 * FakeDevices fills a device manager from a table; a test opens a device by name, builds a
 * selector on the manager and compares the boxes and lists of its settings panel. Choices are made
 * through the same controls a user has and are then read back from the manager's setup. Changes
 * that arrive by message, such as rebuilt rows or a triggered click, need messages pumped before
 * they can be checked.
 */
#include "CountingProcessor.h"
#include "DeviceSelectorComponent.h"
#include "DummyAudioDeviceType.h"
#include "HolderSettingsComponent.h"
#include "MessagePump.h"
#include "RackweaveApp.h"

#include <gtest/gtest.h>

namespace
{
DummyAudioDevice::Description device (const juce::String& name, juce::Array<double> rates, int outputs)
{
    DummyAudioDevice::Description d;
    d.name = name;
    d.sampleRates = rates;
    d.bufferSizes = { 256, 512 };
    // Names count from 1, so two outputs are "Out 1" and "Out 2". Inputs stay empty unless the
    // caller adds them.
    for (int i = 1; i <= outputs; ++i)
        d.outputNames.add ("Out " + juce::String (i));
    return d;
}

// A device manager whose only type is a table of devices of our own.
struct FakeDevices : juce::AudioDeviceManager
{
    explicit FakeDevices (std::vector<DummyAudioDevice::Description> devices, int types = 1, bool separateInputs = false)
    {
        // Types added before the manager is first used keep it from creating the platform's own.
        // With two types, "Fake" and "Other" hold the same devices.
        for (int t = 0; t < types; ++t)
            addAudioDeviceType (std::make_unique<DummyAudioDeviceType> (t == 0 ? "Fake" : "Other", devices, separateInputs));
        setCurrentAudioDeviceType ("Fake", true);
    }

    // Changes the output device and its default channels and keeps the rest of the setup. A failed
    // assertion leaves this method, not the test that called it.
    void open (const juce::String& name)
    {
        auto setup = getAudioDeviceSetup();
        setup.outputDeviceName = name;
        setup.useDefaultOutputChannels = true;
        // JUCE returns an error text here, so an empty string means the device opened.
        ASSERT_EQ (setAudioDeviceSetup (setup, true), "");
    }
};

// Devices on both sides of the 44100 Hz limit: "Low" is under it, "Wide" has rates on both sides,
// "Silent" has no rates, and "Almost" misses by 0.4 Hz although it would round to 44100. "Five"
// has an odd number of outputs.
std::vector<DummyAudioDevice::Description> table()
{
    return { device ("Low", { 32000.0 }, 2), device ("Wide", { 22050.0, 44100.0, 48000.0 }, 4),
             device ("Silent", {}, 2), device ("Almost", { 44099.6 }, 2), device ("Five", { 48000.0 }, 5) };
}

juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i) + "#" + juce::String (box.getItemId (i)));
    return items;
}

void savePicture (juce::Component& c, const juce::String& name)
{
    juce::Image shot (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        juce::Graphics g (shot);
        c.paintEntireComponent (g, true);
    }
    const auto folder = juce::File (RKW_TEST_PICTURES);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    // A FileOutputStream writes at the end of an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (shot, out);
}

// Components that overlap one another, as "a / b".
juce::StringArray overlaps (juce::Component& parent)
{
    juce::Array<juce::Component*> shown;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            // A hidden component is skipped together with everything inside it.
            if (! child->isVisible())
                continue;
            // Boxes and buttons are taken whole and other components are searched. A box's inner
            // label is therefore not reported as overlapping its own box.
            if (dynamic_cast<juce::ComboBox*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr)
                shown.add (child);
            else
                collect (*child);
        }
    };
    collect (parent);
    juce::StringArray found;
    // Starting at i + 1 looks at each pair once and does not compare a component with itself.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (parent.getLocalArea (shown[i], shown[i]->getLocalBounds())
                    .intersects (parent.getLocalArea (shown[j], shown[j]->getLocalBounds())))
                found.add (shown[i]->getName() + juce::String (i) + " / " + shown[j]->getName() + juce::String (j));
    return found;
}
}

TEST (DeviceSelector, ATypeWithSeparateInputsOffersTheInputDevice)
{
    auto withInputs = [] (const juce::String& name) {
        auto d = device (name, { 44100.0, 48000.0 }, 2);
        d.inputNames = { "In 1", "In 2" };
        return d;
    };
    // "Speakers" has no inputs and sits between the other two, which shows that it takes up
    // neither a row nor an id in the input list.
    FakeDevices manager ({ withInputs ("Card"), device ("Speakers", { 48000.0 }, 2), withInputs ("Headset") }, 1, true);
    manager.open ("Card");
    DeviceSelectorComponent selector (manager, 2, true);
    selector.setSize (500, 550);
    auto* panel = selector.getSettingsPanel();
    ASSERT_NE (panel->getInputDeviceBox(), nullptr);
    EXPECT_EQ (panel->getOutputDeviceLabel()->getText(), "Output:");
    // Devices without inputs are no input device; "none" ends the list.
    EXPECT_EQ (itemsOf (*panel->getInputDeviceBox()), (juce::StringArray { "Card#1", "Headset#2", "<< none >>#-1" }));

    // Synchronous notification makes the panel apply the choice before the next line reads the
    // setup.
    panel->getInputDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "Headset");
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "Card") << "the output stays";
    panel->getInputDeviceBox()->setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "");
    EXPECT_TRUE (overlaps (selector).isEmpty()) << overlaps (selector).joinIntoString (", ");

    // Not asked for, or a type whose devices are inputs and outputs at once: no row.
    DeviceSelectorComponent outputsOnly (manager, 2);
    EXPECT_EQ (outputsOnly.getSettingsPanel()->getInputDeviceBox(), nullptr);
    FakeDevices joint (table());
    joint.open ("Wide");
    DeviceSelectorComponent jointSelector (joint, 2, true);
    EXPECT_EQ (jointSelector.getSettingsPanel()->getInputDeviceBox(), nullptr);
}

TEST (AudioSettingsDialog, TheMuteToggleLetsTheInputThroughAndIsStoredAtOnce)
{
    // Set before the first holder is created, and removed at the end so that later tests do not
    // inherit it.
    setenv ("RACKWEAVE_DUMMY_AUDIO", "1", 1);
    rkw::test::CountingProcessor::resetCounters();
    juce::PropertySet settings;
    {
        // The inner scope destroys this holder before the settings are read again, so the check
        // after it also covers what closing writes.
        RackweavePluginHolder holder (&settings, {}, RackweaveApp::channelConfigurations());
        // With empty settings the input starts muted, so the first click is the one that lets it
        // through.
        ASSERT_TRUE (holder.isInputMuted());
        RackweavePluginHolder::SettingsComponent content (holder, holder.deviceManager, 2);
        content.setSize (500, 550);
        content.setToRecommendedSize();

        auto& mute = content.getMuteButton();
        ASSERT_TRUE (mute.isVisible());
        EXPECT_EQ (mute.getButtonText(), "Mute audio input");
        EXPECT_TRUE (mute.getToggleState()) << "it shows the holder's flag";
        // The toggle sits above the selector's first row, inside the dialog.
        EXPECT_TRUE (content.getLocalBounds().contains (mute.getBounds()));
        EXPECT_LE (mute.getBottom(), content.getDeviceSelector().getY() + 15);
        EXPECT_TRUE (overlaps (content).isEmpty()) << overlaps (content).joinIntoString (", ");
        savePicture (content, "audio-settings-muted");

        // triggerClick() posts the click, so nothing has changed yet when it returns.
        mute.triggerClick();
        ASSERT_TRUE (rkw::test::pumpUntil ([&] { return ! holder.isInputMuted(); }, 3000)) << "the click did not unmute";
        EXPECT_EQ (settings.getValue ("shouldMuteInput"), "0") << "stored before the program ends";
        EXPECT_FALSE (mute.getToggleState());
        savePicture (content, "audio-settings-unmuted");

        mute.triggerClick();
        ASSERT_TRUE (rkw::test::pumpUntil ([&] { return holder.isInputMuted(); }, 3000));
        EXPECT_EQ (settings.getValue ("shouldMuteInput"), "1");
        // Ends unmuted, which differs from the starting default. A restart that ignored the stored
        // value would be noticed.
        mute.triggerClick();
        ASSERT_TRUE (rkw::test::pumpUntil ([&] { return ! holder.isInputMuted(); }, 3000));
    }
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "0");
    // A second holder on the same settings plays the part of the next program start.
    RackweavePluginHolder again (&settings, {}, RackweaveApp::channelConfigurations());
    EXPECT_TRUE (rkw::test::pumpUntil ([&] { return ! again.isInputMuted(); }, 3000)) << "a restart keeps it unmuted";
    unsetenv ("RACKWEAVE_DUMMY_AUDIO");
}

TEST (DeviceSelector, OnlyDevicesAndRatesFromTheLinksLowestRateAreOffered)
{
    FakeDevices manager (table());
    manager.open ("Wide");
    DeviceSelectorComponent selector (manager, 2);
    selector.setSize (500, 550);
    auto* panel = selector.getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (selector.getDeviceTypeBox(), nullptr) << "one device type: no type row";

    // Ids keep the index in the full list; the no-device item closes it.
    EXPECT_EQ (itemsOf (*panel->getOutputDeviceBox()), (juce::StringArray { "Wide#2", "Five#5", "<< none >>#-1" }));
    // "Wide" is at index 1 of the table and "Five" at index 4, which gives the ids 2 and 5.
    EXPECT_EQ (panel->getOutputDeviceBox()->getSelectedId(), 2);
    EXPECT_EQ (panel->getOutputDeviceLabel()->getText(), "Device:");
    ASSERT_NE (panel->getSampleRateBox(), nullptr);
    // The 22050 Hz rate of "Wide" is under the limit and is left out, while the device itself
    // stays.
    EXPECT_EQ (itemsOf (*panel->getSampleRateBox()), (juce::StringArray { "44100 Hz#44100", "48000 Hz#48000" }));
    // The times below depend on this rate: 256 / 44100 is 5.8 ms, and 512 / 44100 is 11.6 ms.
    ASSERT_EQ (manager.getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (panel->getBufferSizeBox()->getText(), "256 samples (5.8 ms)");
    EXPECT_EQ (itemsOf (*panel->getBufferSizeBox()),
               (juce::StringArray { "256 samples (5.8 ms)#256", "512 samples (11.6 ms)#512" }));
}

TEST (DeviceSelector, AnOpenDeviceLeftOutOfTheListShowsNoTextButStaysTestable)
{
    FakeDevices manager (table());
    manager.open ("Low");
    DeviceSelectorComponent selector (manager, 2);
    auto* panel = selector.getSettingsPanel();
    // "Low" runs at 32000 Hz and is not in the list, so the box has no item to select although the
    // device is open.
    EXPECT_EQ (panel->getOutputDeviceBox()->getText(), "");
    EXPECT_TRUE (panel->getTestButton()->isEnabled());
    EXPECT_EQ (panel->getSampleRateBox()->getText(), "32000 Hz");
    // The rate box shows the current rate as text while offering no item, because the device's one
    // rate is under the limit.
    EXPECT_EQ (panel->getSampleRateBox()->getNumItems(), 0);
}

TEST (DeviceSelector, OutputPairsToggleWithinTheOutputLimit)
{
    FakeDevices manager (table());
    manager.open ("Wide");
    DeviceSelectorComponent selector (manager, 2);
    auto* list = selector.getSettingsPanel()->getOutputChannelList();
    ASSERT_NE (list, nullptr) << "four outputs give a channel list";
    EXPECT_EQ (list->getRowNames(), (juce::StringArray { "Out 1 + 2", "Out 3 + 4" }));
    ASSERT_TRUE (list->isRowActive (0));

    // The selector allows two outputs, which is one pair. Switching on row 1 therefore turns off
    // channels 0 and 1 and turns on 2 and 3.
    list->flipEnablement (1);
    const auto moved = manager.getAudioDeviceSetup().outputChannels;
    EXPECT_FALSE (moved[0] || moved[1]);
    EXPECT_TRUE (moved[2] && moved[3]) << "a maximum of one pair moves the output";

    // The same row again: it is now the one active pair, so the flip must change nothing.
    list->flipEnablement (1);
    EXPECT_TRUE (manager.getAudioDeviceSetup().outputChannels[2]) << "the last pair cannot be switched off";
}

TEST (DeviceSelector, ChannelNamesPairAtTheirCommonWordsAndAnOddLastStandsAlone)
{
    EXPECT_EQ (ChannelSelectorListBox::getNameForChannelPair ("Speaker 1", "Speaker 2"), "Speaker 1 + 2");
    // Both names begin with "input 1", but the cut falls at the word, so the second part is "12"
    // and not "2".
    EXPECT_EQ (ChannelSelectorListBox::getNameForChannelPair ("input 11", "input 12"), "input 11 + 12");
    EXPECT_EQ (ChannelSelectorListBox::getNameForChannelPair ("Left", "Right"), "Left + Right");

    FakeDevices manager (table());
    manager.open ("Five");
    DeviceSelectorComponent selector (manager, 2);
    // Five outputs make two full pairs, and the fifth gets a row under its own name.
    EXPECT_EQ (selector.getSettingsPanel()->getOutputChannelList()->getRowNames(),
               (juce::StringArray { "Out 1 + 2", "Out 3 + 4", "Out 5" }));
}

TEST (DeviceSelector, ChoosingNoDeviceClosesItAndLeavesOnlyTheOutputRow)
{
    FakeDevices manager (table(), 2);
    manager.open ("Wide");
    DeviceSelectorComponent selector (manager, 2);
    selector.setSize (500, 550);
    ASSERT_NE (selector.getDeviceTypeBox(), nullptr) << "two device types give a type row";
    auto* panel = selector.getSettingsPanel();
    // Taken while a device is open, for the comparison after its rows are gone.
    const int withDevice = selector.getHeight();

    panel->getOutputDeviceBox()->setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
    // The device closes at once, but the panel is rebuilt by a later message.
    rkw::test::pumpUntil ([&] { return selector.getSettingsPanel()->getSampleRateBox() == nullptr; }, 2000);
    // The rebuild may have replaced the panel, so the old pointer must not be used after the pump.
    panel = selector.getSettingsPanel();
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    EXPECT_EQ (panel->getBufferSizeBox(), nullptr);
    EXPECT_EQ (panel->getOutputChannelList(), nullptr);
    EXPECT_EQ (panel->getOutputDeviceBox()->getSelectedId(), -1);
    EXPECT_LT (selector.getHeight(), withDevice) << "the selector shrinks with its rows";

    juce::Image shot (juce::Image::ARGB, 500, withDevice + 20, true);
    // Opened again so that the picture shows the selector with its full set of rows.
    manager.open ("Wide");
    rkw::test::pumpUntil ([&] { return selector.getSettingsPanel()->getSampleRateBox() != nullptr; }, 2000);
    {
        juce::Graphics g (shot);
        g.fillAll (juce::Colours::darkgrey);
        selector.paintEntireComponent (g, true);
    }
    const auto folder = juce::File (RKW_TEST_PICTURES);
    folder.createDirectory();
    auto file = folder.getChildFile ("device-selector.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (shot, out);
}
