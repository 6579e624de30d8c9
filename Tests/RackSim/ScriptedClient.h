#pragma once

#include "ClientAudioIntf.pb.h"
#include "Envelope.h"
#include "FramedConnection.h"
#include "SimDecoder.h"
#include "SimEncoder.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace rkw::sim::test
{
// A client of the rack protocol built from the protocol library only: it
// frames envelopes over a real loopback socket, encodes its audio and decodes
// the audio that comes back.
class ScriptedClient : private FramedConnection::Listener
{
public:
    using Clock = std::chrono::steady_clock;

    struct Received
    {
        EnvelopePtr envelope;
        Clock::time_point time;
    };

    ScriptedClient();
    ~ScriptedClient() override;

    bool connect (int port);
    void disconnect() { connection.disconnect(); }
    bool send (const ClientAudio::msg_base& envelope);
    bool sendPayload (const std::vector<std::uint8_t>& payload);
    bool send (ClientAudio::msg_base::id_e id) { return send (envelopeOf (id)); }

    static ClientAudio::msg_base envelopeOf (ClientAudio::msg_base::id_e id);

    // CONN_REQ; true when a CONN_RSP arrived within timeoutMs.
    bool requestConnection (int inputs, int outputs, int timeoutMs = 3000);
    bool granted() const;
    // SET_CODEC, and fresh encoders and decoders for the format.
    void setCodec (const SimStreamFormat& format, int outputs);
    void audioCmd (ClientAudio::msg_audio_cmd::cmd_e cmd);
    // Encodes samples for channel and sends every finished packet.
    void sendAudio (int channel, const std::vector<float>& samples);
    void configure (const std::vector<std::pair<int, int>>& rows);
    void setControl (int equipId, int index, float value);

    std::vector<Received> received() const;
    std::vector<Received> received (int id) const;
    bool waitFor (const std::function<bool()>& condition, int timeoutMs) const;
    bool waitForId (int id, std::size_t count, int timeoutMs) const;
    bool isLost() const;
    std::string lostReason() const;

    // The decoded audio returned for channel, in arrival order.
    std::vector<float> returned (int channel) const;
    // Arrival time of the packet that completed returned sample index.
    Clock::time_point returnedAt (int channel, std::size_t index) const;

private:
    void connectionMade() override {}
    void connectionLost() override;
    void messageReceived (std::vector<std::uint8_t>&& payload) override;

    FramedConnection connection;
    mutable std::mutex lock;
    mutable std::condition_variable wake;
    std::vector<Received> inbox;
    bool lost = false;
    std::string reason;
    SimStreamFormat format;
    std::vector<std::unique_ptr<SimEncoder>> encoders;
    std::vector<std::unique_ptr<SimDecoder>> decoders;
    std::vector<std::vector<float>> audio;
    std::vector<std::vector<std::pair<std::size_t, Clock::time_point>>> audioTimes;
};

// A sine of the given amplitude and period, sampled at the codec's integer
// grid so that FLAC carries it exactly.
std::vector<float> testSignal (std::size_t count, double amplitude, double period, std::size_t offset = 0);
}
