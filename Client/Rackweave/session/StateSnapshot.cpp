/*
 * Keeps a ready-made copy of the store's tree and the editor's chains that a save can fetch under
 * a short lock. Tree changes other than those of parameters trigger an async update, which ends in
 * refresh() and swaps in newly built XML. A restore puts its own parts in place with
 * beginRestore() and must be paired with endRestore(), since refresh() publishes nothing while the
 * count of pending restores is above zero. The static helpers build the XML and fill in live
 * parameter values.
 */
#include "StateSnapshot.h"

#include "AudioParameter.h"
#include "NumberText.h"
#include "PresetStore.h"

namespace rkw
{
namespace
{
const juce::Identifier paramType ("PARAM");
const char* const chainNames[] = { "RackA", "RackB" };

bool isParameter (const juce::ValueTree& tree)
{
    return tree.hasType (paramType);
}

int activeChainIndex (const juce::XmlElement& chains)
{
    // Only 2 selects the second chain; a missing attribute, 0 or 7 falls back to index 0, the same
    // rule chainsOf() applies.
    return chains.getIntAttribute ("rack_sel", 1) == 2 ? 1 : 0;
}
}

StateSnapshot::StateSnapshot (juce::ValueTree& tree, juce::XmlElement& state, ChainsWriter writer)
    : storeTree (tree), editorState (state), writeChains (std::move (writer))
{
    storeTree.addListener (this);
}

StateSnapshot::~StateSnapshot()
{
    // Unhooking comes first, so that no tree change can queue another update after the pending one
    // is cancelled.
    storeTree.removeListener (this);
    cancelPendingUpdate();
}

StateSnapshot::Parts StateSnapshot::get() const
{
    // The lock covers only the copying of two shared pointers and a flag; the caller's XML stays
    // alive even if a refresh replaces parts meanwhile.
    std::lock_guard<std::mutex> guard (lock);
    return parts;
}

void StateSnapshot::refresh()
{
    Parts fresh;
    // The writer runs before chainsOf() because it may update editorState, which is copied there.
    // All the building happens outside the lock, so get() does not wait for it.
    fresh.activeChainIsLive = writeChains != nullptr && writeChains();
    fresh.tree = treeWithoutParameters (storeTree);
    fresh.chains = chainsOf (editorState);

    std::lock_guard<std::mutex> guard (lock);
    // The restore that is on its way replaces what the tree holds now.
    if (pendingRestores == 0)
        parts = std::move (fresh);
}

void StateSnapshot::beginRestore (Parts restored)
{
    std::lock_guard<std::mutex> guard (lock);
    ++pendingRestores;
    parts = std::move (restored);
}

void StateSnapshot::endRestore()
{
    {
        // The inner scope frees the mutex before refresh() locks it again, as std::mutex is not
        // recursive. With two restores under way the count drops from 2 to 1 and refresh() leaves
        // parts alone; the second call reaches 0 and publishes the tree.
        std::lock_guard<std::mutex> guard (lock);
        if (pendingRestores > 0)
            --pendingRestores;
    }
    refresh();
}

void StateSnapshot::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // The store's flush writes every moved parameter into the tree: a save
    // takes those values from the parameters themselves.
    if (! isParameter (tree))
        triggerAsyncUpdate();
}

void StateSnapshot::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (! isParameter (child))
        triggerAsyncUpdate();
}

void StateSnapshot::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (! isParameter (child))
        triggerAsyncUpdate();
}

std::shared_ptr<const juce::XmlElement> StateSnapshot::treeWithoutParameters (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return std::make_shared<const juce::XmlElement> ("Rackweave");
    juce::ValueTree copy (tree.getType());
    copy.copyPropertiesFrom (tree, nullptr);
    // A ValueTree node has one parent at most, so children are deep-copied; the number conversion
    // below then changes the copy and not the store.
    for (const auto& child : tree)
        if (! isParameter (child))
            copy.appendChild (child.createCopy(), nullptr);
    NumberText::storeNumbersAsText (copy);
    return std::shared_ptr<const juce::XmlElement> (copy.createXml());
}

std::shared_ptr<const juce::XmlElement> StateSnapshot::chainsOf (const juce::XmlElement& source)
{
    auto chains = std::make_shared<juce::XmlElement> ("chains");
    chains->setAttribute ("rack_sel", source.getIntAttribute ("rack_sel", 1) == 2 ? 2 : 1);
    for (auto* name : chainNames)
    {
        auto* target = chains->createNewChildElement (name);
        if (auto* stored = source.getChildByName (name))
            for (auto* child : stored->getChildIterator())
                target->addChildElement (new juce::XmlElement (*child));
    }
    return chains;
}

void StateSnapshot::takeLiveValues (juce::XmlElement& chains, const AudioParameter& parameters)
{
    auto* active = chains.getChildByName (chainNames[activeChainIndex (chains)]);
    if (active == nullptr)
        return;
    // A unit of the chain is a "Single", alone or one of a "Dual"'s pair; its
    // controls are "PARAM" entries by their position in the unit's list.
    std::function<void (juce::XmlElement&)> visit = [&] (juce::XmlElement& element) {
        for (auto* child : element.getChildIterator())
        {
            if (! child->hasTagName ("Single"))
            {
                visit (*child);
                continue;
            }
            const auto& list = parameters.instanceParams (child->getStringAttribute ("name"));
            for (auto* entry : child->getChildWithTagNameIterator ("PARAM"))
            {
                const int id = entry->getIntAttribute ("id", -1);
                // The id is an index into the unit's list: with 5 parameters, 5 or a missing id
                // (read as -1) is skipped and the entry keeps its stored value.
                if (id < 0 || id >= (int) list.size() || list[(size_t) id] == nullptr)
                    continue;
                auto* parameter = list[(size_t) id];
                // The name must agree too, so a value is not taken from a different parameter that
                // now sits at that index.
                if (entry->getStringAttribute ("name") != parameter->getName (PresetStore::maxParamNameLength))
                    continue;
                entry->setAttribute ("value", NumberText::format ((double) parameter->getValue()));
            }
        }
    };
    visit (*active);
}
}
