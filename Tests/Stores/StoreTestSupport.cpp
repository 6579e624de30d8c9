/*
 * These helpers change something for the length of a scope and put it back in the destructor: a
 * temporary folder, the current logger, an environment variable, or a file's read permission.
 * Where there was an earlier state, the constructor saves it before changing anything. Two free
 * functions read files as raw bytes, so that tests can check exact line ends and search for text
 * that must not be there.
 */
#include "StoreTestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rkw::test
{
ScratchFolder::ScratchFolder()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("rkw-stores-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
}

// The folder is kept for a look afterwards when the variable is set, whatever its value.
ScratchFolder::~ScratchFolder()
{
    if (std::getenv ("RACKWEAVE_KEEP_TEST_DATA") == nullptr)
        folder.deleteRecursively();
}

namespace
{
// Reads or sets the capabilities and returns false on failure. Version 3 of the interface splits
// them over two structs of 32 bits each, hence the array of two.
bool capabilities (bool set, __user_cap_data_struct (&data)[2])
{
    // pid 0: the calling thread only.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    return ::syscall (set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}

ScopedNoReadPermission::ScopedNoReadPermission (const juce::File& f) : file (f)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        mode = info.st_mode & 07777u;
    ::chmod (file.getFullPathName().toRawUTF8(), 0);

    __user_cap_data_struct data[2] {};
    if (capabilities (false, data))
    {
        // Saved before any change, so that the destructor can put back exactly this state.
        std::memcpy (savedCapabilities, data, sizeof (data));
        // Both capabilities have numbers below 32, so their bits lie in the first struct.
        const auto overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if ((data[0].effective & overrides) != 0)
        {
            data[0].effective &= ~overrides;
            // Stays false if the call fails, and then the destructor leaves the capabilities
            // alone.
            capabilitiesDropped = capabilities (true, data);
        }
    }
}

// Must run on the thread that made the object, because capabilities belong to a single thread.
ScopedNoReadPermission::~ScopedNoReadPermission()
{
    if (capabilitiesDropped)
    {
        __user_cap_data_struct data[2] {};
        std::memcpy (data, savedCapabilities, sizeof (data));
        capabilities (true, data);
    }
    ::chmod (file.getFullPathName().toRawUTF8(), mode);
}

bool ScopedNoReadPermission::isInEffect() const
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    if (fd >= 0)
    {
        ::close (fd);
        return false;
    }
    // Only a refused permission counts; a missing file, for example, fails with another error.
    return errno == EACCES;
}

LogCapture::LogCapture (const juce::File& logFile)
    : file (logFile), logger (std::make_unique<TimestampLogger> (logFile)), previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (logger.get());
}

LogCapture::~LogCapture()
{
    // The destructor body runs before the members go, so JUCE no longer points to the logger when
    // it is destroyed.
    juce::Logger::setCurrentLogger (previous);
}

juce::String LogCapture::text()
{
    logger->flush();
    return file.loadFileAsString();
}

// Counts in the whole file so far, after a flush. The search moves on by one character, so
// overlapping hits count too: "aa" occurs twice in "aaa".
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
    // An empty value removes the variable instead of setting it to nothing.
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
        // Built with its length, so a zero byte in a file does not end the search early.
        const std::string bytes (static_cast<const char*> (block.getData()), block.getSize());
        if (bytes.find (needle.toStdString()) != std::string::npos)
            hits.add (entry.getFile().getFullPathName());
    }
    return hits;
}
}
