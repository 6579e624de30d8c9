/*
 * Runs the simulator's FLAC and Opus codecs in memory, with no server or socket involved. A
 * SimStreamFormat selects the codec, an encoder and a decoder are created from it, and a test
 * signal goes through both so that output can be compared with input by sample index. Encoders
 * hold an unfinished block between calls and append finished packets to the list, while a decoder
 * replaces the contents of its output vector, so the tests join the decoded pieces themselves.
 */
#include "OpusSimDecoder.h"
#include "ScriptedClient.h"
#include "SimDecoder.h"
#include "SimEncoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rkw::sim
{
namespace
{
TEST (SimCodec, SampleScaleHitsKnownIntegersAndInvertsExactly)
{
    struct Case
    {
        float x;
        int bits;
        std::int32_t expected;
    };
    // Full scale is 2^(bits-1): 0.5 at 16 bits gives 0.5 * 32768 = 16384. Positive full scale
    // would be 32768, one more than fits, so 1.0 and above clip to 32767, while -1.0 reaches
    // -32768 exactly.
    const Case cases[] = {
        { 0.5f, 16, 16384 },   { -0.5f, 16, -16384 },   { 1.0f, 16, 32767 },     { -1.0f, 16, -32768 },
        { 2.0f, 16, 32767 },   { -3.0f, 16, -32768 },   { 0.5f, 24, 4194304 },   { 1.0f, 24, 8388607 },
        { -1.0f, 24, -8388608 }, { 0.0f, 24, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SampleScale::toInt (c.x, c.bits), c.expected) << c.x << " at " << c.bits << " bits";

    for (std::int32_t i = -32768; i <= 32767; ++i)
        ASSERT_EQ (SampleScale::toInt (SampleScale::toFloat (i, 16), 16), i);
    // A float has 24 significant bits, so each 24-bit sample has an exact float and the round trip
    // needs no tolerance.
    for (std::int32_t i = -8388608; i <= 8388607; i += 997)
        ASSERT_EQ (SampleScale::toInt (SampleScale::toFloat (i, 24), 24), i);
}

TEST (SimCodec, FlacFramesAreWholeBlocksAndLossless)
{
    struct Case
    {
        int bits;
        int block;
    };
    for (const auto c : { Case { 16, 860 }, Case { 24, 540 } })
    {
        SimStreamFormat f;
        f.type = 0;
        f.depth = c.bits;
        f.sampleRate = 44100;
        auto enc = SimEncoder::create (f);
        auto dec = SimDecoder::create (f);
        EXPECT_EQ (enc->samplesPerPacket(), c.block);

        // At 16 bits this is 3 * 860 + 1 = 2581 samples. The extra one pushes the third block out
        // and then stays in the encoder itself.
        const auto signal = test::testSignal (std::size_t (c.block) * 3 + 1, 0.7, 97.0);
        PacketList packets;
        enc->encode (signal.data(), std::size_t (c.block), packets);
        EXPECT_TRUE (packets.empty()) << "a full block stays in the encoder until one more sample";
        enc->encode (signal.data() + c.block, signal.size() - std::size_t (c.block), packets);
        ASSERT_EQ (packets.size(), 3u);

        std::vector<float> all, one;
        for (const auto& p : packets)
        {
            ASSERT_TRUE (dec->decode (p.data(), p.size(), one));
            EXPECT_EQ (one.size(), std::size_t (c.block));
            all.insert (all.end(), one.begin(), one.end());
        }
        for (std::size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ (all[i], signal[i]) << "sample " << i << " at " << c.bits << " bits";
    }
}

TEST (SimCodec, FlacDecoderSurvivesBadPackets)
{
    SimStreamFormat f;
    auto enc = SimEncoder::create (f);
    auto dec = SimDecoder::create (f);
    // 1082 samples are two blocks of 540 and two more; without a sample after the second block its
    // packet would not come out.
    const auto signal = test::testSignal (541 * 2, 0.3, 50.0);
    PacketList packets;
    enc->encode (signal.data(), signal.size(), packets);
    ASSERT_EQ (packets.size(), 2u);

    std::vector<float> out;
    const std::vector<std::uint8_t> garbage (100, 0x5A);
    EXPECT_FALSE (dec->decode (garbage.data(), garbage.size(), out));
    EXPECT_TRUE (out.empty());
    // A frame cut in half yields nothing and must not swallow the next packet.
    EXPECT_FALSE (dec->decode (packets[0].data(), packets[0].size() / 2, out));
    ASSERT_TRUE (dec->decode (packets[1].data(), packets[1].size(), out));
    ASSERT_EQ (out.size(), 540u);
    // Sample 540 opens the second packet, so a match shows that nothing of the damaged first one
    // was left in the decoder.
    EXPECT_EQ (out[0], signal[540]);
}

TEST (SimCodec, OpusDropsItsLookAheadSoOutputLinesUpWithInput)
{
    SimStreamFormat f;
    f.type = 1;
    f.bitRate = 256000;
    auto enc = SimEncoder::create (f);
    auto dec = SimDecoder::create (f);

    const auto signal = test::testSignal (960 * 20, 0.4, 113.0);
    PacketList packets;
    enc->encode (signal.data(), 1919, packets);
    EXPECT_EQ (packets.size(), 1u) << "1919 samples make one packet and leave 959 waiting";
    // Together 19200 samples = 20 * 960. Unlike FLAC, the last packet leaves as soon as it is
    // full.
    enc->encode (signal.data() + 1919, signal.size() - 1919, packets);
    ASSERT_EQ (packets.size(), 20u);

    std::vector<float> all, one;
    for (std::size_t i = 0; i < packets.size(); ++i)
    {
        ASSERT_TRUE (dec->decode (packets[i].data(), packets[i].size(), one));
        EXPECT_EQ (one.size(), i == 0 ? std::size_t (960 - OpusSimDecoder::lookAhead) : 960u);
        all.insert (all.end(), one.begin(), one.end());
    }

    // The best-matching lag is 0 and the match is close.
    int bestLag = 99;
    double bestErr = 1e9;
    for (int lag = -20; lag <= 20; ++lag)
    {
        double err = 0;
        // i + lag stays between 1980 and 15019, inside the signal, for each lag tried; a negative
        // index would wrap to a huge size_t.
        for (std::size_t i = 2000; i < 15000; ++i)
            err += std::pow (double (all[i]) - double (signal[std::size_t (int (i) + lag)]), 2.0);
        if (err < bestErr)
        {
            bestErr = err;
            bestLag = lag;
        }
    }
    EXPECT_EQ (bestLag, 0);
    EXPECT_LT (bestErr / 13000.0, 1e-4);
}

TEST (SimCodec, RefusesFormatsItCannotServe)
{
    struct Case
    {
        int type, depth, bitRate;
        double rate;
    };
    // Each case breaks one field: an unknown type, a depth of 20 bits, a sample rate of 0, and an
    // Opus bit rate of 0.
    for (const auto c : { Case { 2, 24, 512001, 48000 }, Case { 0, 20, 512001, 48000 }, Case { 0, 24, 512001, 0 },
                          Case { 1, 24, 0, 48000 } })
    {
        SimStreamFormat f { c.type, c.depth, c.bitRate, c.rate };
        EXPECT_FALSE (f.validate().empty());
        EXPECT_THROW (SimEncoder::create (f), std::runtime_error);
        EXPECT_THROW (SimDecoder::create (f), std::runtime_error);
    }
}
}
}
