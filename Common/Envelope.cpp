/*
 * Creates, encodes and decodes the protobuf envelopes and routes the protobuf runtime's log lines
 * to a replaceable sink. Encoding, decoding and setting a sink each install the log handler first.
 * The sink is shared by all threads and guarded by a lock.
 */
#include "Envelope.h"

#include <google/protobuf/stubs/logging.h>

#include <climits>
#include <iostream>
#include <mutex>

namespace rkw
{
namespace
{
std::mutex sinkLock;
std::shared_ptr<const std::function<void (const std::string&)>> logSink;

const char* levelName (google::protobuf::LogLevel level)
{
    switch (level)
    {
        case google::protobuf::LOGLEVEL_INFO:    return "INFO";
        case google::protobuf::LOGLEVEL_WARNING: return "WARNING";
        case google::protobuf::LOGLEVEL_ERROR:   return "ERROR";
        case google::protobuf::LOGLEVEL_FATAL:   return "FATAL";
    }
    return "LOG";
}

void forwardProtobufLog (google::protobuf::LogLevel level, const char* /*file*/, int /*line*/, const std::string& message)
{
    // The pointer is copied under the lock and the sink called outside it. The sink may therefore
    // set another sink without deadlock, and it stays alive if it is replaced during the call.
    std::shared_ptr<const std::function<void (const std::string&)>> sink;
    {
        std::lock_guard<std::mutex> lock (sinkLock);
        sink = logSink;
    }

    const std::string line = std::string ("protobuf ") + levelName (level) + ": " + message;

    if (sink != nullptr && *sink)
        (*sink) (line);
    else
        std::cerr << line << std::endl;
}

// The runtime's handler is process-wide; install ours before the first
// encode or decode can log anything.
void installLogHandler()
{
    // A local static is initialised once, even when several threads arrive together.
    static const bool installed = [] {
        google::protobuf::SetLogHandler (&forwardProtobufLog);
        return true;
    }();
    (void) installed;
}
}

EnvelopePtr makeEnvelope (ClientAudio::msg_base::id_e id)
{
    auto envelope = std::make_shared<ClientAudio::msg_base>();
    envelope->set_id (id);
    return envelope;
}

bool encodeEnvelope (const ClientAudio::msg_base& envelope, std::vector<std::uint8_t>& out)
{
    installLogHandler();

    // Also stores the sizes of nested messages, which the serialisation below depends on, so the
    // envelope must not change in between.
    const std::size_t size = envelope.ByteSizeLong();
    if (size > static_cast<std::size_t> (INT_MAX))
    {
        out.clear();
        return false;
    }

    out.resize (size);
    if (size == 0)
        return true;

    // The sizes recorded by ByteSizeLong are reused, so the message is not
    // measured twice.
    std::uint8_t* end = envelope.SerializeWithCachedSizesToArray (out.data());
    return end == out.data() + size;
}

EnvelopePtr decodeEnvelope (const std::uint8_t* data, std::size_t size, std::string* error)
{
    installLogHandler();

    // The parser takes its size as an int, so larger sizes are refused before the cast. A null
    // pointer is accepted only with a size of 0.
    if (size > static_cast<std::size_t> (INT_MAX) || (data == nullptr && size != 0))
    {
        if (error != nullptr)
            *error = "envelope decode failed, invalid payload of " + std::to_string (size) + " bytes";
        return nullptr;
    }

    auto envelope = std::make_shared<ClientAudio::msg_base>();
    if (! envelope->ParseFromArray (data, static_cast<int> (size)))
    {
        if (error != nullptr)
            *error = "envelope decode failed, malformed payload of " + std::to_string (size) + " bytes";
        return nullptr;
    }

    return envelope;
}

void setProtocolLogSink (std::function<void (const std::string&)> sink)
{
    installLogHandler();

    // An empty function becomes a null pointer, which forwardProtobufLog() takes as stderr.
    auto shared = sink ? std::make_shared<const std::function<void (const std::string&)>> (std::move (sink)) : nullptr;
    std::lock_guard<std::mutex> lock (sinkLock);
    logSink = std::move (shared);
}
}
