/*
 * Collects JUCE log lines in memory so that tests can search them. One mutex guards the list, so
 * lines may be logged on other threads while a test reads.
 */
#include "LogCapture.h"

namespace rkw::test
{
LogCapture::LogCapture() : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

LogCapture::~LogCapture()
{
    // If another logger has been installed since, it stays in place.
    if (juce::Logger::getCurrentLogger() == this)
        juce::Logger::setCurrentLogger (previous);
}

void LogCapture::logMessage (const juce::String& message)
{
    std::lock_guard<std::mutex> g (lock);
    lines.push_back (message.toStdString());
}

std::vector<std::string> LogCapture::snapshot() const
{
    std::lock_guard<std::mutex> g (lock);
    // The copy is made while the lock is held.
    return lines;
}

bool LogCapture::contains (const std::string& line) const
{
    std::lock_guard<std::mutex> g (lock);
    for (const auto& l : lines)
        if (l == line)
            return true;
    return false;
}

bool LogCapture::mentions (const std::string& text) const
{
    std::lock_guard<std::mutex> g (lock);
    for (const auto& l : lines)
        if (l.find (text) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::containsPrefix (const std::string& prefix) const
{
    // Takes no lock here, since the count takes it and a std::mutex must not be locked twice by
    // one thread.
    return countStartingWith (prefix) > 0;
}

int LogCapture::countStartingWith (const std::string& prefix) const
{
    std::lock_guard<std::mutex> g (lock);
    int n = 0;
    for (const auto& l : lines)
        n += l.rfind (prefix, 0) == 0 ? 1 : 0;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> g (lock);
    lines.clear();
}
}
