#pragma once

#include "TimestampLogger.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace rkw::test
{
// A fresh folder per test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const juce::File& get() const { return folder; }
    juce::File child (const juce::String& path) const { return folder.getChildFile (path); }

private:
    juce::File folder;
};

// Installs a TimestampLogger on a file for the scope's life, so that tests
// read exactly what the user's log would hold.
class LogCapture
{
public:
    explicit LogCapture (const juce::File& logFile);
    ~LogCapture();
    juce::String text();
    int count (const juce::String& fragment);

private:
    juce::File file;
    std::unique_ptr<TimestampLogger> logger;
    juce::Logger* previous;
};

// Points an environment variable elsewhere for the scope's life.
class ScopedEnv
{
public:
    ScopedEnv (const char* name, const juce::String& value);
    ~ScopedEnv();

private:
    std::string name;
    bool had;
    std::string old;
};

// Every file below folder (recursively) whose bytes contain needle.
juce::StringArray filesContaining (const juce::File& folder, const juce::String& needle);
juce::String readBytes (const juce::File& file);
}
