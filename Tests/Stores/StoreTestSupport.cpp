#include "StoreTestSupport.h"

#include <cstdlib>

namespace rkw::test
{
ScratchFolder::ScratchFolder()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("rkw-stores-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    if (std::getenv ("RACKWEAVE_KEEP_TEST_DATA") == nullptr)
        folder.deleteRecursively();
}

LogCapture::LogCapture (const juce::File& logFile)
    : file (logFile), logger (std::make_unique<TimestampLogger> (logFile)), previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (logger.get());
}

LogCapture::~LogCapture()
{
    juce::Logger::setCurrentLogger (previous);
}

juce::String LogCapture::text()
{
    logger->flush();
    return file.loadFileAsString();
}

int LogCapture::count (const juce::String& fragment)
{
    const auto all = text();
    int n = 0;
    for (int i = all.indexOf (fragment); i >= 0; i = all.indexOf (i + 1, fragment))
        ++n;
    return n;
}

ScopedEnv::ScopedEnv (const char* n, const juce::String& value) : name (n)
{
    const char* existing = std::getenv (n);
    had = existing != nullptr;
    if (had)
        old = existing;
    if (value.isEmpty())
        ::unsetenv (n);
    else
        ::setenv (n, value.toRawUTF8(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (had)
        ::setenv (name.c_str(), old.c_str(), 1);
    else
        ::unsetenv (name.c_str());
}

juce::String readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

juce::StringArray filesContaining (const juce::File& folder, const juce::String& needle)
{
    juce::StringArray hits;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock block;
        entry.getFile().loadFileAsData (block);
        const std::string bytes (static_cast<const char*> (block.getData()), block.getSize());
        if (bytes.find (needle.toStdString()) != std::string::npos)
            hits.add (entry.getFile().getFullPathName());
    }
    return hits;
}
}
