// Speed of the audio link's parts beside the same work done by bare loops over
// libFLAC, libopus and zita-resampler, measured in the same run. Our runs and
// the bare runs alternate, several repetitions of each, so that a change in
// the machine's load reaches both sides alike; each row prints the median and
// the spread over the repetitions.
#include "ClientToServer.h"
#include "ClientToServerChan.h"
#include "ServerToClientChans.h"
#include "StreamFormat.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <juce_core/juce_core.h>
#include <opus/opus.h>
#include <zita-resampler/resampler.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using Packets = std::vector<std::vector<std::uint8_t>>;

// How long and how often each side is measured.
struct Plan
{
    int repetitions = 7;
    double minRepetitionSeconds = 0.2;   // of work per repetition and side
    double audioSeconds = 10.0;          // signal length of one run of the work
    int audioThreadBlocks = 20000;       // least blocks per repetition of the audio thread rows
};

Plan shortPlan()
{
    Plan p;
    p.repetitions = 3;
    p.minRepetitionSeconds = 0.01;
    p.audioSeconds = 1.0;
    p.audioThreadBlocks = 2000;
    return p;
}

void usage()
{
    std::printf ("usage: rackweave-bench-link [--short]\n"
                 "  --short  a few quick repetitions: checks that every row runs; its figures are rough\n");
}

// No argument leaves the plan as it came; --short replaces the whole of it. An argument not known
// here gives false, on which main prints the usage and returns 2.
bool parse (int argc, char** argv, Plan& plan)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--short") == 0)
            plan = shortPlan();
        else
            return false;
    }
    return true;
}

// Channel construction logs its rates; a benchmark builds hundreds of them.
class DiscardingLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

// Reads the first three numbers of /proc/loadavg. Where the file can't be opened or read the row
// says "unknown" and the benchmark goes on.
std::string loadAverage()
{
    std::ifstream in ("/proc/loadavg");
    double one = 0.0, five = 0.0, fifteen = 0.0;
    if (! (in >> one >> five >> fifteen))
        return "unknown";
    char text[64];
    std::snprintf (text, sizeof (text), "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// Takes its own copy, since sorting would disturb the caller's order. An even count gives the mean
// of the middle two: 4, 1, 3, 2 gives 2.5. No values give 0.
double medianOf (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const auto n = v.size();
    if (n == 0)
        return 0.0;
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Runs work back to back until at least minSeconds have passed; returns the
// time of one run.
double secondsPerRun (const std::function<void()>& work, double minSeconds)
{
    // The work runs at least once, however small minSeconds is, and the last run is always
    // finished. Work of 30 ms under a minimum of 200 ms runs 7 times, and 210 ms / 7 gives 30 ms.
    // Short work is thus averaged over many runs, which keeps the clock's own cost and resolution
    // small beside it.
    int runs = 0;
    const auto start = Clock::now();
    double elapsed = 0.0;
    do
    {
        work();
        ++runs;
        elapsed = std::chrono::duration<double> (Clock::now() - start).count();
    } while (elapsed < minSeconds);
    return elapsed / runs;
}

struct Spread
{
    double median = 0.0, lowest = 0.0, highest = 0.0;

    // Needs at least one value: min_element and max_element return end() for an empty range, and
    // the result is dereferenced. Both plans have repetitions above zero.
    static Spread of (const std::vector<double>& values)
    {
        Spread s;
        s.median = medianOf (values);
        s.lowest = *std::min_element (values.begin(), values.end());
        s.highest = *std::max_element (values.begin(), values.end());
        return s;
    }
};

struct Comparison
{
    double oursSeconds = 0.0;   // median time of one run
    double bareSeconds = 0.0;
    Spread ratio;               // ours / bare, taken within each repetition
};

// Our work and the bare work alternate, the side going first alternating too,
// so that neither side always meets a warmer cache or a quieter machine.
Comparison compare (const Plan& plan, const std::function<void()>& ours, const std::function<void()>& bare)
{
    ours();   // warm-up: first-touch pages, codec tables
    bare();
    std::vector<double> o, b, r;
    for (int rep = 0; rep < plan.repetitions; ++rep)
    {
        double tOurs = 0.0, tBare = 0.0;
        if (rep % 2 == 0)
        {
            tOurs = secondsPerRun (ours, plan.minRepetitionSeconds);
            tBare = secondsPerRun (bare, plan.minRepetitionSeconds);
        }
        else
        {
            tBare = secondsPerRun (bare, plan.minRepetitionSeconds);
            tOurs = secondsPerRun (ours, plan.minRepetitionSeconds);
        }
        o.push_back (tOurs);
        b.push_back (tBare);
        // The two times come from neighbouring moments, so a slow spell tends to cancel out here.
        // The median of these ratios isn't the ratio of the medians: ours 10, 20, 30 against bare
        // 10, 10, 40 gives ratios 1, 2, 0.75 with median 1, while the medians 20 and 10 would give
        // 2.
        r.push_back (tOurs / tBare);
    }
    return { medianOf (o), medianOf (b), Spread::of (r) };
}

// For work that has no counterpart to compare with. One untimed run warms up, then each repetition
// gives seconds of signal per second of work: 10 s handled in 0.05 s is 200. The lowest value
// belongs to the slowest repetition.
Spread timesRealTime (const Plan& plan, const std::function<void()>& work)
{
    work();
    std::vector<double> x;
    for (int rep = 0; rep < plan.repetitions; ++rep)
        x.push_back (plan.audioSeconds / secondsPerRun (work, plan.minRepetitionSeconds));
    return Spread::of (x);
}

// Two sines with amplitudes 0.3 and 0.2, so the sum stays within 0.5 and the codecs' integer
// conversion never clips. The phase is worked out from i / rate, which gives the same tones at
// every sample rate.
std::vector<float> signal (int count, double rate)
{
    std::vector<float> s (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        s[std::size_t (i)] = float (0.3 * std::sin (2 * M_PI * 440.0 * i / rate) + 0.2 * std::sin (2 * M_PI * 3100.0 * i / rate));
    return s;
}

// ---- bare library loops -------------------------------------------------
struct BareFlacEncoder
{
    FLAC__StreamEncoder* e = FLAC__stream_encoder_new();
    // Set only while encode() runs. Whatever the encoder writes at other times, such as the stream
    // header during init, finds a null pointer in write() and is dropped.
    Packets* out = nullptr;
    // Room for 65536 samples, the most that one encode() call may bring. The callers bring 4096,
    // or at most the 49152 of the resampler's output buffer.
    std::vector<FLAC__int32> ints;
    double scale;
    BareFlacEncoder (int rate, int bits) : ints (16384 * 4), scale (std::ldexp (1.0, bits - 1))
    {
        // With verify on, libFLAC also decodes what it has encoded and compares it with the input,
        // so that work is part of the time measured.
        FLAC__stream_encoder_set_verify (e, true);
        FLAC__stream_encoder_set_compression_level (e, 5);
        FLAC__stream_encoder_set_channels (e, 1);
        FLAC__stream_encoder_set_bits_per_sample (e, unsigned (bits));
        FLAC__stream_encoder_set_sample_rate (e, unsigned (rate));
        // Each block becomes one frame and so one packet. At 16 bits a call with 4096 samples
        // completes four blocks of 860, and the other 656 wait in the encoder for the next call.
        FLAC__stream_encoder_set_blocksize (e, bits == 16 ? 860 : 540);
        // Has to follow the settings, which libFLAC refuses once the encoder is initialised. The
        // address of this object goes along as client data, so it must stay in place until the
        // destructor has finished the encoder.
        FLAC__stream_encoder_init_stream (e, write, nullptr, nullptr, nullptr, this);
    }
    // finish() flushes the last, partly filled block through write(). out is null by then, so that
    // block reaches no packet list.
    ~BareFlacEncoder() { FLAC__stream_encoder_finish (e); FLAC__stream_encoder_delete (e); }
    static FLAC__StreamEncoderWriteStatus write (const FLAC__StreamEncoder*, const FLAC__byte b[], size_t n, uint32_t samples, uint32_t, void* c)
    {
        auto& self = *static_cast<BareFlacEncoder*> (c);
        // libFLAC passes 0 samples for header data and the block's length for an audio frame, so
        // only audio frames become packets.
        if (samples > 0 && self.out != nullptr)
            self.out->emplace_back (b, b + n);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
    void encode (const float* x, int n, Packets& packets)
    {
        // The upper limit is one step below 1.0, because full scale has no positive counterpart:
        // at 16 bits 1.0 would become 32768, one too many, and the clamp makes it 32767. -1.0
        // gives -32768, which fits.
        for (int i = 0; i < n; ++i)
            ints[std::size_t (i)] = FLAC__int32 (std::lrint (std::clamp (double (x[i]), -1.0, 1.0 - 1.0 / scale) * scale));
        // The frames are written from inside process(), so the list is needed for just that call.
        // A frame may begin with samples left over from the call before.
        out = &packets;
        const FLAC__int32* ch[] = { ints.data() };
        FLAC__stream_encoder_process (e, ch, unsigned (n));
        out = nullptr;
    }
};

struct BareFlacDecoder
{
    FLAC__StreamDecoder* d = FLAC__stream_decoder_new();
    // data and left are the read position in the packet being decoded. The bytes belong to the
    // caller and have to live until decode() returns.
    const std::uint8_t* data = nullptr;
    std::size_t left = 0;
    std::vector<float>* out = nullptr;
    double scale;
    explicit BareFlacDecoder (int bits) : scale (std::ldexp (1.0, -(bits - 1)))
    {
        // Packets from BareFlacEncoder hold audio frames without the stream header, which is where
        // a checksum of the whole stream would be. The decoder takes the format from the frame
        // headers instead.
        FLAC__stream_decoder_set_md5_checking (d, false);
        FLAC__stream_decoder_set_metadata_ignore_all (d);
        FLAC__stream_decoder_init_stream (d, read, nullptr, nullptr, nullptr, nullptr, write, nullptr, error, this);
    }
    ~BareFlacDecoder() { FLAC__stream_decoder_finish (d); FLAC__stream_decoder_delete (d); }
    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte b[], size_t* n, void* c)
    {
        // *n comes in as the room in b and goes out as the bytes delivered. A packet larger than
        // that room is handed over in several calls, with data and left keeping the place between
        // them.
        auto& self = *static_cast<BareFlacDecoder*> (c);
        if (self.left == 0)
        {
            *n = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }
        *n = std::min (*n, self.left);
        std::memcpy (b, self.data, *n);
        self.data += *n;
        self.left -= *n;
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }
    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* f, const FLAC__int32* const b[], void* c)
    {
        auto& self = *static_cast<BareFlacDecoder*> (c);
        // The output takes the size of this frame and is written from its start, so a second frame
        // would replace the first. Only channel 0 is read, as the streams here are mono. At 16
        // bits -32768 comes out as -1.0.
        self.out->resize (f->header.blocksize);
        for (unsigned i = 0; i < f->header.blocksize; ++i)
            (*self.out)[i] = float (b[0][i] * self.scale);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    // libFLAC won't initialise a decoder without an error callback, so there has to be one even
    // with nothing to do.
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
    void decode (const std::vector<std::uint8_t>& p, std::vector<float>& o)
    {
        data = p.data();
        left = p.size();
        out = &o;
        // If the packet gives no frame, o is left empty and doesn't keep the samples of the packet
        // before.
        o.clear();
        FLAC__stream_decoder_process_single (d);
    }
};

struct BareOpus
{
    OpusEncoder* e;
    OpusDecoder* d;
    explicit BareOpus (int bitRate)
    {
        int err = 0;
        e = opus_encoder_create (48000, 1, OPUS_APPLICATION_AUDIO, &err);
        opus_encoder_ctl (e, OPUS_SET_BITRATE (bitRate));
        // 10 is the top of the Opus complexity scale, and so its slowest setting.
        opus_encoder_ctl (e, OPUS_SET_COMPLEXITY (10));
        opus_encoder_ctl (e, OPUS_SET_SIGNAL (OPUS_SIGNAL_MUSIC));
        d = opus_decoder_create (48000, 1, &err);
    }
    ~BareOpus() { opus_encoder_destroy (e); opus_decoder_destroy (d); }
    void encode (const float* x, int n, Packets& packets)
    {
        unsigned char buf[4000];
        // Encodes whole frames of 960 samples, which is 20 ms at 48 kHz, each into a packet of its
        // own. Samples past the last whole frame are ignored, so a caller has to keep them and
        // bring them again in front of the next ones.
        for (int at = 0; at + 960 <= n; at += 960)
        {
            const int len = opus_encode_float (e, x + at, 960, buf, 4000);
            packets.emplace_back (buf, buf + len);
        }
    }
    void decode (const std::vector<std::uint8_t>& p, std::vector<float>& o)
    {
        // 5760 samples are 120 ms at 48 kHz, the longest an Opus packet can last. The vector is
        // then cut to the number decoded; an error comes back negative and leaves it empty.
        o.resize (5760);
        o.resize (std::size_t (std::max (0, opus_decode_float (d, p.data(), opus_int32 (p.size()), o.data(), 5760, 0))));
    }
};

// The resampling step of the client-to-server channel alone, as zita-resampler
// does it without us: the host's 44.1 kHz to a 48 kHz link, in the pieces and
// with the filter length the channel uses.
void bareResamplerRow (const Plan& plan)
{
    const double from = 44100.0, to = 48000.0;
    const int n = int (from * plan.audioSeconds);
    const auto x = signal (n, from);
    const int piece = 8192;
    // The output has room for a whole piece, so that process() ends by using up the input and not
    // by filling the output. 8192 samples at 44.1 kHz make about 8916 at 48 kHz.
    std::vector<float> out (std::size_t (rkw::ClientToServerChan::outputRoomFor (from, to, piece)));
    const auto s = timesRealTime (plan, [&]
    {
        // Built anew in every run, so setting up the filter is part of the figure.
        Resampler r;
        r.setup (unsigned (from), unsigned (to), 1, rkw::ClientToServerChan::halfFilterLength);
        // Takes whole pieces only: 10 s at 44.1 kHz are 441000 samples, of which 53 pieces cover
        // 434176.
        for (int at = 0; at + piece <= n; at += piece)
        {
            r.inp_count = unsigned (piece);
            r.inp_data = const_cast<float*> (x.data() + at);
            r.out_count = unsigned (out.size());
            r.out_data = out.data();
            // Runs until either the input count or the output count reaches zero, and leaves both
            // counters and pointers moved on. That is why all four are set again for each piece.
            r.process();
        }
    });
    std::printf ("%-7s %-28s %12s %12.1f %9s   %6.1f-%.1f x RT\n", "-", "resample 44.1->48 kHz alone", "-", s.median, "-",
                 s.lowest, s.highest);
}

void audioThreadCost (const Plan& plan, int blockSize)
{
    rkw::ClientToServer cts;
    cts.rebuild (nullptr, 2, 48000.0, 48000.0, 0, 24, 512001);
    rkw::ServerToClientChans back;
    back.rebuild (2, 48000.0, 48000.0, 0, 24, 512001);
    rkw::PositionLevelsTable levels;
    const auto n = static_cast<std::size_t> (blockSize);
    std::vector<float> l (n, 0.25f), r (n, -0.25f), out (n);
    const float* block[] = { l.data(), r.data() };
    // Both channels lie one after the other, left in the first n samples and right in the next n.
    std::vector<float> ringIn (n * 2), ringOut (n * 2);

    // Each block times our push and play-out, then the same copies into and
    // out of plain arrays, so both sides meet the same moment's load.
    std::vector<double> ours, bare, oursMedians, bareMedians, ratios;
    // Room for four times the least number of blocks, so that the vectors seldom have to grow
    // while blocks are being timed.
    ours.reserve (std::size_t (plan.audioThreadBlocks) * 4);
    bare.reserve (std::size_t (plan.audioThreadBlocks) * 4);
    for (int rep = 0; rep < plan.repetitions; ++rep)
    {
        ours.clear();
        bare.clear();
        double spent = 0.0;
        // Goes on until both the least number of blocks and the least time are reached. 20000
        // blocks at 2 us take only 0.04 s, so with a minimum of 0.2 s about 100000 are run.
        for (int b = 0; b < plan.audioThreadBlocks || spent < plan.minRepetitionSeconds; ++b)
        {
            // Refills the play-out side before it runs short: at 64 samples per block, fewer than
            // 256 waiting bring in 4096 more per channel. Asking channel 0 is enough, since both
            // are filled and drained alike. This happens before t0, so neither the block times nor
            // spent include it.
            if (back.getChannel (0)->entries() < blockSize * 4)
                for (int i = 0; i < 64; ++i)
                {
                    back.getChannel (0)->pushSamples (l.data(), blockSize);
                    back.getChannel (1)->pushSamples (r.data(), blockSize);
                }
            auto t0 = Clock::now();
            cts.push (block, 2, blockSize);
            back.playout (0, out.data(), blockSize, levels, nullptr);
            // Overwrites what channel 0 put into out; only the time counts here.
            back.playout (1, out.data(), blockSize, levels, nullptr);
            // t1 ends our side and begins the bare one, so no time falls between the two.
            auto t1 = Clock::now();
            std::memcpy (ringIn.data(), l.data(), n * 4);
            std::memcpy (ringIn.data() + blockSize, r.data(), n * 4);
            // Copies sample by sample through double, which holds every float exactly, so the
            // values don't change.
            for (std::size_t i = 0; i < n * 2; ++i)
                ringOut[i] = float (double (ringIn[i]));
            std::memcpy (out.data(), ringOut.data(), n * 4);
            auto t2 = Clock::now();
            ours.push_back (std::chrono::duration<double, std::micro> (t1 - t0).count());
            bare.push_back (std::chrono::duration<double, std::micro> (t2 - t1).count());
            spent += std::chrono::duration<double> (t2 - t0).count();
        }
        // One median for each repetition, so that the few blocks hit by an interruption hardly
        // move it. The printed times are medians of these medians, and the ratio is formed within
        // each repetition as in compare().
        oursMedians.push_back (medianOf (ours));
        bareMedians.push_back (medianOf (bare));
        ratios.push_back (oursMedians.back() / bareMedians.back());
    }
    const auto ratio = Spread::of (ratios);
    std::printf ("audio thread, %3d-sample block, 48 kHz stereo push + play-out: ours %.3f us, bare copies %.3f us, "
                 "ratio %.2f (%.2f-%.2f)\n",
                 blockSize, medianOf (oursMedians), medianOf (bareMedians), ratio.median, ratio.lowest, ratio.highest);
}
}

int main (int argc, char** argv)
{
    Plan plan;
    if (! parse (argc, argv, plan))
    {
        usage();
        return 2;
    }
    DiscardingLogger quiet;
    // JUCE keeps just the pointer, so quiet has to outlive its use. It is unset again before main
    // returns and quiet is destroyed.
    juce::Logger::setCurrentLogger (&quiet);

    std::printf ("rackweave-bench-link: %d repetitions, ours and bare alternating, at least %.0f ms of work per side in "
                 "each; %.0f s of signal per run; load average %s on %d logical processors\n",
                 plan.repetitions, plan.minRepetitionSeconds * 1000.0, plan.audioSeconds, loadAverage().c_str(),
                 juce::SystemStats::getNumCpus());
    std::printf ("x RT: medians of seconds of audio per second of work; ours/bare: our time over the bare time, the "
                 "median of the repetitions' ratios; spread: their lowest-highest\n\n");
    std::printf ("%-7s %-28s %12s %12s %9s   %s\n", "format", "work (one channel)", "ours x RT", "bare x RT", "ours/bare",
                 "spread");
    bareResamplerRow (plan);
    for (int setting = 1; setting <= 11; ++setting)
    {
        const auto f = rkw::StreamFormat::fromSetting (setting);
        const int rate = int (f.sampleRate);
        const int n = int (rate * plan.audioSeconds);
        const auto x = signal (n, rate);
        const bool isFlac = f.codecType == 0;
        const int chunk = 4096;

        // Turns the time of a run into multiples of real time: 10 s of signal in 0.1 s is 100. The
        // last columns go the other way, as a ratio of times, so above 1 ours is the slower side.
        const auto row = [&] (const char* what, const Comparison& c)
        {
            std::printf ("%-7d %-28s %12.1f %12.1f %9.3f   %.3f-%.3f\n", setting, what, plan.audioSeconds / c.oursSeconds,
                         plan.audioSeconds / c.bareSeconds, c.ratio.median, c.ratio.lowest, c.ratio.highest);
            // Shows each row as soon as it is measured, also when the output goes to a pipe or a
            // file and would be held back in a buffer.
            std::fflush (stdout);
        };

        // Encode.
        rkw::BaseEncoder::PacketList ourPackets;
        // Both packet lists outlive the encode comparison, because the decode comparison below
        // reads them. Every encode run clears its list first, so they end up holding the packets
        // of one run, not of all of them.
        Packets barePackets;
        const auto encode = compare (plan, [&]
        {
            // The codec is built inside the timed work, as the bare encoders are, so both sides
            // pay for their set-up in each run.
            rkw::Codec c (rate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
            ourPackets.clear();
            for (int at = 0; at + chunk <= n; at += chunk)
                c.encode (x.data() + at, chunk, ourPackets);
        }, [&]
        {
            barePackets.clear();
            if (isFlac)
            {
                BareFlacEncoder e (rate, int (f.bitDepth));
                for (int at = 0; at + chunk <= n; at += chunk)
                    e.encode (x.data() + at, chunk, barePackets);
            }
            else
            {
                BareOpus o (int (f.bitRate));
                std::vector<float> fifo;
                for (int at = 0; at + chunk <= n; at += chunk)
                {
                    fifo.insert (fifo.end(), x.data() + at, x.data() + at + chunk);
                    // 4096 isn't a multiple of 960, so the remainder waits in fifo for the next
                    // chunk. The first chunk gives 3840 samples to encode and leaves 256; the
                    // fourth meets 768 left over, encodes 4800 of 4864 and leaves 64.
                    const int whole = int (fifo.size()) / 960 * 960;
                    o.encode (fifo.data(), whole, barePackets);
                    fifo.erase (fifo.begin(), fifo.begin() + whole);
                }
            }
        });
        row (isFlac ? "encode FLAC" : "encode Opus", encode);

        // Decode.
        const auto decode = compare (plan, [&]
        {
            // Each side decodes the packets its own encoder made, so differences between the two
            // encoders' output are part of this ratio.
            rkw::Codec c (rate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
            std::vector<float> out;
            for (const auto& p : ourPackets)
                c.decode (p->data(), p->size(), out);
        }, [&]
        {
            std::vector<float> out;
            if (isFlac)
            {
                BareFlacDecoder d (int (f.bitDepth));
                for (const auto& p : barePackets)
                    d.decode (p, out);
            }
            else
            {
                BareOpus o (int (f.bitRate));
                for (const auto& p : barePackets)
                    o.decode (p, out);
            }
        });
        row (isFlac ? "decode FLAC" : "decode Opus", decode);

        // The channels: host rate (44.1 kHz; 48 kHz when the link runs at
        // 44.1) to the link and back, conversion and codec together.
        const double host = rate == 44100 ? 48000.0 : 44100.0;
        const int hostN = int (host * plan.audioSeconds);
        const auto hx = signal (hostN, host);
        const int piece = 8192;
        rkw::BaseEncoder::PacketList chanPackets;
        const auto toServer = compare (plan, [&]
        {
            rkw::ClientToServerChan chan (host, rate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
            // Cleared in each run, so one run's packets are left for the s->c comparison further
            // down.
            chanPackets.clear();
            for (int at = 0; at + piece <= hostN; at += piece)
            {
                chan.push (hx.data() + at, piece);
                chan.retrieve (chanPackets);
            }
        }, [&]
        {
            Resampler r;
            // The filter length is a plain number here and in the s->c work below, while the
            // resample row takes it from ClientToServerChan. The comparison is like for like only
            // as long as this matches what the channels use.
            r.setup (unsigned (host), unsigned (rate), 1, 48);
            // Six times the piece of 8192, so the output has room for any conversion up to a
            // factor of 6.
            std::vector<float> out (49152);
            Packets packets;
            BareFlacEncoder fe (rate, int (f.bitDepth));
            BareOpus oe (int (f.bitRate));
            std::vector<float> fifo;
            for (int at = 0; at + piece <= hostN; at += piece)
            {
                r.inp_count = unsigned (piece);
                r.inp_data = const_cast<float*> (hx.data() + at);
                r.out_count = 49152;
                r.out_data = out.data();
                r.process();
                // out_count has counted down to the room still free, so the difference is what
                // this piece produced.
                const int produced = 49152 - int (r.out_count);
                if (isFlac)
                    fe.encode (out.data(), produced, packets);
                else
                {
                    fifo.insert (fifo.end(), out.data(), out.data() + produced);
                    // Whole Opus frames only, with the rest carried over to the next piece as in
                    // the encode comparison.
                    const int whole = int (fifo.size()) / 960 * 960;
                    oe.encode (fifo.data(), whole, packets);
                    fifo.erase (fifo.begin(), fifo.begin() + whole);
                }
            }
        });
        row ("c->s chan: convert+encode", toServer);

        const auto toClient = compare (plan, [&]
        {
            rkw::ServerToClientChan chan (host, rate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
            for (const auto& p : chanPackets)
                chan.decodePacket (p->data(), p->size());
        }, [&]
        {
            Resampler r;
            r.setup (unsigned (rate), unsigned (host), 1, 48);
            BareFlacDecoder fd (int (f.bitDepth));
            BareOpus od (int (f.bitRate));
            std::vector<float> decoded, out (8192);
            // Both sides read the packets our own channel made, unlike the decode comparison
            // above, so they work on the same bytes.
            for (const auto& p : chanPackets)
            {
                if (isFlac)
                    fd.decode (*p, decoded);
                else
                    od.decode (*p, decoded);
                r.inp_count = unsigned (decoded.size());
                r.inp_data = decoded.data();
                // The same room again for every packet, each result overwriting the last. An Opus
                // frame of 960 samples at 48 kHz needs about 882 at 44.1 kHz.
                r.out_count = 8192;
                r.out_data = out.data();
                r.process();
            }
        });
        row ("s->c chan: decode+convert", toClient);
    }
    std::printf ("\n");
    // A small and a larger block, since the fixed cost of a call weighs more on the small one.
    audioThreadCost (plan, 64);
    audioThreadCost (plan, 512);
    std::printf ("load average at the end: %s\n", loadAverage().c_str());
    juce::Logger::setCurrentLogger (nullptr);
    return 0;
}
