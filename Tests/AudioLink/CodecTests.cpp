/*
 * Runs samples through the FLAC and Opus codecs and back, and checks how input is cut into
 * packets, how exact the result is, and what errors and damaged packets do. A typical test makes a
 * signal, collects packets from encode in a list that grows from call to call, and decodes them in
 * the order they were made. That order matters, because an encoder holds back samples that do not
 * yet complete a packet, and the first Opus packet loses its look-ahead. Codecs are local to each
 * test, so no stream state passes from one to the next.
 */
#include "Codec.h"
#include "FlacDecoder.h"
#include "FlacEncoder.h"
#include "LogCapture.h"
#include "OpusDec.h"
#include "OpusEnc.h"
#include "SampleConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

using rkw::BaseEncoder;
using rkw::Codec;
using rkw::SampleConversion;

namespace
{
// The phase starts at zero, and the default amplitude of 0.5 keeps the signal well below full
// scale, so clipping plays no part in the results.
std::vector<float> sine (int count, double frequency, double rate, double amplitude = 0.5)
{
    std::vector<float> s (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        s[std::size_t (i)] = float (amplitude * std::sin (2.0 * M_PI * frequency * i / rate));
    return s;
}

// Decodes the packets in list order through the codec's one decoder and joins the results. Samples
// still held in the encoder are not in any packet, so the output can be shorter than the input.
std::vector<float> decodeAll (const Codec& codec, const BaseEncoder::PacketList& packets)
{
    std::vector<float> out, one;
    for (const auto& p : packets)
    {
        // Each decode replaces the contents of the buffer, so it can be reused here and must be
        // appended before the next call.
        codec.decode (p->data(), p->size(), one);
        out.insert (out.end(), one.begin(), one.end());
    }
    return out;
}

// Returns the message of the std::exception that the call throws. A call that throws nothing
// yields a text of its own, so a missing error shows up as a failed comparison.
std::string errorText (const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "(no exception)";
}
}

// Samples fed in one call against the packets that come out: libFLAC emits a
// frame only once one sample beyond the block is buffered; Opus cuts 20 ms.
TEST (Codec, PacketBoundaries)
{
    struct Case { int type; int bits; int samples; std::size_t packets; int samplesPerPacket; };
    // For FLAC the count is (samples - 1) / block size, rounded down: 1080 samples at 24 bits give
    // 1079 / 540 = 1 packet, and 1081 give 2. For Opus it is samples / 960, rounded down, so 1919
    // give 1 and 1920 give 2.
    const Case cases[] = {
        { 0, 16, 860, 0, 860 }, { 0, 16, 861, 1, 860 }, { 0, 16, 1721, 2, 860 },
        { 0, 24, 540, 0, 540 }, { 0, 24, 1080, 1, 540 }, { 0, 24, 1081, 2, 540 },
        { 1, 24, 959, 0, 960 }, { 1, 24, 960, 1, 960 }, { 1, 24, 1919, 1, 960 }, { 1, 24, 1920, 2, 960 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + ", bits " + std::to_string (c.bits) + ", samples " + std::to_string (c.samples));
        Codec codec (48000.0, c.type, c.bits, c.type == 0 ? 512001 : 256000);
        const auto input = sine (c.samples, 440.0, 48000.0);
        BaseEncoder::PacketList packets;
        codec.encode (input.data(), c.samples, packets);
        ASSERT_EQ (packets.size(), c.packets);

        // Every FLAC packet is exactly one frame of the block size.
        if (c.type == 0)
        {
            // Opus is left out of this check because its first packet decodes to fewer than 960
            // samples.
            std::vector<float> one;
            for (const auto& p : packets)
            {
                codec.decode (p->data(), p->size(), one);
                EXPECT_EQ (int (one.size()), c.samplesPerPacket);
            }
        }
    }
}

TEST (Codec, SamplesSplitAcrossCallsCompleteLaterFrames)
{
    for (const int bits : { 16, 24 })
    {
        Codec codec (44100.0, 0, bits, 512001);
        const int block = rkw::FlacEncoder::blockSizeFor (bits);
        // Five blocks and one sample: 4301 samples at 16 bits, 2701 at 24. In steps of 100 the
        // last call carries just one sample, the one that releases the fifth frame.
        const auto input = sine (block * 5 + 1, 997.0, 44100.0);
        BaseEncoder::PacketList packets;
        for (std::size_t i = 0; i < input.size(); i += 100)
            codec.encode (input.data() + i, int (std::min<std::size_t> (100, input.size() - i)), packets);
        EXPECT_EQ (packets.size(), 5u) << bits;
    }

    // The same carry-over for Opus: 1919 samples make one packet and leave 959 pending, and a
    // single further sample completes the second. The list holds two packets then because encode
    // appends to it.
    rkw::OpusEnc opus (48000, 24, 128000);
    BaseEncoder::PacketList packets;
    const auto input = sine (1919, 440.0, 48000.0);
    opus.encode (input.data(), 1919, packets);
    EXPECT_EQ (packets.size(), 1u);
    EXPECT_EQ (opus.pendingSamples(), 959);
    opus.encode (input.data(), 1, packets);
    EXPECT_EQ (packets.size(), 2u);
    EXPECT_EQ (opus.pendingSamples(), 0);
}

TEST (Codec, FirstOpusPacketLosesTheLookAhead)
{
    Codec codec (48000.0, 1, 24, 512000);
    const auto input = sine (960 * 3, 440.0, 48000.0);
    BaseEncoder::PacketList packets;
    codec.encode (input.data(), int (input.size()), packets);
    ASSERT_EQ (packets.size(), 3u);

    std::vector<float> out;
    // The look-ahead is 312 samples at 48 kHz, so the first packet gives 960 - 312 = 648. It is
    // dropped once per stream, not once per packet.
    const std::size_t expected[] = { 648, 960, 960 };
    for (std::size_t i = 0; i < packets.size(); ++i)
    {
        codec.decode (packets[i]->data(), packets[i]->size(), out);
        EXPECT_EQ (out.size(), expected[i]) << "packet " << i;
    }
}

// Lossless means exact: values on the depth's grid come back bit for bit,
// across many frames and both sample types.
TEST (Codec, FlacIsExactOnTheIntegerGrid)
{
    for (const int bits : { 16, 24 })
    {
        // Full scale is 2^(bits - 1), 32768 or 8388608. Values are rounded to whole steps of it; a
        // float has 24 significant bits, so even the 24-bit steps are held exactly and equality
        // can be demanded below.
        const double scale = std::ldexp (1.0, bits - 1);
        const int count = 20000;
        std::vector<float> input (count);
        juce::Random random (bits);
        for (auto& x : input)
            x = float (std::round ((random.nextDouble() * 2.0 - 1.0) * (scale - 1)) / scale);
        // The random values stop at one step short of full scale on either side, so the most
        // negative value is set by hand, along with the largest positive one.
        input[10] = -1.0f;
        input[11] = float ((scale - 1) / scale);

        Codec codec (96000.0, 0, bits, 512001);
        BaseEncoder::PacketList packets;
        codec.encode (input.data(), count, packets);
        const auto output = decodeAll (codec, packets);
        // Only whole blocks come out: 23 x 860 = 19780 samples at 16 bits and 37 x 540 = 19980 at
        // 24. The rest stays in the encoder.
        ASSERT_EQ (output.size(), std::size_t (count / rkw::FlacEncoder::blockSizeFor (bits) * rkw::FlacEncoder::blockSizeFor (bits)));
        for (std::size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], input[i]) << "bits " << bits << " sample " << i;

        // The double variants give the same stream.
        Codec twin (96000.0, 0, bits, 512001);
        // A second codec is needed, since the first one's encoder is already part-way through its
        // stream and its next frames would not match byte for byte.
        std::vector<double> wide (input.begin(), input.end());
        BaseEncoder::PacketList widePackets;
        twin.getEncoder().encode (wide.data(), count, widePackets);
        ASSERT_EQ (widePackets.size(), packets.size());
        for (std::size_t i = 0; i < packets.size(); ++i)
            EXPECT_EQ (*widePackets[i], *packets[i]);
        std::vector<double> decodedWide;
        twin.getDecoder().decode (widePackets[0]->data(), widePackets[0]->size(), decodedWide);
        ASSERT_FALSE (decodedWide.empty());
        // Sample 10 is the -1.0 set by hand above, and it lies within the first frame at both
        // depths.
        EXPECT_EQ (decodedWide[10], -1.0);
    }
}

TEST (SampleConversion, ExtremesRoundingAndNonFiniteValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double x; std::int32_t at16; std::int32_t at24; };
    // The value is scaled by 2^(bits - 1), rounded with halves away from zero, then limited to the
    // integer range. 65533 / 65536 at 16 bits is 32766.5 and becomes 32767; 1.0 would be 32768 and
    // is limited to 32767. Non-finite input gives 0.
    const Case cases[] = {
        { 1.0, 32767, 8388607 },
        { -1.0, -32768, -8388608 },
        { 0.5, 16384, 4194304 },
        { -0.5, -16384, -4194304 },
        { 0.0, 0, 0 },
        { 2.0, 32767, 8388607 },
        { -7.5, -32768, -8388608 },
        { 65533.0 / 65536.0, 32767, 8388224 },
        { 65531.0 / 65536.0, 32766, 8387968 },
        { 16777213.0 / 16777216.0, 32767, 8388607 },
        { 16777211.0 / 16777216.0, 32767, 8388606 },
        { 1.0 / 65536.0, 1, 128 },          // half a step rounds away from zero
        { -1.0 / 65536.0, -1, -128 },
        { 0.9 / 65536.0, 0, 115 },
        { nan, 0, 0 },
        { inf, 0, 0 },
        { -inf, 0, 0 },
    };
    const auto& d16 = *SampleConversion::depthFor (16);
    const auto& d24 = *SampleConversion::depthFor (24);
    for (const auto& c : cases)
    {
        EXPECT_EQ (SampleConversion::toInteger (c.x, d16), c.at16) << c.x;
        EXPECT_EQ (SampleConversion::toInteger (c.x, d24), c.at24) << c.x;
    }
    // An unsupported depth gives a null pointer, so a caller must check the result before
    // dereferencing it unless the depth is known to be 16 or 24.
    EXPECT_EQ (SampleConversion::depthFor (20), nullptr);

    struct Back { std::int32_t s; int bits; double x; };
    // Bits above the depth are ignored and the top remaining bit is the sign: 0x7F800000 at 24
    // bits keeps 0x800000, which is -8388608 and so -1.0. Dividing by a power of two is exact,
    // which allows the plain equality check.
    const Back back[] = {
        { 32767, 16, 0.999969482421875 },
        { -32768, 16, -1.0 },
        { 0x0000FFFF, 16, -1.0 / 32768 },      // only the low 16 bits count, signed
        { -8388608, 24, -1.0 },
        { 8388607, 24, 8388607.0 / 8388608.0 },
        { 0x00FFFFFF, 24, -1.0 / 8388608 },
        { 0x7F800000, 24, -8388608.0 / 8388608 },
    };
    for (const auto& b : back)
        EXPECT_EQ (SampleConversion::toReal (b.s, *SampleConversion::depthFor (b.bits)), b.x) << b.s;
}

// A NaN or infinity inside a block reaches the wire as silence, its
// neighbours untouched.
TEST (Codec, NonFiniteSamplesEncodeAsZero)
{
    for (const int bits : { 16, 24 })
    {
        Codec codec (48000.0, 0, bits, 512001);
        // 0.25 lies on the grid of both depths, so the neighbours must come back exactly. 1200
        // samples are enough for one 16-bit frame or two 24-bit ones, and the altered samples fall
        // in the first.
        std::vector<float> input (1200, 0.25f);
        input[3] = std::numeric_limits<float>::quiet_NaN();
        input[4] = std::numeric_limits<float>::infinity();
        input[5] = -std::numeric_limits<float>::infinity();
        BaseEncoder::PacketList packets;
        codec.encode (input.data(), int (input.size()), packets);
        const auto output = decodeAll (codec, packets);
        ASSERT_GE (output.size(), 6u);
        EXPECT_EQ (output[2], 0.25f);
        EXPECT_EQ (output[3], 0.0f);
        EXPECT_EQ (output[4], 0.0f);
        EXPECT_EQ (output[5], 0.0f);
        EXPECT_EQ (output[6], 0.25f);
    }
}

// The link's channels go one way, and each builds only the half it uses:
// a packet of an encoding-only codec decodes through a decoding-only one,
// for both types, and the half that was not built says so.
TEST (Codec, OneWayHalvesMeetAndTheMissingHalfSaysSo)
{
    for (const int type : { 0, 1 })
    {
        SCOPED_TRACE (type);
        const int bitRate = type == 0 ? 512001 : 128000;
        const Codec sending (48000.0, type, 24, bitRate, Codec::Use::encoding);
        const Codec receiving (48000.0, type, 24, bitRate, Codec::Use::decoding);
        std::vector<float> tone (type == 0 ? 4096 : 960);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = float (0.25 * std::sin (0.05 * double (i)));
        BaseEncoder::PacketList packets;
        // Stops at the first round that yields a packet. The first is enough for both types: 4096
        // samples exceed a 540-sample FLAC block, and 960 fill one Opus packet.
        for (int round = 0; round < 4 && packets.empty(); ++round)
            sending.encode (tone.data(), int (tone.size()), packets);
        ASSERT_FALSE (packets.empty());
        std::vector<float> decoded;
        receiving.decode (packets.front()->data(), packets.front()->size(), decoded);
        EXPECT_FALSE (decoded.empty());

        std::vector<float> out;
        // The direction is checked with a valid packet and valid samples, so the only reason left
        // for the exception is the half that was not built.
        EXPECT_EQ (errorText ([&] { sending.decode (packets.front()->data(), packets.front()->size(), out); }),
                   "codec built for encoding only");
        EXPECT_EQ (errorText ([&] { receiving.encode (tone.data(), int (tone.size()), packets); }),
                   "codec built for decoding only");
    }
}

TEST (Codec, ErrorsCarryTheirTexts)
{
    rkw::test::LogCapture log;
    // One sample more than a single encode call accepts, in both sample types, because the float
    // and double overloads each do their own check and their texts differ by a trailing space.
    std::vector<float> many (rkw::FlacEncoder::maxSamples + 1);
    std::vector<double> manyWide (many.size());
    Codec flac (48000.0, 0, 24, 512001);
    BaseEncoder::PacketList packets;

    struct Case { std::function<void()> call; std::string text; };
    const Case cases[] = {
        { [&] { flac.encode (many.data(), int (many.size()), packets); }, "FLAC encoder received too many samples " },
        { [&] { flac.getEncoder().encode (manyWide.data(), int (manyWide.size()), packets); }, "FLAC encoder received too many samples" },
        { [] { Codec (48000.0, 2, 24, 512001); }, "unknown codec" },
        { [] { Codec (48000.0, -1, 24, 512001); }, "unknown codec" },
        { [] { rkw::FlacEncoder (48000.0, 20); }, "FLAC encoder invalid bit depth" },
        { [] { rkw::FlacDecoder (8); }, "FLAC decoder invalid bit depth" },
        { [] { rkw::FlacEncoder (0.0, 16); }, "FLAC encoder init failed" },
        { [] { rkw::OpusEnc (44100, 24, 128000); }, "OPUS encoder init failed, sample rate: 44100, error: invalid argument" },
    };
    // The table only stores the calls; they run here, in order, while the log capture is already
    // in place.
    for (const auto& c : cases)
        EXPECT_EQ (errorText (c.call), c.text);

    // A refused call must add no packets; this also lets the count below start from zero.
    EXPECT_TRUE (packets.empty());
    EXPECT_TRUE (log.contains (" ERROR exception - Invalid Number of encode #1 samples is 288001"));
    EXPECT_TRUE (log.contains (" ERROR exception - Invalid Number of encode #2 samples is 288001"));

    // The largest call still goes through.
    flac.encode (many.data(), rkw::FlacEncoder::maxSamples, packets);
    // 288000 samples give 287999 / 540 = 533 packets, and the remaining 180 samples stay in the
    // encoder.
    EXPECT_EQ (packets.size(), std::size_t ((rkw::FlacEncoder::maxSamples - 1) / 540));
}

// One damaged packet costs that packet only: the following frames decode.
TEST (Codec, BadPacketsYieldNothingAndLaterPacketsDecode)
{
    for (const int type : { 0, 1 })
    {
        SCOPED_TRACE (type);
        Codec codec (48000.0, type, 24, 256000);
        const auto input = sine (960 * 6, 440.0, 48000.0);
        BaseEncoder::PacketList packets;
        codec.encode (input.data(), int (input.size()), packets);
        ASSERT_GE (packets.size(), 4u);

        std::vector<float> out;
        // Decoding the first packet up front uses up the Opus look-ahead, so a later packet is
        // expected to give its full 960 samples.
        codec.decode (packets[0]->data(), packets[0]->size(), out);
        EXPECT_FALSE (out.empty());

        const std::vector<std::uint8_t> garbage (300, 0x5A);
        const std::vector<std::uint8_t> truncated (packets[1]->begin(), packets[1]->begin() + std::ptrdiff_t (packets[1]->size() / 2));
        const std::vector<std::uint8_t> empty;
        for (const auto* bad : { &garbage, &truncated, &empty })
        {
            codec.decode (bad->data(), bad->size(), out);
            // Only FLAC must return nothing here: its frames carry checksums, while an Opus
            // decoder can turn arbitrary bytes into sound.
            if (type == 0)
            {
                EXPECT_TRUE (out.empty());
            }
            // The same good packet follows each bad one, so a decoder left stuck by any of the
            // three would show at once. Only the length is compared, since Opus output also
            // depends on what was decoded before.
            codec.decode (packets[2]->data(), packets[2]->size(), out);
            EXPECT_EQ (out.size(), type == 0 ? 540u : 960u);
        }
        // The buffer still holds the last good packet's samples, so this also shows that an empty
        // packet clears it.
        codec.decode (nullptr, 0, out);
        EXPECT_TRUE (out.empty());
    }
}

// Opus is lossy, but after dropping its look-ahead it lines up with the input.
TEST (Codec, OpusFollowsTheInputWithoutLag)
{
    for (const int rate : { 512000, 256000, 128000 })
    {
        Codec codec (48000.0, 1, 24, rate);
        const auto input = sine (48000, 1000.0, 48000.0);
        BaseEncoder::PacketList packets;
        codec.encode (input.data(), int (input.size()), packets);
        const auto output = decodeAll (codec, packets);
        // One second makes 50 packets, and the look-ahead is dropped once: 48000 - 312 = 47688
        // samples.
        ASSERT_EQ (output.size(), 50u * 960 - 312);

        double bestCorrelation = -1.0;
        int bestLag = 1000;
        // A 1000 Hz tone repeats every 48 samples at 48 kHz. Lags up to 20 either way stay within
        // half a period, so a single lag can match best; a wider range would find the next cycle
        // as well.
        for (int lag = -20; lag <= 20; ++lag)
        {
            double xy = 0, xx = 0, yy = 0;
            // Leaving out 2000 samples at each end skips the codec's start-up and keeps the index
            // plus or minus 20 inside the output.
            for (std::size_t i = 2000; i + 2000 < output.size(); ++i)
            {
                // The sum is formed in a signed type because the lag can be negative. A positive
                // best lag would mean that the output runs late.
                const double x = input[i], y = output[std::size_t (std::ptrdiff_t (i) + lag)];
                xy += x * y, xx += x * x, yy += y * y;
            }
            // Dividing by both energies makes the result independent of level, with 1.0 for
            // identical shapes, so one threshold serves all three bit rates.
            const double c = xy / std::sqrt (xx * yy);
            if (c > bestCorrelation)
                bestCorrelation = c, bestLag = lag;
        }
        EXPECT_EQ (bestLag, 0) << rate;
        EXPECT_GT (bestCorrelation, 0.99) << rate;
    }
}
