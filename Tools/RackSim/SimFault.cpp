/*
 * Translates fault actions to and from their text names through one table, so both directions stay
 * in step. Names must match exactly, case included.
 */
#include "SimFault.h"

namespace rkw::sim
{
namespace
{
struct ActionName
{
    SimFault::Action action;
    const char* name;
};

// A new SimFault::Action needs a row here; without one its name is not recognised and it prints as
// a question mark.
const ActionName actionNames[] = {
    { SimFault::Action::refuse, "refuse" },
    { SimFault::Action::close, "close" },
    { SimFault::Action::unknownId, "unknown_id" },
    { SimFault::Action::wrongMagic, "wrong_magic" },
    { SimFault::Action::truncatedFrame, "truncated_frame" },
    { SimFault::Action::oversizeLength, "oversize_length" },
    { SimFault::Action::stopReading, "stop_reading" },
    { SimFault::Action::resumeReading, "resume_reading" },
    { SimFault::Action::audioDelay, "audio_delay" },
    { SimFault::Action::splashScreen, "splash_screen" },
    { SimFault::Action::serverReset, "server_reset" },
    { SimFault::Action::goSilent, "go_silent" },
    { SimFault::Action::garbleConnRsp, "garble_conn_rsp" },
};
}

// Leaves action untouched when the name is unknown, so the caller must test the result.
bool SimFault::actionFromName (const std::string& name, Action& action)
{
    for (const auto& a : actionNames)
        if (name == a.name)
        {
            action = a.action;
            return true;
        }
    return false;
}

std::string SimFault::actionName (Action action)
{
    for (const auto& a : actionNames)
        if (a.action == action)
            return a.name;
    return "?";
}
}
