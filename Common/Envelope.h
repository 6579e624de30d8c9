#pragma once

#include "ClientAudioIntf.pb.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rkw
{
// Envelopes are shared between the sender, the send queue and, on receipt,
// the session thread and the file store.
using EnvelopePtr = std::shared_ptr<ClientAudio::msg_base>;

// A fresh envelope with its id set and no member; the sender selects and
// fills the member through the mutable accessor of that id.
EnvelopePtr makeEnvelope (ClientAudio::msg_base::id_e id);

// Encodes into a buffer of exactly the encoded size, computing the size once.
// Fails only for an envelope too large for the wire (above 2 GiB).
bool encodeEnvelope (const ClientAudio::msg_base& envelope, std::vector<std::uint8_t>& out);

// Decodes one payload; null when it is malformed (bad varint or length, bad
// tag, a text field that is not valid UTF-8), with the reason in *error.
EnvelopePtr decodeEnvelope (const std::uint8_t* data, std::size_t size, std::string* error);

// Where the protobuf runtime's own log lines go (invalid UTF-8 in an outgoing
// text field, for instance). Until a sink is set they go to stderr; an empty
// function restores that.
void setProtocolLogSink (std::function<void (const std::string&)> sink);
}
