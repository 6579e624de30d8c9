#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>
#include <vector>

namespace rkw::test
{
// Installs itself as JUCE's logger for its lifetime and keeps every line;
// puts back the logger it replaced.
class LogCapture : public juce::Logger
{
public:
    LogCapture();
    ~LogCapture() override;

    void logMessage (const juce::String& message) override;

    std::vector<std::string> snapshot() const;
    bool contains (const std::string& line) const;
    // Whether any line holds the text anywhere in it.
    bool mentions (const std::string& text) const;
    bool containsPrefix (const std::string& prefix) const;
    int countStartingWith (const std::string& prefix) const;
    void clear();

private:
    juce::Logger* previous;
    mutable std::mutex lock;
    std::vector<std::string> lines;
};
}
