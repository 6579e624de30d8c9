#pragma once

#include <cstdint>
#include <string>

namespace rkw::sim
{
// One fault to inject on a client connection. It fires once, when the
// connection has received afterFrames frames (if >= 0) or atMs after it was
// accepted (if >= 0); with neither it fires at once.
struct SimFault
{
    enum class Action
    {
        refuse,         // answer the connection request with a refusal (text)
        close,          // close the connection
        unknownId,      // send an envelope with messageId and no member
        wrongMagic,     // send a frame header with another magic
        truncatedFrame, // send a header and half of its payload, then close
        oversizeLength, // send a header whose length exceeds the 64 MiB bound
        stopReading,    // stop reading from the socket for durationMs (0: for good)
        resumeReading,
        audioDelay,     // delay returned audio by delayMs, jitter jitterMs
        splashScreen,   // SPLASH_SCREEN with text, show, reset
        serverReset,    // SERVER_RESET with resetTime (seconds since 1970)
        goSilent,       // a hung server: read nothing more, send nothing more, keep the socket open
        garbleConnRsp,  // the next CONN_RSP's frame carries bytes that are no envelope
    };

    Action action = Action::close;
    int afterFrames = -1;
    double atMs = -1.0;

    int messageId = 13;
    double durationMs = 0.0;
    double delayMs = 0.0;
    double jitterMs = 0.0;
    std::string text;
    bool show = true;
    bool reset = false;
    std::int64_t resetTime = 0;
    // When >= 0 the reset time is this many seconds after the fault fires
    // (a scripted "server briefly offline"), in place of resetTime.
    std::int64_t offlineInSeconds = -1;

    static bool actionFromName (const std::string& name, Action& action);
    static std::string actionName (Action action);
};
}
