/*
 * Gathers log messages from whichever threads write them into one mutex-guarded list that a test
 * can query while logging goes on.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>
#include <vector>

namespace rkw::test
{
// Installs itself as JUCE's logger for its lifetime and keeps every line.
class LogCapture : public juce::Logger
{
public:
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    // JUCE keeps only a raw pointer, so it must be cleared before this object dies.
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        std::lock_guard<std::mutex> g (lock);
        lines.push_back (message.toStdString());
    }

    std::vector<std::string> snapshot() const
    {
        std::lock_guard<std::mutex> g (lock);
        return lines;
    }

    // Matches the whole line, leading spaces included.
    bool contains (const std::string& line) const
    {
        std::lock_guard<std::mutex> g (lock);
        for (const auto& l : lines)
            if (l == line)
                return true;
        return false;
    }

    int countStartingWith (const std::string& prefix) const
    {
        std::lock_guard<std::mutex> g (lock);
        int n = 0;
        // Searching back from position 0 can match only at the start: prefix "ab" counts "abc" but
        // not "cab".
        for (const auto& l : lines)
            n += l.rfind (prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    void clear()
    {
        std::lock_guard<std::mutex> g (lock);
        lines.clear();
    }

private:
    mutable std::mutex lock;
    std::vector<std::string> lines;
};
}
