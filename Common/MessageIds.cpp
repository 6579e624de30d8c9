/*
 * Turns a numeric message id into its log text and decides whether its receipt is logged, both
 * from constant tables, so the two functions share no mutable state and need no order of calls.
 */
#include "MessageIds.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace rkw
{
namespace
{
// Indexed by id; a null entry has no log name of its own.
constexpr std::array<const char*, 69> logNames {
    "CONN_REQ",                    // 0
    "CONN_RSP",
    "STATUS_REQ",
    "STATUS_RSP",
    "CONFIGURE",
    "SET_CODEC",                   // 5
    "AUDIO_CMD",
    "SET_CONTROL",
    "INDICATOR",
    "AUDIO",
    "QUEUE_SIZE",                  // 10
    "MODIFY_QUEUE_SIZE",
    "ERROR_MESSAGE",
    "CAPTURE_CMD",
    "PING_REQ",
    "PING_RSP",                    // 15
    "CLIENT_INFO",
    "SET_AUDIO_LINK",
    "AUDIO_LINK_IND",
    "OFFLINE",
    "OFFLINE_AUDIO",               // 20
    "CRASH_INFO",
    "MIDI_CMD",
    "CONTROLS",
    "CONTROLS_ACK",
    "CONTROLS_REQ",                // 25
    "SPLASH_SCREEN",
    "CFS_OPEN",
    "CFS_DISPLAY_INFO",
    "CFS_CMD",
    "CFS_DELETE_ENTITY",           // 30
    "CFS_RENAME_ENTITY",
    "CFS_ADD_SUBDIR",
    "CFS_CLEAR_CTS",
    "CFS_ADD_AUDIO_FROM_FILE",
    "CFS_ADD_AUDIO_FROM_PLAYBACK", // 35
    "CFS_UPLOAD_AUDIO",
    "CFS_LOAD_START",
    "CFS_DISK_LOAD_COMPLETE",
    "CFS_REQUEST_PEAK_INFO",
    "CFS_CURR_PEAK_INFO",          // 40
    "CFS_DOWNLOAD_FILE",
    "CFS_DOWNLOAD_AUDIO",
    "CFS_PROCESS_COMPLETE",
    "CFS_PLACEHOLDER_FILE",
    "CFS_DL_PLAYBACK",             // 45
    "CFS_SEND_STATE",
    "CALENDAR_INFO",
    "RESERVATION_CANCEL",
    "PLAYBACK_STATUS",
    "SERVER_RESET",                // 50
    "AUDIO_FILE_CMD",
    "AUDIO_FILE_DATA",
    "AUDIO_FILE_STATUS",
    "AUDIO_FILE_PROPERTY",
    "AUDIO_FILE_PEAKS",            // 55
    nullptr,                       // 56..63 are logged by number
    nullptr,
    nullptr,
    nullptr,
    nullptr,                       // 60
    nullptr,
    nullptr,
    nullptr,
    "START_BOUNCE",                // 64
    "CANCEL_BOUNCE",
    "COMPLETE_BOUNCE",
    "START_FILE_SET_BOUNCE",
    "AUDIO_FILE_DUPLICATE",        // 68
};

// STATUS_RSP, INDICATOR, AUDIO, QUEUE_SIZE, PING_RSP, AUDIO_LINK_IND,
// OFFLINE_AUDIO, CFS_DOWNLOAD_AUDIO, CFS_PROCESS_COMPLETE, SERVER_RESET,
// AUDIO_FILE_DATA, AUDIO_FILE_PROPERTY: too frequent to log.
constexpr std::int32_t neverLogged[] { 3, 8, 9, 10, 15, 18, 20, 42, 43, 50, 52, 54 };
}

// The id is the table index, so an entry's position must equal its id: inserting or removing one
// in the middle would rename the ids after it.
std::string messageIdName (std::int32_t id)
{
    // The null check must come before the return, because a std::string cannot be built from a
    // null pointer. Id 68 returns its own name; 60 is in range but null, and 69 and -1 are out of
    // range, so these three fall through to the numbered text.
    if (id >= 0 && static_cast<std::size_t> (id) < logNames.size() && logNames[static_cast<std::size_t> (id)] != nullptr)
        return logNames[static_cast<std::size_t> (id)];

    return "UNKNOWN_MSG id: " + std::to_string (id);
}

bool isLoggedOnReceipt (std::int32_t id)
{
    // An id missing from the list counts as logged: 9 gives false, while 4, 60 and -1 give true.
    return std::find (std::begin (neverLogged), std::end (neverLogged), id) == std::end (neverLogged);
}
}
