#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace rkw
{
class AudioParameter;

// What a save of the plug-in's state needs of what only the message thread
// touches: the parameter store's tree without its parameters (the settings,
// the live rack) and the editor's two chains. A host saves on a thread of its
// choice, often while its UI thread (which is then our message thread) waits
// for it; so the save never waits for the message thread, it copies this.
//
// The message thread keeps it current: a change of the tree (other than a
// parameter's value, which a save reads from the parameter itself) or of the
// chains brings it up to date once the message in hand is done. A restore
// from a host's thread replaces it at once, before its tree part has reached
// the message thread, so that a save right after the restore holds what was
// restored.
class StateSnapshot : private juce::ValueTree::Listener, private juce::AsyncUpdater
{
public:
    struct Parts
    {
        // The store's tree with every property and child but the parameters.
        std::shared_ptr<const juce::XmlElement> tree;
        // "chains": "rack_sel" and copies of "RackA" and "RackB".
        std::shared_ptr<const juce::XmlElement> chains;
        // The active chain was written from the live rack's panels: its
        // controls' values are those of their parameters now.
        bool activeChainIsLive = false;
    };

    // Brings the editor state's chains up to date from the open editor;
    // true when it wrote the active chain from the live rack.
    using ChainsWriter = std::function<bool()>;

    StateSnapshot (juce::ValueTree& storeTree, juce::XmlElement& editorState, ChainsWriter writer);
    ~StateSnapshot() override;

    // Any thread.
    Parts get() const;

    // Rebuilds it now: on the message thread, or while it is parked. Kept as
    // it is while a restore's tree part is still on its way.
    void refresh();
    // Rebuilds it once the message in hand is done (message thread): for
    // changes of the chains that the tree does not see.
    void changed() { triggerAsyncUpdate(); }

    // A restore from any thread: a save sees `restored` from now on, until
    // the message thread has applied the restore (endRestore).
    void beginRestore (Parts restored);
    void endRestore();

    // The tree as saved XML, numbers as text, without its "PARAM" entries.
    static std::shared_ptr<const juce::XmlElement> treeWithoutParameters (const juce::ValueTree& tree);
    // The chains of an editor state (or of a saved "chains" element) as a
    // save writes them: "rack_sel" 1 or 2, "RackA" and "RackB" always there.
    static std::shared_ptr<const juce::XmlElement> chainsOf (const juce::XmlElement& source);
    // The active chain's controls take their parameters' values now.
    static void takeLiveValues (juce::XmlElement& chains, const AudioParameter& parameters);

private:
    void handleAsyncUpdate() override { refresh(); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { triggerAsyncUpdate(); }
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override { triggerAsyncUpdate(); }

    juce::ValueTree& storeTree;
    juce::XmlElement& editorState;
    ChainsWriter writeChains;

    mutable std::mutex lock;
    Parts parts;              // guarded by lock
    int pendingRestores = 0;  // guarded by lock

    JUCE_DECLARE_NON_COPYABLE (StateSnapshot)
};
}
