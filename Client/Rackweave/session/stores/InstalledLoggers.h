#pragma once

#include "TimestampLogger.h"

namespace rkw
{
// The process-wide logger when several sessions share a process (a host
// with several instances). The latest logger installed is the framework's
// current one; when it goes, the latest of those still installed takes
// over, so every live session keeps its log until it goes itself. Only one
// logger writes at a time: the one set aside is flushed, and the one that
// takes over reopens its file at the end, so that two loggers on one file
// never write over each other's lines.
class InstalledLoggers
{
public:
    static void install (TimestampLogger& logger);
    // Leaves the framework's logger alone when it is not this one (a test's
    // capture, say), but takes this one off the list either way.
    static void uninstall (TimestampLogger& logger);
};
}
