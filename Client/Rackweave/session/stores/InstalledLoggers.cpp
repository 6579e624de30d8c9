/*
 * Keeps a locked list of raw logger pointers and makes the framework's current logger follow its
 * last entry. The list owns nothing, so a logger must be uninstalled before it is destroyed.
 */
#include "InstalledLoggers.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace rkw
{
namespace
{
struct Installed
{
    std::mutex lock;
    std::vector<TimestampLogger*> loggers;   // oldest first
};

Installed& installed()
{
    static Installed list;
    return list;
}
}

void InstalledLoggers::install (TimestampLogger& logger)
{
    auto& list = installed();
    const std::lock_guard<std::mutex> g (list.lock);
    if (! list.loggers.empty() && juce::Logger::getCurrentLogger() == list.loggers.back())
        list.loggers.back()->flush();
    list.loggers.push_back (&logger);
    juce::Logger::setCurrentLogger (&logger);
}

void InstalledLoggers::uninstall (TimestampLogger& logger)
{
    auto& list = installed();
    const std::lock_guard<std::mutex> g (list.lock);
    list.loggers.erase (std::remove (list.loggers.begin(), list.loggers.end(), &logger), list.loggers.end());
    // An older logger, not in charge, leaves the list without disturbing the current one.
    if (juce::Logger::getCurrentLogger() != &logger)
        return;
    // Flushing comes before the successor reopens, so that its end-of-file position lies after
    // these lines.
    logger.flush();
    auto* next = list.loggers.empty() ? nullptr : list.loggers.back();
    if (next != nullptr)
        next->reopen();
    juce::Logger::setCurrentLogger (next);
}
}
