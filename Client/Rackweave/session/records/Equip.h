#pragma once

#include "ClientAudioIntf.pb.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rkw
{
// One reservation of a unit, as the server reports it.
struct Reservation
{
    int reservationId = 0;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    juce::String email;
};

// A unit's booking state as one status response left it: the state, the
// usage and the reservations together. Replaced whole, never changed, so a
// reader holding one sees no half-written update.
struct ScheduleView
{
    int state = 0;
    int usage = 0;
    std::vector<Reservation> reservations;
};

// How the equipment menu offers a unit.
struct EquipMenuStatus
{
    bool selectable = false;
    juce::uint32 colour = 0;
    juce::String text;
};

// One hardware unit of the connected rack server: fixed data from the
// connection response, live data from the status responses and meter
// messages. The "Session" thread writes the live fields while the message
// and audio threads read them: scalars are atomics, texts and lists sit
// behind a small lock and are handed out as copies.
class Equip : public juce::ActionBroadcaster
{
public:
    using State = ClientAudio::equip_status::state_e;
    using Usage = ClientAudio::equip_status::usage_e;

    static constexpr int noEquipment = 200;
    // Units are numbered 0 to 9999: the play-out ring carries a meter reading
    // as 10000 + id, below the level records from 20000 on. 200 marks an
    // empty side and never names a unit.
    static constexpr int maxEquipId = 9999;
    static bool isUnitId (int id) { return id >= 0 && id <= maxEquipId && id != noEquipment; }
    // A server may announce any count; more meters than this no panel has.
    static constexpr int maxIndicators = 4096;
    static constexpr int numDisplayTexts = 3;
    static constexpr const char* defaultDisplayText = "Default Display Menu    ";
    static constexpr const char* reservationsUpdatedMessage = "reservations updated";

    Equip (const ClientAudio::equip_info& info, bool needsUpdate);
    ~Equip() override;

    void updateStatus (const ClientAudio::equip_status& status);

    juce::String getInstanceName() const { return instanceName; }
    juce::String getModel() const { return model; }

    int secondsUntilOthersReservation (const juce::String& email) const;
    int secondsUntilOthersReservation (const juce::String& email, std::int64_t nowMs) const;

    void getWatchStatus (juce::String& text, juce::Colour& colour, bool mayBeFirst, float credits) const;
    EquipMenuStatus getMenuStatus (bool mayBeFirst, float credits) const;

    State getState() const { return static_cast<State> (state.load()); }
    Usage getUsage() const { return static_cast<Usage> (usage.load()); }
    void setUsage (Usage newUsage) { usage.store (newUsage); }

    juce::String getLevel() const;
    std::vector<Reservation> getReservations() const;
    // Never null; the state and usage inside belong with its reservations.
    std::shared_ptr<const ScheduleView> getScheduleView() const;
    std::vector<juce::String> getDisplayTexts() const;
    // An index outside the list changes nothing.
    void setDisplayText (int index, const juce::String& text);

    int getNumIndicators() const { return numIndicators; }
    double getIndicatorValue (int index) const;
    // An index outside the list changes nothing. Lock-free: the audio thread may call it.
    void setIndicatorValue (int index, double value);

    // The change-detection key of a reservation list: the wrapping sum of
    // id + start + end + FNV-1a(e-mail) over all reservations.
    static std::uint64_t reservationKeyOf (const std::vector<Reservation>& reservations);
    static std::uint64_t fnv1a (const char* bytes, size_t size);

    static constexpr juce::uint32 white = 0xFFFFFFFF;
    static constexpr juce::uint32 lightGrey = 0xFFD3D3D3;
    static constexpr juce::uint32 lightGreen = 0xFF90EE90;
    static constexpr juce::uint32 lightGreenFaded = 0x9990EE90;
    static constexpr juce::uint32 orange = 0xFFE56728;

    const int equipId;
    const int prodId;
    const int linkType;
    const int numChannels;
    std::atomic<int> preview { 0 };
    std::atomic<float> minutesPerCredit { 0.0f };
    std::atomic<double> priority { 0.0 };
    const double basePrice;
    const double quarterPrice;
    std::atomic<bool> firstInChain { false };
    std::atomic<bool> included { false };
    const bool newUserFree;
    std::atomic<int> timeBank { 0 };
    // Held as int: a newer server may send values this client does not know.
    std::atomic<int> state { ClientAudio::equip_status::NOT_RESERVED };
    std::atomic<int> usage { ClientAudio::equip_status::NOT_USED };
    const bool needsUpdate;
    const bool online;
    const juce::String model;
    const juce::String manufacturer;
    const juce::String category;
    const juce::String converter;
    const juce::String format;
    const juce::String instanceName;
    const juce::String longName;
    std::atomic<std::uint64_t> reservationKey { 0 };

private:
    const int numIndicators;
    std::unique_ptr<std::atomic<double>[]> indicatorValues;

    mutable std::mutex textLock;
    juce::String level;
    std::vector<juce::String> displayTexts;
    std::vector<Reservation> reservations;
    std::shared_ptr<const ScheduleView> scheduleView;
};
}
