/*
 * Splits a byte stream into payloads and builds the matching frames. The parser alternates between
 * collecting an 8-byte header and collecting the body that header announces, keeping partial data
 * in its members between calls. A payload is handed to the callback inside feed(), on the caller's
 * thread.
 */
#include "FrameParser.h"

#include <algorithm>
#include <cstring>

namespace rkw
{
namespace
{
std::uint32_t readLE32 (const std::uint8_t* p)
{
    // Assembled byte by byte, so the host's byte order does not matter: 2C 9E B4 F2 reads as
    // 0xF2B49E2C.
    return std::uint32_t (p[0]) | (std::uint32_t (p[1]) << 8) | (std::uint32_t (p[2]) << 16) | (std::uint32_t (p[3]) << 24);
}
}

void FrameParser::writeHeader (std::uint8_t* h, std::uint32_t payloadSize)
{
    const std::uint32_t m = magic;
    for (int i = 0; i < 4; ++i)
    {
        h[i] = std::uint8_t (m >> (8 * i));
        // The lowest byte goes first: a payload of 300 bytes, 0x12C, is written as 2C 01 00 00.
        h[4 + i] = std::uint8_t (payloadSize >> (8 * i));
    }
}

std::vector<std::uint8_t> FrameParser::makeFrame (const void* payload, std::size_t size)
{
    std::vector<std::uint8_t> frame (headerSize + size);
    writeHeader (frame.data(), std::uint32_t (size));
    if (size > 0)
        std::memcpy (frame.data() + headerSize, payload, size);
    return frame;
}

bool FrameParser::isMidFrame() const
{
    return (currentState == State::header && headerFill > 0) || currentState == State::body;
}

std::size_t FrameParser::bytesWanted() const
{
    switch (currentState)
    {
        case State::header: return headerSize - headerFill;
        case State::body:   return bodyLength - body.size();
        case State::failed: break;
    }
    return 0;
}

void FrameParser::reset()
{
    currentState = State::header;
    headerFill = 0;
    body.clear();
    // clear() alone would keep the capacity, which may have grown to the size of a large frame.
    body.shrink_to_fit();
    bodyLength = 0;
    errorText.clear();
}

bool FrameParser::feed (const std::uint8_t* data, std::size_t size, const PayloadHandler& onPayload)
{
    // One call may finish several frames or none. Given 20 bytes holding a header, a 5-byte
    // payload and 7 bytes more, it delivers the payload and waits with headerFill at 7.
    while (size > 0 && currentState != State::failed)
    {
        if (currentState == State::header)
        {
            const auto n = std::min (size, headerSize - headerFill);
            std::memcpy (header + headerFill, data, n);
            headerFill += n;
            data += n;
            size -= n;

            if (headerFill < headerSize)
                break;

            // Reset before the length is looked at, so that a frame without a message leads
            // straight to the next header.
            headerFill = 0;
            const auto m = readLE32 (header);
            if (m != magic)
            {
                char text[64];
                std::snprintf (text, sizeof (text), "bad frame magic 0x%08X", unsigned (m));
                errorText = text;
                currentState = State::failed;
                return false;
            }

            // The length is read as a signed number; zero or less carries no message.
            const auto length = std::int32_t (readLE32 (header + 4));
            if (length <= 0)
                continue;

            if (length > maxPayloadBytes)
            {
                errorText = "frame length " + std::to_string (length) + " exceeds the limit of "
                            + std::to_string (maxPayloadBytes) + " bytes";
                currentState = State::failed;
                return false;
            }

            // Memory follows the bytes that actually arrive, so a peer that
            // claims a large frame and sends little costs little.
            bodyLength = std::size_t (length);
            body.clear();
            body.reserve (std::min (bodyLength, std::size_t (1) << 20));
            currentState = State::body;
        }
        else
        {
            const auto n = std::min (size, bodyLength - body.size());
            body.insert (body.end(), data, data + n);
            data += n;
            size -= n;

            if (body.size() == bodyLength)
            {
                // The parser is back in the header state before the callback runs, so a handler
                // that throws or asks for the state finds it between frames. Assigning an empty
                // vector gives the moved-from body a known size of 0.
                auto payload = std::move (body);
                body = {};
                bodyLength = 0;
                currentState = State::header;
                onPayload (std::move (payload));
            }
        }
    }
    return currentState != State::failed;
}
}
