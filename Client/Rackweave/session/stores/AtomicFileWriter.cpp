/*
 * Fills an exclusively created sibling file, syncs and closes it, then renames it over the target
 * and syncs the folder. The order matters: the rename must not expose content that has not reached
 * the disk. Both write overloads end in the byte version, where a failure after the file's
 * creation goes through one lambda that reports, closes and unlinks.
 */
#include "AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rkw
{
namespace
{
// Reads errno, so it must run before another system call can change it; fail calls it ahead of
// close and unlink.
juce::String describeErrno (const char* step)
{
    return juce::String (step) + ": " + juce::String::fromUTF8 (std::strerror (errno));
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        // write may take fewer bytes than asked: if 4096 of 10000 go out, the next round starts
        // 4096 further on with 5904 left.
        const auto n = ::write (fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t> (n);
    }
    return true;
}
}

juce::String AtomicFileWriter::temporaryPrefix (const juce::File& target)
{
    return "." + target.getFileName() + ".tmp-";
}

bool AtomicFileWriter::write (const juce::File& target, const juce::String& text, juce::String& error)
{
    return write (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
}

bool AtomicFileWriter::write (const juce::File& target, const void* data, size_t size, juce::String& error)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        error = "folder missing: " + folder.getFullPathName();
        return false;
    }

    // The temporary file must be in the same folder: rename is atomic only within one file system.
    juce::String temp;
    int fd = -1;
    // O_EXCL refuses a name already in use, and only that case draws a new random name; other
    // errors end the loop at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temp = folder.getChildFile (temporaryPrefix (target) + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())).getFullPathName();
        fd = ::open (temp.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        error = describeErrno ("create temporary file");
        return false;
    }

    auto fail = [&] (const char* step)
    {
        error = describeErrno (step);
        if (fd >= 0)
            ::close (fd);
        ::unlink (temp.toRawUTF8());
        return false;
    };

    if (! writeAll (fd, static_cast<const char*> (data), size))
        return fail ("write");
    if (::fsync (fd) != 0)
        return fail ("sync");
    const int closed = ::close (fd);
    // Keeps fail from closing the descriptor twice, when its number may already belong to a file
    // opened by another thread.
    fd = -1;
    if (closed != 0)
        return fail ("close");
    if (::rename (temp.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return fail ("rename");

    // Make the rename itself durable.
    const int dirFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target already has its new content here, so failing to open or sync the folder does not
    // change the result.
    if (dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }
    return true;
}
}
