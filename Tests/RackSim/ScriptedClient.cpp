/*
 * Plays the client side of the protocol for the tests. Outgoing calls build an envelope, encode it
 * and send it as one frame; incoming frames are decoded, stamped with their arrival time and kept
 * in an inbox that is never emptied. Audio packets are also decoded into one growing buffer per
 * channel. The inbox, codecs and buffers are shared between the connection's callbacks and the
 * test, so one mutex guards them and a condition variable announces changes. setCodec has to come
 * before sendAudio, because it creates the encoders.
 */
#include "ScriptedClient.h"

#include <cmath>

namespace rkw::sim::test
{
using ClientAudio::msg_base;

ScriptedClient::ScriptedClient() : connection (*this) {}

ScriptedClient::~ScriptedClient()
{
    // The connection is declared before the lock, the inbox and the codecs, so it would be
    // destroyed after them. Disconnecting here ends the link while the callbacks still have those
    // members to work with.
    connection.disconnect();
}

bool ScriptedClient::connect (int port)
{
    return connection.connectToSocket ("127.0.0.1", port, 2000);
}

msg_base ScriptedClient::envelopeOf (msg_base::id_e id)
{
    msg_base e;
    e.set_id (id);
    return e;
}

bool ScriptedClient::send (const msg_base& envelope)
{
    std::vector<std::uint8_t> bytes;
    // A failed encode returns false and nothing is sent.
    return encodeEnvelope (envelope, bytes) && sendPayload (bytes);
}

bool ScriptedClient::sendPayload (const std::vector<std::uint8_t>& payload)
{
    return connection.sendFrame (payload.data(), payload.size());
}

bool ScriptedClient::requestConnection (int inputs, int outputs, int timeoutMs)
{
    auto e = envelopeOf (msg_base::CONN_REQ);
    auto* r = e.mutable_conn_req();
    r->set_email ("test@example.com");
    r->set_num_inputs (inputs);
    r->set_num_outputs (outputs);
    r->set_api ("Standalone");
    r->set_version (524807);
    r->set_plugin_name ("Rackweave");
    r->set_protocol_version (913);
    // Asking for the mutable sub-message is enough to mark it as present, so an empty user_info
    // goes out with the request.
    r->mutable_user_info();
    // A refusal is an answer too and returns true; granted() tells the two apart.
    return send (e) && waitForId (msg_base::CONN_RSP, 1, timeoutMs);
}

bool ScriptedClient::granted() const
{
    const auto r = received (msg_base::CONN_RSP);
    return ! r.empty() && r.back().envelope->conn_rsp().granted();
}

void ScriptedClient::setCodec (const SimStreamFormat& f, int outputs)
{
    {
        // The codecs are in place before SET_CODEC leaves, so audio that comes back at once finds
        // its decoder. The buffers start again from empty. The lock is released before sending.
        std::lock_guard<std::mutex> g (lock);
        format = f;
        encoders.clear();
        decoders.clear();
        // Sixteen encoders are made whatever the connection asked for, so sendAudio accepts
        // channels 0 to 15.
        for (int c = 0; c < 16; ++c)
            encoders.push_back (SimEncoder::create (f));
        for (int c = 0; c < outputs; ++c)
            decoders.push_back (SimDecoder::create (f));
        // These two must keep the same size as decoders: messageReceived checks the channel
        // against decoders alone and then indexes all three.
        audio.assign (std::size_t (outputs), {});
        audioTimes.assign (std::size_t (outputs), {});
    }
    auto e = envelopeOf (msg_base::SET_CODEC);
    auto* c = e.mutable_set_codec();
    c->set_type (f.type);
    c->set_depth (f.depth);
    c->set_bit_rate (f.bitRate);
    c->set_sample_rate (f.sampleRate);
    send (e);
}

void ScriptedClient::audioCmd (ClientAudio::msg_audio_cmd::cmd_e cmd)
{
    auto e = envelopeOf (msg_base::AUDIO_CMD);
    e.mutable_audio_cmd()->set_cmd (cmd);
    e.mutable_audio_cmd()->set_delay_ms (1200.0);
    send (e);
}

void ScriptedClient::sendAudio (int channel, const std::vector<float>& samples)
{
    PacketList packets;
    {
        std::lock_guard<std::mutex> g (lock);
        // The encoder keeps samples that do not fill a packet for the next call, so a short block
        // may send nothing. The lock covers the encoding because setCodec replaces the encoders.
        encoders[std::size_t (channel)]->encode (samples.data(), samples.size(), packets);
    }
    for (const auto& p : packets)
    {
        auto e = envelopeOf (msg_base::AUDIO);
        e.mutable_audio()->set_channel (channel);
        e.mutable_audio()->set_data (p.data(), p.size());
        send (e);
    }
}

void ScriptedClient::configure (const std::vector<std::pair<int, int>>& rows)
{
    auto e = envelopeOf (msg_base::CONFIGURE);
    for (const auto& [l, r] : rows)
    {
        auto* row = e.mutable_configure()->add_rows();
        row->set_left (l);
        row->set_right (r);
    }
    send (e);
}

void ScriptedClient::setControl (int equipId, int index, float value)
{
    auto e = envelopeOf (msg_base::SET_CONTROL);
    e.mutable_set_control()->set_equip_id (equipId);
    e.mutable_set_control()->set_control_index (index);
    e.mutable_set_control()->set_value (value);
    send (e);
}

void ScriptedClient::connectionLost()
{
    {
        std::lock_guard<std::mutex> g (lock);
        lost = true;
        reason = connection.lastError();
    }
    wake.notify_all();
}

void ScriptedClient::messageReceived (std::vector<std::uint8_t>&& payload)
{
    // Taken before decoding, so that the time spent on decoding does not count as delay.
    const auto now = Clock::now();
    auto e = decodeEnvelope (payload.data(), payload.size(), nullptr);
    if (e == nullptr)
        return;
    {
        std::lock_guard<std::mutex> g (lock);
        if (e->id() == msg_base::AUDIO)
        {
            // A negative channel becomes a huge value in this cast and fails the check below. Such
            // audio is not decoded, but its envelope still reaches the inbox.
            const auto c = std::size_t (e->audio().channel());
            if (c < decoders.size())
            {
                std::vector<float> samples;
                const auto& d = e->audio().data();
                decoders[c]->decode (reinterpret_cast<const std::uint8_t*> (d.data()), d.size(), samples);
                audio[c].insert (audio[c].end(), samples.begin(), samples.end());
                // Stores the running total, not the packet's length: two packets of 480 samples
                // are entered as 480 and 960.
                audioTimes[c].emplace_back (audio[c].size(), now);
            }
        }
        // The envelope is moved last, since the audio branch above still reads from it.
        inbox.push_back ({ std::move (e), now });
    }
    wake.notify_all();
}

std::vector<ScriptedClient::Received> ScriptedClient::received() const
{
    std::lock_guard<std::mutex> g (lock);
    return inbox;
}

std::vector<ScriptedClient::Received> ScriptedClient::received (int id) const
{
    std::vector<Received> out;
    std::lock_guard<std::mutex> g (lock);
    for (const auto& r : inbox)
        if (int (r.envelope->id()) == id)
            out.push_back (r);
    return out;
}

// The condition runs without the lock, because the conditions call received() or returned(), which
// take this non-recursive mutex themselves. A notification can therefore fall between the test and
// the wait, and the 10 ms limit makes sure the condition is tested again. It is tested at least
// once, even with a timeout of 0.
bool ScriptedClient::waitFor (const std::function<bool()>& condition, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        std::unique_lock<std::mutex> g (lock);
        if (Clock::now() >= deadline)
            return false;
        wake.wait_for (g, std::chrono::milliseconds (10));
    }
    return true;
}

// The count covers all messages since the client was created, so waiting for a second answer needs
// a count of 2.
bool ScriptedClient::waitForId (int id, std::size_t count, int timeoutMs) const
{
    return waitFor ([&] { return received (id).size() >= count; }, timeoutMs);
}

bool ScriptedClient::isLost() const
{
    std::lock_guard<std::mutex> g (lock);
    return lost;
}

std::string ScriptedClient::lostReason() const
{
    std::lock_guard<std::mutex> g (lock);
    return reason;
}

std::vector<float> ScriptedClient::returned (int channel) const
{
    std::lock_guard<std::mutex> g (lock);
    return std::size_t (channel) < audio.size() ? audio[std::size_t (channel)] : std::vector<float> {};
}

ScriptedClient::Clock::time_point ScriptedClient::returnedAt (int channel, std::size_t index) const
{
    std::lock_guard<std::mutex> g (lock);
    // Finds the first packet whose running total lies beyond index. With totals 480 and 960, index
    // 479 belongs to the first packet and index 480 to the second. A sample that has not arrived
    // gives the latest possible time. The channel must be below the output count given to
    // setCodec.
    for (const auto& [end, t] : audioTimes[std::size_t (channel)])
        if (index < end)
            return t;
    return Clock::time_point::max();
}

std::vector<float> testSignal (std::size_t count, double amplitude, double period, std::size_t offset)
{
    std::vector<float> s (count);
    const double twoPi = 6.283185307179586;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double v = amplitude * std::sin (twoPi * double (i + offset) / period);
        // Rounds to a multiple of 1/32768, which a float and both 16 and 24 bit samples hold
        // exactly. With amplitude 0.25 and period 100, sample 25 is the crest: 8192 / 32768.
        // Adding offset to i lets a later block continue the same wave.
        s[i] = float (std::round (v * 32768.0) / 32768.0);
    }
    return s;
}
}
