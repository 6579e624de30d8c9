/*
 * Apart from one check of how a message is described as text, these tests run a RackSimulator and
 * scripted clients in one process, joined by a loopback socket. A client connects to the port that
 * start returns and requests a connection, after which a test may configure the rack, set the
 * codec, send ARM and GO and stream audio. Messages travel asynchronously, so a test waits for an
 * answer before it looks at the result. Checks cover both ends: what the client received, and what
 * the simulator recorded, applied or logged.
 */
#include "EnvelopeText.h"
#include "RackSimulator.h"
#include "ScriptedClient.h"
#include "SimTestScenarios.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>
#include <utility>

namespace rkw::sim::test
{
namespace
{
// The exact decibel value of a factor of 2, so that returned lossless samples can be compared with
// 2.0f * input without a tolerance.
const float twiceDb = float (20.0 * std::log10 (2.0));

TEST (RackSimulator, RecordsAMidiCommandWithEveryByteItCarries)
{
    ClientAudio::msg_base e;
    e.set_id (ClientAudio::msg_base::MIDI_CMD);
    e.mutable_midi_cmd()->set_equip_id (30);
    // The length is given because the second byte is zero: built from the literal alone, the
    // string would end after F0.
    e.mutable_midi_cmd()->set_data (std::string ("\xF0\x00\x62\x7F\xF7", 5));
    EXPECT_NE (EnvelopeText::describe (e).find ("equip 30 bytes 5 data F0 00 62 7F F7"), std::string::npos)
        << EnvelopeText::describe (e);
}

TEST (RackSimulator, GrantsWithTheScenarioUnitsAndReportsStatus)
{
    RackSimulator sim (defaultScenario());
    // Port 0 asks for a free port, and the result is the one actually in use, so parallel test
    // runs do not collide.
    const int port = sim.start (0);
    ASSERT_GT (port, 0);

    ScriptedClient client;
    ASSERT_TRUE (client.connect (port));
    // The recorded time comes from the same steady clock, so it has to fall between this reading
    // and the one after the answer.
    const auto before = Clock::now();
    ASSERT_TRUE (client.requestConnection (2, 2));
    const auto after = Clock::now();
    ASSERT_TRUE (client.granted());

    // The vector returned by received is a temporary, but the client's inbox still holds the
    // envelope, so the reference stays usable.
    const auto& rsp = client.received (msg_base::CONN_RSP)[0].envelope->conn_rsp();
    EXPECT_EQ (rsp.server_name(), "Rackweave Simulator");
    ASSERT_EQ (rsp.equips_size(), 3);
    EXPECT_EQ (rsp.equips (0).model(), "API_5500");
    EXPECT_EQ (rsp.equips (0).short_name(), "API_5500_1");
    EXPECT_EQ (rsp.equips (1).equip_id(), 2);
    EXPECT_EQ (rsp.equips (0).quarter_price(), 0.5);
    EXPECT_TRUE (rsp.info().empty());
    ASSERT_EQ (rsp.chains_size(), 1);
    ASSERT_EQ (rsp.chains (0).rows_size(), 2);
    EXPECT_EQ (rsp.chains (0).rows (1).left(), 2);

    // Nobody asked for this status: it follows a grant by itself, which is why the refusal test
    // checks that none arrives.
    ASSERT_TRUE (client.waitForId (msg_base::STATUS_RSP, 1, 2000));
    const auto& status = client.received (msg_base::STATUS_RSP)[0].envelope->status_rsp();
    EXPECT_EQ (status.credits(), 250.0f);
    ASSERT_EQ (status.statuses_size(), 3);
    // Statuses come in the order of the units, so index 1 is the unit with id 2.
    EXPECT_EQ (status.statuses (1).state(), ClientAudio::equip_status::RESERVED);
    ASSERT_EQ (status.statuses (1).reservations_size(), 1);
    EXPECT_EQ (status.statuses (1).reservations (0).reservation_id(), 501);

    // The request is recorded with the moment it arrived.
    const auto recorded = sim.recordedMessages (msg_base::CONN_REQ);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0].envelope->conn_req().email(), "test@example.com");
    EXPECT_GE (recorded[0].time, before);
    EXPECT_LE (recorded[0].time, after);
    EXPECT_EQ (recorded[0].connection, 1);
    EXPECT_TRUE (sim.isGranted());
}

TEST (RackSimulator, RefusesAsTheScenarioOrTheRequestSays)
{
    struct Case
    {
        const char* what;
        bool granted;
        const char* info;
        int inputs;
        bool armFault;
        const char* expected;
    };
    // Each row has one reason for a refusal. The last three use a scenario that would grant, which
    // shows that a bad channel count or an armed fault wins over it.
    const Case cases[] = {
        { "scenario refusal", false, "banned", 2, false, "banned" },
        { "channel count", true, "", 0, false, "invalid channel count" },
        { "too many channels", true, "", 17, false, "invalid channel count" },
        { "refuse fault", true, "", 2, true, "blocked, too many computers" },
    };
    for (const auto& c : cases)
    {
        auto scenario = defaultScenario();
        scenario.granted = c.granted;
        scenario.refusal = c.info;
        RackSimulator sim (scenario);
        const int port = sim.start (0);
        if (c.armFault)
        {
            SimFault f;
            f.action = SimFault::Action::refuse;
            f.text = "blocked, too many computers";
            // The fault is armed before the client connects, so it is in force when the request
            // arrives.
            sim.setFault (f);
        }
        ScriptedClient client;
        ASSERT_TRUE (client.connect (port));
        // True means that an answer came, which holds for a refusal as well.
        ASSERT_TRUE (client.requestConnection (c.inputs, 2)) << c.what;
        const auto& rsp = client.received (msg_base::CONN_RSP)[0].envelope->conn_rsp();
        EXPECT_FALSE (rsp.granted()) << c.what;
        EXPECT_EQ (rsp.info(), c.expected) << c.what;
        // Nothing but the answer follows a refusal: a ping answered after it
        // would come behind anything queued with the answer.
        client.send (msg_base::PING_REQ);
        ASSERT_TRUE (client.waitForId (msg_base::PING_RSP, 1, failAfterMs)) << c.what;
        EXPECT_TRUE (client.received (msg_base::STATUS_RSP).empty()) << c.what;
        EXPECT_FALSE (sim.isGranted());
    }
}

TEST (RackSimulator, EchoesSetCodecByteForByteAndAnswersPings)
{
    RackSimulator sim (defaultScenario());
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));

    // Built by hand instead of through setCodec, so that the very envelope that was sent is at
    // hand for the comparison.
    auto codec = ScriptedClient::envelopeOf (msg_base::SET_CODEC);
    codec.mutable_set_codec()->set_type (1);
    codec.mutable_set_codec()->set_depth (24);
    codec.mutable_set_codec()->set_bit_rate (128000);
    codec.mutable_set_codec()->set_sample_rate (48000);
    ASSERT_TRUE (client.send (codec));
    ASSERT_TRUE (client.send (msg_base::PING_REQ));
    ASSERT_TRUE (client.waitForId (msg_base::SET_CODEC, 1, 2000));
    ASSERT_TRUE (client.waitForId (msg_base::PING_RSP, 1, 2000));

    std::vector<std::uint8_t> sentBytes, echoBytes;
    encodeEnvelope (codec, sentBytes);
    // Both envelopes go through the same encoder, so a field that was added, dropped or changed in
    // the echo shows up as different bytes.
    encodeEnvelope (*client.received (msg_base::SET_CODEC)[0].envelope, echoBytes);
    EXPECT_EQ (echoBytes, sentBytes);
    EXPECT_EQ (sim.streamFormat().type, 1);
    EXPECT_EQ (sim.streamFormat().bitRate, 128000);
}

struct FormatCase
{
    int format;   // the client's "format" setting
    int type, depth, bitRate;
    double rate;
};

// Type 0 is compared sample by sample below, type 1 by its error energy. The type 0 rows pair two
// depths with four rates, and the type 1 rows keep 48000 and vary the bit rate.
const FormatCase allFormats[] = {
    { 1, 0, 24, 512001, 44100 }, { 2, 0, 24, 512001, 48000 }, { 3, 0, 24, 512001, 88200 },
    { 4, 0, 24, 512001, 96000 }, { 5, 0, 16, 512001, 44100 }, { 6, 0, 16, 512001, 48000 },
    { 7, 0, 16, 512001, 88200 }, { 8, 0, 16, 512001, 96000 }, { 9, 1, 24, 512000, 48000 },
    { 10, 1, 24, 256000, 48000 }, { 11, 1, 24, 128000, 48000 },
};

TEST (RackSimulator, EveryStreamFormatComesBackThroughTheGainUnitWithLevels)
{
    for (const auto& fc : allFormats)
    {
        SCOPED_TRACE ("format " + std::to_string (fc.format));
        RackSimulator sim (defaultScenario());
        sim.setPacing (RackSimulator::Pacing::immediate);
        ScriptedClient client;
        ASSERT_TRUE (client.connect (sim.start (0)));
        ASSERT_TRUE (client.requestConnection (2, 2));

        // One position with unit 1 on both sides. The control then makes that unit double the
        // signal, so all expected values below are twice the input.
        client.configure ({ { 1, 1 } });
        client.setControl (1, 0, twiceDb);
        const SimStreamFormat f { fc.type, fc.depth, fc.bitRate, fc.rate };
        client.setCodec (f, 2);
        client.audioCmd (msg_audio_cmd::ARM);

        // At a transmit rate of 48000 this is 19200 samples, with GO sent at sample 9600 and 14400
        // samples awaited.
        const auto n = std::size_t (f.transmitRate() * 0.4);
        // The channels differ in level and period, so swapped channels cannot pass.
        const auto left = testSignal (n, 0.25, 100.0), right = testSignal (n, 0.125, 37.0);
        bool goSent = false;
        for (std::size_t i = 0; i < n; i += 480)
        {
            // GO is sent halfway through the stream. The comparison below starts at sample 0, so
            // audio sent between ARM and GO has to be kept and returned, not dropped.
            if (! goSent && i >= n / 2)
            {
                client.audioCmd (msg_audio_cmd::GO);
                goSent = true;
            }
            // Shortens the last block when n is not a multiple of 480: for n = 17640 it has 360
            // samples.
            const auto end = std::min (n, i + 480);
            client.sendAudio (0, { left.begin() + std::ptrdiff_t (i), left.begin() + std::ptrdiff_t (end) });
            client.sendAudio (1, { right.begin() + std::ptrdiff_t (i), right.begin() + std::ptrdiff_t (end) });
        }
        // Both encoders hold back the end of the stream, so waiting for all n samples would run
        // into the timeout.
        const std::size_t want = n * 3 / 4;
        ASSERT_TRUE (client.waitFor ([&] { return client.returned (0).size() >= want && client.returned (1).size() >= want; }, 5000))
            << "returned " << client.returned (0).size() << " of " << want;

        const auto out0 = client.returned (0), out1 = client.returned (1);
        if (f.type == 0)
        {
            for (std::size_t i = 0; i < want; ++i)
            {
                // Exact equality is possible because doubling a float loses nothing and the peak
                // of 0.5 stays below full scale.
                ASSERT_EQ (out0[i], 2.0f * left[i]) << "sample " << i;
                ASSERT_EQ (out1[i], 2.0f * right[i]) << "sample " << i;
            }
        }
        else
        {
            // Compares the energy of the error with that of the expected signal, leaving out the
            // first 1000 samples so that the codec's start does not count. With a period of 100, a
            // shift of two samples alone would give about 0.016 and fail.
            double err = 0, power = 0;
            for (std::size_t i = 1000; i < want; ++i)
            {
                err += std::pow (double (out0[i]) - 2.0 * double (left[i]), 2.0);
                power += std::pow (2.0 * double (left[i]), 2.0);
            }
            EXPECT_LT (err / power, 0.01) << "the lossy return must line up with the input, lag 0";
        }

        ASSERT_TRUE (client.waitForId (msg_base::AUDIO_LINK_IND, 1, 2000));
        const auto& link = client.received (msg_base::AUDIO_LINK_IND)[0].envelope->audio_link_ind();
        EXPECT_EQ (link.position(), 0);
        // The peaks are 2 * 0.25 and 2 * 0.125. A period of 37 has no sample exactly on the crest;
        // the nearest reaches 0.9991 of it, or 0.2498, which is within the lossless tolerance.
        EXPECT_NEAR (link.level_left(), 0.5f, f.type == 0 ? 1e-3f : 0.05f);
        EXPECT_NEAR (link.level_right(), 0.25f, f.type == 0 ? 1e-3f : 0.05f);
        EXPECT_FALSE (link.clip_left());

        // Two messages are awaited because the output and the input of the unit are reported
        // separately.
        ASSERT_TRUE (client.waitForId (msg_base::INDICATOR, 2, 2000));
        for (const auto& r : client.received (msg_base::INDICATOR))
        {
            const auto& ind = r.envelope->indicator();
            EXPECT_EQ (ind.equip_id(), 1);
            // Index 0 meters the unit's output, index 1 its input (the louder side).
            EXPECT_NEAR (ind.value(), ind.index() == 0 ? 0.5 : 0.25, f.type == 0 ? 1e-3 : 0.05);
        }
    }
}

TEST (RackSimulator, ExtraOutputChannelsCarryTheLastInput)
{
    RackSimulator sim (defaultScenario());
    sim.setPacing (RackSimulator::Pacing::immediate);
    ScriptedClient client;
    ASSERT_TRUE (client.connect (sim.start (0)));
    // Two inputs but three outputs, and no rack configuration, so the signal is expected back
    // unchanged.
    ASSERT_TRUE (client.requestConnection (2, 3));
    const SimStreamFormat f { 0, 24, 512001, 48000 };
    client.setCodec (f, 3);
    client.audioCmd (msg_audio_cmd::ARM);
    // Here GO precedes the audio, unlike in the format test, so nothing has to be kept from before
    // it.
    client.audioCmd (msg_audio_cmd::GO);
    const auto left = testSignal (4800, 0.25, 100.0), right = testSignal (4800, 0.5, 30.0);
    client.sendAudio (0, left);
    client.sendAudio (1, right);
    // 4320 samples leave the client's encoder, 3780 the server's.
    ASSERT_TRUE (client.waitFor ([&] { return client.returned (2).size() >= 3780; }, 3000));
    // The client's encoder keeps 480 of the 4800 samples and the server's another 540, so 3780 is
    // the most that can be compared.
    const auto out1 = client.returned (1), out2 = client.returned (2);
    for (std::size_t i = 0; i < 3780; ++i)
    {
        ASSERT_EQ (out2[i], right[i]) << i;
        // Channel 1 is checked as well, since feeding the extra output must not disturb its
        // source.
        ASSERT_EQ (out1[i], right[i]) << i;
    }
}

TEST (RackSimulator, ControlsConfigurationAndAudioLinkAreApplied)
{
    RackSimulator sim (defaultScenario());
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));

    client.configure ({ { 1, 1 }, { 2, 200 } });
    client.setControl (1, 0, -3.0f);
    // One CONTROLS message carries several values for a unit. They are 0.5, 1.5 and 2.5, so index
    // 2 must read 2.5 afterwards.
    auto controls = ScriptedClient::envelopeOf (msg_base::CONTROLS);
    controls.mutable_controls()->set_equip_id (2);
    for (int i = 0; i < 3; ++i)
    {
        auto* c = controls.mutable_controls()->add_controls();
        c->set_control_index (i);
        c->set_value (float (i) + 0.5f);
    }
    client.send (controls);
    auto link = ScriptedClient::envelopeOf (msg_base::SET_AUDIO_LINK);
    link.mutable_set_audio_link()->set_position (1);
    link.mutable_set_audio_link()->set_mix (0.25f);
    link.mutable_set_audio_link()->set_gain_left (0.5f);
    link.mutable_set_audio_link()->set_gain_right (1.0f);
    link.mutable_set_audio_link()->set_bypass (true);
    client.send (link);
    // The messages before it have no answer to wait for. The ping is sent last on the same
    // connection, so its answer shows that they have been handled and the state can be read.
    client.send (msg_base::PING_REQ);
    ASSERT_TRUE (client.waitForId (msg_base::PING_RSP, 1, 2000));

    EXPECT_EQ (sim.unitControl (1, 0), -3.0f);
    EXPECT_EQ (sim.unitControl (2, 2), 2.5f);
    const auto rows = sim.rackRows();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[1].left, 2);
    EXPECT_EQ (rows[1].right, 200);
    const auto l = sim.audioLink (1);
    EXPECT_EQ (l.mix, 0.25f);
    EXPECT_EQ (l.gainLeft, 0.5f);
    EXPECT_TRUE (l.bypass);

    // Controls for a unit the rack does not have are logged, not applied.
    client.setControl (42, 0, 1.0f);
    client.send (msg_base::PING_REQ);
    // The first PING_RSP is still in the inbox, so a count of 1 would return at once and the log
    // could be read too early.
    ASSERT_TRUE (client.waitForId (msg_base::PING_RSP, 2, 2000));
    EXPECT_TRUE (sim.logContains ("SET_CONTROL for unknown unit 42"));
}

TEST (RackSimulator, ServesOneClientAtATime)
{
    RackSimulator sim (defaultScenario());
    const int port = sim.start (0);
    ScriptedClient first, second;
    ASSERT_TRUE (first.connect (port));
    // Waiting for the answer makes sure that this client holds the place before the second one
    // tries.
    ASSERT_TRUE (first.requestConnection (2, 2, failAfterMs));
    // The socket itself still opens; being turned away shows only as the connection being lost
    // afterwards.
    ASSERT_TRUE (second.connect (port));
    ASSERT_TRUE (second.waitFor ([&] { return second.isLost(); }, failAfterMs)) << "the second client is turned away";
    EXPECT_TRUE (sim.logContains ("refusing a second connection"));

    first.send (msg_base::PING_REQ);
    EXPECT_TRUE (first.waitForId (msg_base::PING_RSP, 1, failAfterMs)) << "the first client is unaffected";

    first.disconnect();
    // The simulator notices a disconnect with some delay. Without this wait the third client could
    // still meet the first and be refused.
    ASSERT_TRUE (sim.waitUntilFree (failAfterMs));
    ScriptedClient third;
    ASSERT_TRUE (third.connect (port));
    ASSERT_TRUE (third.requestConnection (2, 2, failAfterMs)) << "the client after the first one is served";
    EXPECT_TRUE (third.granted());
    EXPECT_EQ (sim.acceptedConnections(), 2) << "the turned-away client is not counted";
}

TEST (RackSimulator, AClientThatReconnectsOnceTheOldOneIsGoneIsServed)
{
    // No client reported means the next connection is accepted, however soon
    // it follows the end of the last one.
    RackSimulator sim (defaultScenario());
    const int port = sim.start (0);
    // The gap between one client's end and the next one's start is a matter of timing, so the
    // sequence is repeated with a new client in each round.
    for (int round = 1; round <= 40; ++round)
    {
        ScriptedClient client;
        ASSERT_TRUE (client.connect (port));
        // A refusal also ends the wait, so a failing round is reported by the next check at once
        // instead of after the full timeout.
        ASSERT_TRUE (sim.waitFor ([&] { return sim.acceptedConnections() == round || sim.logContains ("refusing"); },
                                  failAfterMs));
        ASSERT_FALSE (sim.logContains ("refusing")) << "turned away in round " << round;
        // No request was sent, so a client counts from the moment its connection is accepted.
        ASSERT_TRUE (sim.hasClient());
        client.disconnect();
        ASSERT_TRUE (sim.waitUntilFree (failAfterMs));
    }
}

TEST (RackSimulator, WaitForSeesMessagesAsTheyArrive)
{
    RackSimulator sim (defaultScenario());
    ScriptedClient client;
    ASSERT_TRUE (client.connect (sim.start (0)));
    // The request leaves only once the wait has tested its condition.
    std::promise<void> waiting;
    // The thread owns the future and blocks on it, so the request cannot be sent before waitFor
    // has called its condition.
    std::thread later ([&, started = waiting.get_future()] {
        started.wait();
        client.requestConnection (2, 2, failAfterMs);
    });
    bool released = false;
    EXPECT_TRUE (sim.waitFor (
        [&] {
            // exchange returns the old value, so set_value runs on the first call and no other. A
            // second call would throw, as a promise can be fulfilled just once.
            if (! std::exchange (released, true))
                waiting.set_value();
            return sim.recordedMessages (msg_base::CONN_REQ).size() >= 1;
        },
        failAfterMs));
    EXPECT_TRUE (sim.waitForSent (msg_base::CONN_RSP, 1, 3000));
    // The opposite case: no CONFIGURE is ever sent, so the wait has to give up after 50 ms and
    // return false.
    EXPECT_FALSE (sim.waitForReceived (msg_base::CONFIGURE, 1, 50));
    // The thread uses client and waiting by reference and must end before they do. The checks
    // above are EXPECTs because an early return would destroy a thread that is still joinable,
    // which terminates the program.
    later.join();
}
}
}
