/*
 * Checks how frames are written and how a parser takes a byte stream apart again. A frame is an
 * eight-byte header, four magic bytes and a four-byte length, followed by the payload. Most tests
 * push bytes through one helper that cuts them into pieces and collects the payloads passed to the
 * parser's callback. The parser keeps its position and any failure between calls, so every case
 * starts with a fresh one.
 */
#include "FrameParser.h"

#include <gtest/gtest.h>

using rkw::FrameParser;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// Stops at the first feed that returns false, so the result holds only payloads delivered up to
// then; the last piece may be shorter than pieceSize.
std::vector<Bytes> feedAll (FrameParser& parser, const Bytes& bytes, std::size_t pieceSize, bool* ok = nullptr)
{
    std::vector<Bytes> out;
    bool good = true;
    for (std::size_t i = 0; i < bytes.size() && good; i += pieceSize)
        good = parser.feed (bytes.data() + i, std::min (pieceSize, bytes.size() - i), [&] (Bytes&& p) { out.push_back (std::move (p)); });
    if (ok != nullptr)
        *ok = good;
    return out;
}
}

TEST (FrameParser, HeaderBytesAreLittleEndianMagicAndLength)
{
    std::uint8_t h[8];
    FrameParser::writeHeader (h, 300);
    // 300 is 0x012C, so its low byte 0x2C goes first, then 0x01.
    EXPECT_EQ (Bytes (h, h + 8), (Bytes { 0x2C, 0x9E, 0xB4, 0xF2, 0x2C, 0x01, 0x00, 0x00 }));

    const Bytes ping { 0x08, 0x0E };
    EXPECT_EQ (FrameParser::makeFrame (ping.data(), ping.size()), (Bytes { 0x2C, 0x9E, 0xB4, 0xF2, 0x02, 0x00, 0x00, 0x00, 0x08, 0x0E }));
}

TEST (FrameParser, DeliversFramesWhateverTheCutPoints)
{
    Bytes stream;
    std::vector<Bytes> payloads { { 1, 2, 3 }, {}, Bytes (70000, 0x55), { 9 } };
    for (auto& p : payloads)
    {
        auto f = FrameParser::makeFrame (p.data(), p.size());
        stream.insert (stream.end(), f.begin(), f.end());
    }
    // The zero-length frame delivers nothing.
    const std::vector<Bytes> expected { payloads[0], payloads[2], payloads[3] };

    // Pieces of 1, 3 and 7 bytes split the first header, 8 matches it exactly, and 65536 ends
    // inside the 70000-byte payload.
    for (std::size_t piece : { std::size_t (1), std::size_t (3), std::size_t (7), std::size_t (8), std::size_t (65536), stream.size() })
    {
        FrameParser parser;
        bool ok = false;
        EXPECT_EQ (feedAll (parser, stream, piece, &ok), expected) << "piece size " << piece;
        EXPECT_TRUE (ok);
        EXPECT_FALSE (parser.isMidFrame());
    }
}

TEST (FrameParser, RejectsMalformedHeaders)
{
    struct Case { const char* name; Bytes bytes; const char* errorStart; };
    // The two length cases carry no payload, so the header alone has to cause the failure.
    const Case cases[] = {
        { "wrong magic", { 0x2D, 0x9E, 0xB4, 0xF2, 0x01, 0, 0, 0, 0x08 }, "bad frame magic" },
        { "oversize length", { 0x2C, 0x9E, 0xB4, 0xF2, 0x01, 0x00, 0x00, 0x04 }, "frame length" },
        { "maximum signed length", { 0x2C, 0x9E, 0xB4, 0xF2, 0xFF, 0xFF, 0xFF, 0x7F }, "frame length" },
    };
    for (const auto& c : cases)
    {
        FrameParser parser;
        bool ok = true;
        EXPECT_TRUE (feedAll (parser, c.bytes, 1, &ok).empty()) << c.name;
        EXPECT_FALSE (ok) << c.name;
        EXPECT_EQ (parser.state(), FrameParser::State::failed) << c.name;
        // rfind from position 0 matches only at the start, making this a prefix test.
        EXPECT_EQ (parser.error().rfind (c.errorStart, 0), 0u) << c.name << ": " << parser.error();
        // A failed parser stays failed.
        const Bytes good = FrameParser::makeFrame ("x", 1);
        EXPECT_TRUE (feedAll (parser, good, good.size()).empty()) << c.name;
    }
}

TEST (FrameParser, NegativeLengthIsSkippedAndTheBoundIsAccepted)
{
    FrameParser parser;
    // The length is -1 when read as signed; the next frame follows directly after these eight
    // bytes.
    Bytes negative { 0x2C, 0x9E, 0xB4, 0xF2, 0xFF, 0xFF, 0xFF, 0xFF };
    auto next = FrameParser::makeFrame ("ab", 2);
    negative.insert (negative.end(), next.begin(), next.end());
    EXPECT_EQ (feedAll (parser, negative, 3), (std::vector<Bytes> { { 'a', 'b' } }));

    // Exactly the bound is a legal frame: the parser waits for its body.
    FrameParser atBound;
    std::uint8_t h[8];
    FrameParser::writeHeader (h, std::uint32_t (FrameParser::maxPayloadBytes));
    EXPECT_TRUE (atBound.feed (h, 8, [] (Bytes&&) {}));
    // With the header consumed, the whole payload is still wanted, so nothing that large needs to
    // be sent here.
    EXPECT_EQ (atBound.bytesWanted(), std::size_t (FrameParser::maxPayloadBytes));
    EXPECT_TRUE (atBound.isMidFrame());
}
