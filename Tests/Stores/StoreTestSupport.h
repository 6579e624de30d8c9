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

// Takes the read permission from a file for the scope's life. Root reads any
// file whatever its mode (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), and the
// test machines run as root, so these two capabilities also leave the calling
// thread's effective set meanwhile; its permitted set keeps them, so they come
// back afterwards. Opening the file then fails with EACCES on this thread, as
// for any user without the permission.
class ScopedNoReadPermission
{
public:
    explicit ScopedNoReadPermission (const juce::File& file);
    ~ScopedNoReadPermission();
    ScopedNoReadPermission (const ScopedNoReadPermission&) = delete;
    ScopedNoReadPermission& operator= (const ScopedNoReadPermission&) = delete;

    // True once opening the file for reading really fails.
    bool isInEffect() const;

private:
    juce::File file;
    unsigned int mode = 0;
    bool capabilitiesDropped = false;
    unsigned int savedCapabilities[6] {};
};

// Every file below folder (recursively) whose bytes contain needle.
juce::StringArray filesContaining (const juce::File& folder, const juce::String& needle);
juce::String readBytes (const juce::File& file);
}
