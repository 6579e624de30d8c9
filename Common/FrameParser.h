#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rkw
{
// Incremental parser of the rack-server framing: 32-bit little-endian magic,
// 32-bit little-endian signed length, then the payload (one encoded msg_base).
// Bytes are fed as they arrive from the socket, cut anywhere; complete
// payloads are handed out in order. A wrong magic or a length above the
// bound puts the parser into a failed state from which it never recovers.
class FrameParser
{
public:
    static constexpr std::uint32_t magic = 0xF2B49E2Cu;
    static constexpr std::size_t headerSize = 8;
    static constexpr std::int64_t maxPayloadBytes = 64ll * 1024 * 1024;

    enum class State { header, body, failed };

    using PayloadHandler = std::function<void (std::vector<std::uint8_t>&& payload)>;

    // Feeds bytes; returns false once the stream is malformed (see error()).
    bool feed (const std::uint8_t* data, std::size_t size, const PayloadHandler& onPayload);

    State state() const { return currentState; }
    // True while a header or a body has been started but not completed.
    bool isMidFrame() const;
    const std::string& error() const { return errorText; }

    // How many bytes the parser wants next (header remainder or body
    // remainder); the reader uses it to bound each recv to 65536.
    std::size_t bytesWanted() const;

    void reset();

    // Header + payload as one block, ready for a single socket write.
    static std::vector<std::uint8_t> makeFrame (const void* payload, std::size_t size);
    static void writeHeader (std::uint8_t* header8, std::uint32_t payloadSize);

private:
    State currentState = State::header;
    std::uint8_t header[headerSize] {};
    std::size_t headerFill = 0;
    std::vector<std::uint8_t> body;
    std::size_t bodyLength = 0;
    std::string errorText;
};
}
