#pragma once

#include "SimFault.h"
#include "SimUnit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rkw::sim
{
// What a simulated rack server offers and how it behaves; read from a JSON
// file (format in README.md).
struct Scenario
{
    struct Reservation
    {
        std::int64_t startMs = 0;
        std::int64_t endMs = 0;
        std::string email;
        int reservationId = 0;
    };

    struct Status
    {
        int state = 1;   // equip_status::state_e
        int usage = 0;   // equip_status::usage_e
        int preview = 0;
        double minutesPerCredit = 0.0;
        int timeBank = 0;
        double priority = 0.0;
        bool included = false;
        std::string level;
        std::vector<Reservation> reservations;
    };

    struct Unit
    {
        int equipId = 0;
        std::string model;
        std::string shortName;
        std::string longName;
        std::string category;
        std::string converter;
        std::string format;
        std::string manufacturer;
        int linkType = 2;
        int numChannels = 2;
        int numIndicators = 2;
        bool online = true;
        int prodId = 0;
        bool newUserFree = false;
        double basePrice = 0.0;
        double quarterPrice = 0.0;
        bool hasAnalog = false;
        SimUnit::Kind sim = SimUnit::Kind::passThrough;
        int simControl = 0;
        Status status;
    };

    struct ChainRow
    {
        int left = 200;
        int right = 200;
        bool analog = false;
    };

    struct Chain
    {
        int chainId = 0;
        std::string name;
        std::string category;
        std::vector<ChainRow> rows;
    };

    std::string serverName = "Rackweave Simulator";
    bool granted = true;
    std::string refusal;         // info of a refusal
    float credits = 100.0f;
    float creditRate = 0.0f;     // credits per hour, charged while granted

    std::vector<Unit> units;
    std::vector<Chain> chains;
    // When not empty: the rack the server pushes back (a CONFIGURE of its
    // own) after the first CONFIGURE of each connection that names a unit,
    // as a server does that has taken units away.
    std::vector<ChainRow> configureAnswer;

    // Audio loop.
    bool immediatePacing = false;
    double processingDelayMs = 0.0;
    double maxQueueSeconds = 120.0;

    // Timers, in milliseconds.
    double statusIntervalMs = 1000.0;
    double queueSizeIntervalMs = 100.0;
    double levelsIntervalMs = 50.0;
    double tickMs = 2.0;

    // Network emulation of both directions.
    double networkDelayMs = 0.0;
    double networkJitterMs = 0.0;
    unsigned seed = 1;
    int receiveBufferBytes = 0;  // SO_RCVBUF of accepted sockets; 0 keeps the system's
    double pingDelayMs = 0.0;    // added to the answer of every PING_REQ (a slow probe)

    std::vector<SimFault> faults;  // armed afresh for every connection

    // The file store's tree at start: folders, and files of generated audio.
    struct StoredFile
    {
        std::string path;
        int channels = 2;
        int sampleRate = 48000;
        int bits = 24;
        double seconds = 4.0;
        std::string signal = "tone";   // "tone" or "noise"
        double frequencyHz = 220.0;
        std::int64_t createdAtMs = 1;
    };
    std::vector<std::string> storedFolders;
    std::vector<StoredFile> storedFiles;
    // What a bounce stores when it ends (a tone of this length, stereo 24 bit
    // at 48000 Hz); 0 keeps the store's default.
    double bounceSeconds = 0.0;
    // Above 0: peaks of that many points follow each status for new files.
    int peakPoints = 0;

    // Throws std::runtime_error with the file, the key and the reason.
    static Scenario fromFile (const std::string& path);
    static Scenario fromJson (const std::string& text, const std::string& origin = "scenario");
    // The committed default scenario.
    static std::string defaultPath();
};
}
