#pragma once

#include "ClientAudioIntf.pb.h"

#include <string>

namespace rkw::sim
{
// A one-line readable description of an envelope for the simulator's log.
class EnvelopeText
{
public:
    static std::string describe (const ClientAudio::msg_base& envelope);
};
}
