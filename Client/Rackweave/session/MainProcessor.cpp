#include "MainProcessor.h"

#include "BoundedXml.h"
#include "MessageThreadPause.h"
#include "NumberText.h"
#include "ParameterState.h"
#include "Utf8Text.h"

#include <algorithm>
#include <exception>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

namespace
{
const juce::Identifier stateType ("Rackweave");
const juce::Identifier settingsType ("settings");
const juce::Identifier rackType ("rack");
// The editor's two chains and which of them is active.
const char* const chainsTag = "chains";
const char* const chainNames[] = { "RackA", "RackB" };

}

juce::AudioProcessor::BusesProperties MainProcessor::stereoBuses()
{
    return juce::AudioProcessor::BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}
}

float MainProcessor::blockDurationMs (int blockSize, double sampleRate)
{
    return std::ceil ((float) (blockSize * 1000.0) / (float) sampleRate);
}

int MainProcessor::latencySamplesFor (double delayMs, double sampleRate)
{
    return int (delayMs * sampleRate / 1000.0);
}

MainProcessor::MainProcessor (rkw::SessionOptions options, EditorFactory factory)
    : juce::AudioProcessor (stereoBuses()),
      membersPause (rkw::MessageThreadPause::defaultTimeoutMs),
      parameterState (*this, nullptr),
      session (*this, parameterState, std::move (options)),
      parameterIndex (parameterState),
      editorFactory (std::move (factory))
{
    // The store's timer may already run on the message thread: the tree is
    // built whole and handed over under the store's lock.
    juce::ValueTree tree (stateType);
    tree.appendChild (juce::ValueTree (settingsType), nullptr);
    tree.appendChild (juce::ValueTree (rackType), nullptr);
    parameterState.replaceState (tree);
    parameterSaveOrder = rkw::ParameterState::orderInTree (parameterState.state, parameterIndex);
    // A save from a host's thread copies the snapshot: it holds the new tree
    // from the start.
    session.getStateSnapshot().refresh();
    // Some hosts read the latency before they prepare the plug-in: until
    // then it is the delay at the default rate.
    setLatencySamples (session.getLatencySamples());
    if (! membersPause.isHolding())
        log ("ERROR, MainProcessor, message thread busy: built beside it");
    membersPause.end();
}

MainProcessor::~MainProcessor()
{
    // What takes time (web jobs, the session's thread, the connection) ends
    // while the message thread runs on: with an editor once open, that is the
    // host's GUI thread. Only the members that touch the parameter store go
    // with it parked.
    session.shutDown();
    if (! membersPause.begin())
        log ("ERROR, ~MainProcessor, message thread busy: taken apart beside it");
}

void MainProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    log ("MainProcessor::prepareToPlay");
    session.setBlockFormat (sampleRate, maximumExpectedSamplesPerBlock,
                            blockDurationMs (maximumExpectedSamplesPerBlock, sampleRate));
    // The host reads the latency as soon as this returns, on every host:
    // the session's own report may be left to the first connected block.
    setLatencySamples (latencySamplesFor (session.getDelayMs(), sampleRate));
    session.setChannels (getTotalNumInputChannels(), getTotalNumOutputChannels());
    session.reset (true);
}

void MainProcessor::reset()
{
    log ("MainProcessor::reset");
    // Cubase calls reset at moments where rebuilding the link would drop audio.
    if (session.isCubaseHost())
        return;
    session.reset (true);
}

void MainProcessor::numChannelsChanged()
{
    log ("MainProcessor::numChannelsChanged");
    session.setChannels (getTotalNumInputChannels(), getTotalNumOutputChannels());
    session.reset (true);
}

void MainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto* bypass = getBypassParameter();
    processAudioBlock (buffer, bypass != nullptr && bypass->getValue() != 0.0f);
}

void MainProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudioBlock (buffer, true);
}

void MainProcessor::processAudioBlock (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;
    if (getTotalNumOutputChannels() <= 0)
    {
        buffer.clear();
        return;
    }
    try
    {
        session.process (buffer, bypassed);
    }
    catch (...)
    {
        // A device thread that is stopped by force unwinds through here with
        // no C++ exception object: that must go on.
        if (std::current_exception() == nullptr)
            throw;
        session.logFromAudioThread ("exception, audio thread");
        buffer.clear();
    }
}

bool MainProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet();
    const auto out = layout.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    return (in.isDisabled() && out.isDisabled())
        || (in == mono && out == mono)
        || (in == mono && out == stereo)
        || (in == stereo && out == stereo);
}

juce::AudioProcessorEditor* MainProcessor::createEditor()
{
    if (editorFactory)
        return editorFactory (*this, session);
    return new juce::GenericAudioProcessorEditor (*this);
}

// The host calls these on a thread of its choice, with no lock of the
// framework held, and often with its UI thread (our message thread while the
// editor is open) waiting for the call: neither waits for the message thread.
// A save takes the parameters' own values and the state snapshot, which the
// message thread keeps current; a restore sets the parameters at once and
// hands the tree's part to the message thread.
void MainProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    log ("getStateInformation");
    auto& snapshot = session.getStateSnapshot();
    // On the message thread the snapshot can be exact.
    if (rkw::MessageThreadPause::callerActsAsMessageThread())
        snapshot.refresh();
    const auto parts = snapshot.get();
    auto xml = rkw::ParameterState::toXml (*parts.tree, parameterIndex, parameterSaveOrder);

    // What the save adds goes into the saved text, never into the live tree.
    auto* settings = xml->getChildByName (settingsType.toString());
    if (settings == nullptr)
        settings = xml->createNewChildElement (settingsType.toString());
    settings->setAttribute ("version", versionCode);
    settings->setAttribute ("connected", session.isSocketOpen() ? "1" : "0");
    settings->setAttribute ("timestamp", juce::String (juce::Time::currentTimeMillis()));

    // The stored chains travel with the project, from the editor state.
    xml->deleteAllChildElementsWithTagName (chainsTag);
    auto* chains = new juce::XmlElement (*parts.chains);
    if (parts.activeChainIsLive)
        rkw::StateSnapshot::takeLiveValues (*chains, session);
    xml->addChildElement (chains);
    copyXmlToBinary (*xml, destination);
}

std::unique_ptr<juce::XmlElement> MainProcessor::stateXml (const void* data, int sizeInBytes)
{
    // The framework's wrapping (copyXmlToBinary): magic number, text length,
    // text. The framework's own reader takes the text for valid UTF-8, which a
    // damaged project need not hold.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto available = juce::uint32 (sizeInBytes - 8);
    const auto* text = static_cast<const char*> (data) + 8;
    const auto* end = std::find (text, text + std::min (length, available), '\0');
    return rkw::BoundedXml::parse (rkw::Utf8Text::fromBytes (text, std::size_t (end - text)));
}

void MainProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    log ("setStateInformation");
    auto xml = stateXml (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return;

    int version = 0;
    for (const auto* child : xml->getChildIterator())
        if (child->getTagName() == settingsType.toString())
        {
            version = child->getIntAttribute ("version", 0);
            break;
        }

    // Outside input: keep only known parameters with usable values. All of
    // it is read before the tree is touched, so the pause is short.
    std::optional<rkw::ParameterState::Restore> restore;
    if (version >= oldestRestorableVersion)
        restore = rkw::ParameterState::read (parameterState, parameterIndex, *xml);

    std::shared_ptr<const juce::XmlElement> savedChains;
    if (auto* chains = xml->getChildByName (chainsTag))
        savedChains = rkw::StateSnapshot::chainsOf (*chains);

    // A save from now on holds what is restored, though the tree's part may
    // reach the message thread later: the live rack emptied, the chains read.
    auto& snapshot = session.getStateSnapshot();
    {
        auto current = snapshot.get();
        rkw::StateSnapshot::Parts restored;
        auto tree = restore ? juce::XmlElement (*rkw::StateSnapshot::treeWithoutParameters (restore->rest))
                            : juce::XmlElement (*current.tree);
        tree.deleteAllChildElementsWithTagName (chainsTag);
        if (auto* rack = tree.getChildByName (rackType.toString()))
            rack->deleteAllChildElements();
        else
            tree.createNewChildElement (rackType.toString());
        restored.tree = std::make_shared<const juce::XmlElement> (std::move (tree));
        restored.chains = savedChains != nullptr ? savedChains : current.chains;
        snapshot.beginRestore (std::move (restored));
    }

    auto applyToTree = [this, rest = restore ? restore->rest : juce::ValueTree(), savedChains] {
        if (rest.isValid())
            rkw::ParameterState::applyToTree (parameterState, rest);
        // The chains live in the editor state, not in the parameter tree.
        for (auto chains = parameterState.state.getChildWithName (chainsTag); chains.isValid();
             chains = parameterState.state.getChildWithName (chainsTag))
            parameterState.state.removeChild (chains, nullptr);
        if (savedChains != nullptr)
            restoreChains (*savedChains);
        parameterState.state.getOrCreateChildWithName (rackType, nullptr).removeAllChildren (nullptr);
        session.getStateSnapshot().endRestore();
    };
    if (rkw::MessageThreadPause::callerActsAsMessageThread())
        applyToTree();
    else
        session.onMessageThread (applyToTree);
    // Setting a parameter is safe from any thread, as the host's automation is.
    if (restore)
        rkw::ParameterState::applyToParameters (parameterState, parameterIndex, *restore);
}

// chains: as StateSnapshot::chainsOf leaves them.
void MainProcessor::restoreChains (const juce::XmlElement& chains)
{
    auto& state = session.getEditorState();
    state.setAttribute ("rack_sel", chains.getIntAttribute ("rack_sel", 1));
    for (auto* name : chainNames)
    {
        auto* target = state.getChildByName (name);
        if (target == nullptr)
            target = state.createNewChildElement (name);
        target->deleteAllChildElements();
        if (auto* stored = chains.getChildByName (name))
            for (auto* child : stored->getChildIterator())
                target->addChildElement (new juce::XmlElement (*child));
    }
    // The live rack is emptied below: the active chain comes back from its
    // description once a server is connected.
    if (auto* active = state.getChildByName (chainNames[state.getIntAttribute ("rack_sel", 1) == 2 ? 1 : 0]);
        active != nullptr && active->getNumChildElements() > 0)
        state.setAttribute (rkw::Session::rackReloadAttribute, 1);
}
