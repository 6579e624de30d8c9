// Speed of the audio link's parts beside the same work done by bare loops over
// libFLAC, libopus and zita-resampler, measured in the same run.
#include "ClientToServer.h"
#include "ClientToServerChan.h"
#include "ServerToClientChans.h"
#include "StreamFormat.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <opus/opus.h>
#include <zita-resampler/resampler.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using Packets = std::vector<std::vector<std::uint8_t>>;

double seconds (const std::function<void()>& work, int repeats = 3)
{
    double best = 1e30;
    for (int r = 0; r < repeats; ++r)
    {
        const auto start = Clock::now();
        work();
        best = std::min (best, std::chrono::duration<double> (Clock::now() - start).count());
    }
    return best;
}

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
    Packets* out = nullptr;
    std::vector<FLAC__int32> ints;
    double scale;
    BareFlacEncoder (int rate, int bits) : ints (16384 * 4), scale (std::ldexp (1.0, bits - 1))
    {
        FLAC__stream_encoder_set_verify (e, true);
        FLAC__stream_encoder_set_compression_level (e, 5);
        FLAC__stream_encoder_set_channels (e, 1);
        FLAC__stream_encoder_set_bits_per_sample (e, unsigned (bits));
        FLAC__stream_encoder_set_sample_rate (e, unsigned (rate));
        FLAC__stream_encoder_set_blocksize (e, bits == 16 ? 860 : 540);
        FLAC__stream_encoder_init_stream (e, write, nullptr, nullptr, nullptr, this);
    }
    ~BareFlacEncoder() { FLAC__stream_encoder_finish (e); FLAC__stream_encoder_delete (e); }
    static FLAC__StreamEncoderWriteStatus write (const FLAC__StreamEncoder*, const FLAC__byte b[], size_t n, uint32_t samples, uint32_t, void* c)
    {
        auto& self = *static_cast<BareFlacEncoder*> (c);
        if (samples > 0 && self.out != nullptr)
            self.out->emplace_back (b, b + n);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
    void encode (const float* x, int n, Packets& packets)
    {
        for (int i = 0; i < n; ++i)
            ints[std::size_t (i)] = FLAC__int32 (std::lrint (std::clamp (double (x[i]), -1.0, 1.0 - 1.0 / scale) * scale));
        out = &packets;
        const FLAC__int32* ch[] = { ints.data() };
        FLAC__stream_encoder_process (e, ch, unsigned (n));
        out = nullptr;
    }
};

struct BareFlacDecoder
{
    FLAC__StreamDecoder* d = FLAC__stream_decoder_new();
    const std::uint8_t* data = nullptr;
    std::size_t left = 0;
    std::vector<float>* out = nullptr;
    double scale;
    explicit BareFlacDecoder (int bits) : scale (std::ldexp (1.0, -(bits - 1)))
    {
        FLAC__stream_decoder_set_md5_checking (d, false);
        FLAC__stream_decoder_set_metadata_ignore_all (d);
        FLAC__stream_decoder_init_stream (d, read, nullptr, nullptr, nullptr, nullptr, write, nullptr, error, this);
    }
    ~BareFlacDecoder() { FLAC__stream_decoder_finish (d); FLAC__stream_decoder_delete (d); }
    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte b[], size_t* n, void* c)
    {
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
        self.out->resize (f->header.blocksize);
        for (unsigned i = 0; i < f->header.blocksize; ++i)
            (*self.out)[i] = float (b[0][i] * self.scale);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
    void decode (const std::vector<std::uint8_t>& p, std::vector<float>& o)
    {
        data = p.data();
        left = p.size();
        out = &o;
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
        opus_encoder_ctl (e, OPUS_SET_COMPLEXITY (10));
        opus_encoder_ctl (e, OPUS_SET_SIGNAL (OPUS_SIGNAL_MUSIC));
        d = opus_decoder_create (48000, 1, &err);
    }
    ~BareOpus() { opus_encoder_destroy (e); opus_decoder_destroy (d); }
    void encode (const float* x, int n, Packets& packets)
    {
        unsigned char buf[4000];
        for (int at = 0; at + 960 <= n; at += 960)
        {
            const int len = opus_encode_float (e, x + at, 960, buf, 4000);
            packets.emplace_back (buf, buf + len);
        }
    }
    void decode (const std::vector<std::uint8_t>& p, std::vector<float>& o)
    {
        o.resize (5760);
        o.resize (std::size_t (std::max (0, opus_decode_float (d, p.data(), opus_int32 (p.size()), o.data(), 5760, 0))));
    }
};

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

void audioThreadCost (int blockSize)
{
    const int blocks = 20000;
    rkw::ClientToServer cts;
    cts.rebuild (nullptr, 2, 48000.0, 48000.0, 0, 24, 512001);
    rkw::ServerToClientChans back;
    back.rebuild (2, 48000.0, 48000.0, 0, 24, 512001);
    rkw::PositionLevelsTable levels;
    const auto n = static_cast<std::size_t> (blockSize);
    std::vector<float> l (n, 0.25f), r (n, -0.25f), out (n);
    const float* block[] = { l.data(), r.data() };
    std::vector<double> ours, bare;

    // Bare: the same copies into and out of plain arrays.
    std::vector<float> ringIn (std::size_t (blockSize) * 2), ringOut (std::size_t (blockSize) * 2);
    for (int b = 0; b < blocks; ++b)
    {
        if (back.getChannel (0)->entries() < blockSize * 4)
            for (int i = 0; i < 64; ++i)
            {
                back.getChannel (0)->pushSamples (l.data(), blockSize);
                back.getChannel (1)->pushSamples (r.data(), blockSize);
            }
        auto t0 = Clock::now();
        cts.push (block, 2, blockSize);
        back.playout (0, out.data(), blockSize, levels, nullptr);
        back.playout (1, out.data(), blockSize, levels, nullptr);
        auto t1 = Clock::now();
        std::memcpy (ringIn.data(), l.data(), std::size_t (blockSize) * 4);
        std::memcpy (ringIn.data() + blockSize, r.data(), std::size_t (blockSize) * 4);
        for (int i = 0; i < blockSize * 2; ++i)
            ringOut[std::size_t (i)] = float (double (ringIn[std::size_t (i)]));
        std::memcpy (out.data(), ringOut.data(), std::size_t (blockSize) * 4);
        auto t2 = Clock::now();
        ours.push_back (std::chrono::duration<double, std::micro> (t1 - t0).count());
        bare.push_back (std::chrono::duration<double, std::micro> (t2 - t1).count());
    }
    const double o = median (ours), b = median (bare);
    std::printf ("audio thread, %3d-sample block, 48 kHz stereo push + play-out: ours %.3f us, bare copies %.3f us, ratio %.2f\n",
                 blockSize, o, b, o / b);
}
}

int main()
{
    std::printf ("%-7s %-28s %12s %12s %7s\n", "format", "work (one channel)", "ours x RT", "bare x RT", "time ours/bare");
    const double seconds10 = 10.0;
    for (int setting = 1; setting <= 11; ++setting)
    {
        const auto f = rkw::StreamFormat::fromSetting (setting);
        const int rate = int (f.sampleRate);
        const int n = int (rate * seconds10);
        const auto x = signal (n, rate);
        const bool isFlac = f.codecType == 0;
        const int chunk = 4096;

        // Encode.
        rkw::BaseEncoder::PacketList ourPackets;
        Packets barePackets;
        const double encOurs = seconds ([&]
        {
            rkw::Codec c (rate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
            ourPackets.clear();
            for (int at = 0; at + chunk <= n; at += chunk)
                c.encode (x.data() + at, chunk, ourPackets);
        });
        const double encBare = seconds ([&]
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
                    const int whole = int (fifo.size()) / 960 * 960;
                    o.encode (fifo.data(), whole, barePackets);
                    fifo.erase (fifo.begin(), fifo.begin() + whole);
                }
            }
        });

        // Decode.
        const double decOurs = seconds ([&]
        {
            rkw::Codec c (rate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
            std::vector<float> out;
            for (const auto& p : ourPackets)
                c.decode (p->data(), p->size(), out);
        });
        const double decBare = seconds ([&]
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

        // The channels: host rate (44.1 kHz; 48 kHz when the link runs at
        // 44.1) to the link and back, conversion and codec together.
        const double host = rate == 44100 ? 48000.0 : 44100.0;
        const int hostN = int (host * seconds10);
        const auto hx = signal (hostN, host);
        const int piece = 8192;
        rkw::BaseEncoder::PacketList chanPackets;
        const double ctsOurs = seconds ([&]
        {
            rkw::ClientToServerChan chan (host, rate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
            chanPackets.clear();
            for (int at = 0; at + piece <= hostN; at += piece)
            {
                chan.push (hx.data() + at, piece);
                chan.retrieve (chanPackets);
            }
        });
        const double ctsBare = seconds ([&]
        {
            Resampler r;
            r.setup (unsigned (host), unsigned (rate), 1, 48);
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
                const int produced = 49152 - int (r.out_count);
                if (isFlac)
                    fe.encode (out.data(), produced, packets);
                else
                {
                    fifo.insert (fifo.end(), out.data(), out.data() + produced);
                    const int whole = int (fifo.size()) / 960 * 960;
                    oe.encode (fifo.data(), whole, packets);
                    fifo.erase (fifo.begin(), fifo.begin() + whole);
                }
            }
        });
        const double stcOurs = seconds ([&]
        {
            rkw::ServerToClientChan chan (host, rate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
            for (const auto& p : chanPackets)
                chan.decodePacket (p->data(), p->size());
        });
        const double stcBare = seconds ([&]
        {
            Resampler r;
            r.setup (unsigned (rate), unsigned (host), 1, 48);
            BareFlacDecoder fd (int (f.bitDepth));
            BareOpus od (int (f.bitRate));
            std::vector<float> decoded, out (8192);
            for (const auto& p : chanPackets)
            {
                if (isFlac)
                    fd.decode (*p, decoded);
                else
                    od.decode (*p, decoded);
                r.inp_count = unsigned (decoded.size());
                r.inp_data = decoded.data();
                r.out_count = 8192;
                r.out_data = out.data();
                r.process();
            }
        });

        const auto row = [&] (const char* what, double ours, double bare)
        {
            std::printf ("%-7d %-28s %12.1f %12.1f %7.2f\n", setting, what, seconds10 / ours, seconds10 / bare, ours / bare);
        };
        row (isFlac ? "encode FLAC" : "encode Opus", encOurs, encBare);
        row (isFlac ? "decode FLAC" : "decode Opus", decOurs, decBare);
        row ("c->s chan: convert+encode", ctsOurs, ctsBare);
        row ("s->c chan: decode+convert", stcOurs, stcBare);
    }
    audioThreadCost (64);
    audioThreadCost (512);
    return 0;
}
