// libFuzzer harness for the frame reader. Input layout: byte 0 modulo 8 is
// the number n of piece-size bytes that follow (each size is the byte + 1);
// the rest is the byte stream, fed in pieces of those sizes in turn (all at
// once when n is 0). Every delivered payload is then decoded.
#include "Envelope.h"
#include "FrameParser.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    rkw::setProtocolLogSink ([] (const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const std::size_t sizeCount = std::min<std::size_t> (data[0] % 8u, size - 1);
    std::vector<std::size_t> pieces;
    for (std::size_t i = 0; i < sizeCount; ++i)
        pieces.push_back (static_cast<std::size_t> (data[1 + i]) + 1);

    const std::uint8_t* stream = data + 1 + sizeCount;
    const std::size_t streamSize = size - 1 - sizeCount;

    rkw::FrameParser parser;
    std::size_t delivered = 0;
    const rkw::FrameParser::PayloadHandler onPayload = [&] (std::vector<std::uint8_t>&& payload) {
        if (payload.empty() || static_cast<std::int64_t> (payload.size()) > rkw::FrameParser::maxPayloadBytes)
            std::abort();
        delivered += payload.size() + rkw::FrameParser::headerSize;
        std::string error;
        if (auto envelope = rkw::decodeEnvelope (payload.data(), payload.size(), &error))
        {
            std::vector<std::uint8_t> out;
            rkw::encodeEnvelope (*envelope, out);
        }
    };

    std::size_t offset = 0;
    for (std::size_t piece = 0; offset < streamSize; ++piece)
    {
        const std::size_t n = pieces.empty() ? streamSize : std::min (pieces[piece % pieces.size()], streamSize - offset);
        if (! parser.feed (stream + offset, n, onPayload))
        {
            if (parser.state() != rkw::FrameParser::State::failed)
                std::abort();
            break;
        }
        offset += n;
    }

    // Payloads are never invented: they and their headers fit in the stream.
    if (delivered > streamSize)
        std::abort();

    return 0;
}
