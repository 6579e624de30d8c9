/*
 * Collects parameter changes into batches for the session and moves whole sets of values in and
 * out of XML. A change reaches a Watch, which marks its index in the dirty flags; the mark that
 * opens a batch arms the timer, and timerCallback sends each marked control's value as it stands
 * then. loadState goes round that path: it drops the batch, stops listening, applies the values
 * and queues them as one message. A control's index is its position in the parameter list, shared
 * by watches, flags, messages and saved ids.
 */
#include "ControlMgr.h"

#include "ControlValue.h"
#include "LogText.h"
#include "MessageIds.h"
#include "NumberText.h"
#include "ParamEntry.h"

#include <exception>

namespace
{
// Restores what loadState suspends, however it leaves.
template <typename Fn>
struct ScopeExit
{
    Fn fn;
    ~ScopeExit() { fn(); }
};
template <typename Fn>
ScopeExit (Fn) -> ScopeExit<Fn>;
}

ControlMgr::ControlMgr (rkw::Session& s, std::shared_ptr<rkw::Equip> e)
    : session (&s),
      equip (std::move (e)),
      params (&s.instanceParams (equip != nullptr ? equip->getInstanceName() : juce::String())),
      paramsCheck (params),
      dirty (params->size())
{
    // One watch per slot, null slots included, so that watches[i] belongs to list position i.
    for (size_t i = 0; i < params->size(); ++i)
        watches.push_back (std::make_unique<Watch> (*this, (int) i));
    // Creates timer 0's callback object now, so that arming it later from the
    // audio thread allocates nothing.
    startTimer (batchTimerId, batchIntervalMs);
    stopTimer (batchTimerId);
    attach();
}

ControlMgr::~ControlMgr()
{
    stopTimer (batchTimerId);
    if (params == nullptr)
        log ("control mgr, destructor, params null");
    else if (params != paramsCheck)
        log ("control mgr, destructor, params pointer changed");
    else
        detach();
}

void ControlMgr::log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}

void ControlMgr::attach()
{
    for (size_t i = 0; i < params->size(); ++i)
        if (auto* p = (*params)[i])
            p->addListener (watches[i].get());
}

void ControlMgr::detach()
{
    for (size_t i = 0; i < params->size(); ++i)
        if (auto* p = (*params)[i])
            p->removeListener (watches[i].get());
}

void ControlMgr::Watch::parameterValueChanged (int, float)
{
    owner.markDirty (index);
}

int ControlMgr::indexOf (const juce::String& parameterID) const noexcept
{
    const auto& list = *params;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] != nullptr && list[i]->paramID == parameterID)
            return (int) i;
    return -1;
}

void ControlMgr::parameterChanged (const juce::String& parameterID, float)
{
    // An unknown ID gives -1, which the flags refuse, so no timer is armed.
    markDirty (indexOf (parameterID));
}

void ControlMgr::markDirty (int index) noexcept
{
    // The value is read again when the batch leaves, so only the latest counts;
    // the timer is armed by the first change of a batch only.
    if (dirty.mark (index))
        startTimer (batchTimerId, batchIntervalMs);
}

bool ControlMgr::hasPendingChanges() const
{
    for (size_t i = 0; i < dirty.size(); ++i)
        if (dirty.isMarked ((int) i))
            return true;
    return false;
}

void ControlMgr::discardBatch()
{
    // Stop before clear: the other way round, a mark landing in between would open a batch whose
    // timer is then stopped, and later marks would not arm it again.
    stopTimer (batchTimerId);
    dirty.clear();
}

void ControlMgr::timerCallback (int timerId)
{
    if (timerId != batchTimerId)
        return;
    // The timer repeats until stopped. It stops before the batch closes, or the stop could cancel
    // the timer that a new batch has just armed.
    stopTimer (batchTimerId);
    // Closed first: a change arriving from now on opens the next batch.
    dirty.closeBatch();

    const auto& list = *params;
    const int equipId = equip != nullptr ? equip->equipId : 0;
    try
    {
        // A control changed five times within the interval has one flag, so it is sent once, with
        // the value it holds now.
        for (size_t i = 0; i < list.size(); ++i)
            if (dirty.take ((int) i) && list[i] != nullptr)
                session->sendControl (equipId, (int) i, ControlValue::current (*list[i]));
    }
    catch (const std::exception& e)
    {
        // Never into the host's message loop; the rest of the batch is lost.
        log ("ERROR, control mgr, send: " + rkw::LogText::ofException (e));
        // Flags left set by the throw would otherwise go out with the next batch.
        for (size_t i = 0; i < list.size(); ++i)
            dirty.take ((int) i);
    }
}

void ControlMgr::applyEntries (const juce::XmlElement* element, ClientAudio::msg_controls& controls,
                               const juce::String& who) const
{
    const auto& list = *params;
    // The parameter takes the normalised value, the message the one in the control's own units:
    // 0.25 on an unskewed, stepless 0..20 range is sent as 5.
    const auto apply = [&controls] (juce::RangedAudioParameter& parameter, int index, float value) {
        parameter.setValueNotifyingHost (value);
        auto& entry = *controls.add_controls();
        entry.set_control_index (index);
        entry.set_value ((float) ControlValue::fromNormalised (parameter, value));
    };
    if (element != nullptr)
    {
        for (auto* child : element->getChildIterator())
        {
            const auto entry = ParamEntry::read (*child, (int) list.size());
            auto* parameter = entry.isUsable() ? list[(size_t) entry.index] : nullptr;
            // Null stands for an unusable entry or an empty slot in the list; the log text tells
            // the two apart.
            if (parameter == nullptr)
            {
                log (who + ", load state, entry skipped: "
                     + (entry.isUsable() ? "no parameter, id: " + juce::String (entry.index) : entry.problem));
                continue;
            }
            apply (*parameter, entry.index, entry.value);
        }
    }
    else
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (auto* parameter = list[i])
                apply (*parameter, (int) i, parameter->getValue());
    }
}

void ControlMgr::loadState (const juce::XmlElement* element)
{
    const auto& list = *params;
    if (list.empty())
        return;

    auto envelope = rkw::makeEnvelope (ClientAudio::msg_base::CONTROLS);
    auto& controls = *envelope->mutable_controls();
    controls.set_equip_id (equip != nullptr ? equip->equipId : 0);

    discardBatch();
    // setValueNotifyingHost calls the listeners, so the watches come off before values are
    // applied; otherwise each changed control would go out again in the next batch.
    detach();
    // Whatever happens below, no change made here is sent on its own, and the
    // manager listens again afterwards.
    ScopeExit restore { [this] {
        // The batch is emptied before the watches return, so a change heard after attach is kept.
        discardBatch();
        attach();
    } };

    applyEntries (element, controls, "control mgr");

    try
    {
        session->queueMessage (std::move (envelope));
    }
    catch (const std::exception& e)
    {
        log ("ERROR, control mgr, load state, send: " + rkw::LogText::ofException (e));
    }
}

void ControlMgr::saveState (juce::XmlElement& element)
{
    const auto& list = *params;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (auto* parameter = list[i])
        {
            auto* child = element.createNewChildElement ("PARAM");
            // Null slots leave gaps: parameters in slots 0 and 2 keep ids 0 and 2, so an id is
            // still a list position.
            child->setAttribute ("id", (int) i);
            child->setAttribute ("name", parameter->getName (rkw::PresetStore::maxParamNameLength));
            child->setAttribute ("value", rkw::NumberText::format ((double) parameter->getValue()));
        }
    }
}
