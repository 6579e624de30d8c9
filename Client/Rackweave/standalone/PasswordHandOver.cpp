/*
 * Takes a password from an inherited pipe. The environment names a descriptor, readFrom() checks
 * it, collects bytes until the writing side closes, and trims and validates the text; apply() then
 * stores the password or logs the reason. Failures travel as text in the result, not as
 * exceptions.
 */
#include "PasswordHandOver.h"

#include "LogText.h"
#include "UserSettings.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Wiped before it goes, so that no copy of the password outlives its use.
struct WipedBuffer
{
    char bytes[PasswordHandOver::maxBytes + 1] {};
    // Unlike a plain memset on an object about to die, explicit_bzero is not optimised away.
    ~WipedBuffer() { ::explicit_bzero (bytes, sizeof (bytes)); }
};

PasswordHandOver::Result refused (const juce::String& why)
{
    return { std::nullopt, why };
}
}

PasswordHandOver::Result PasswordHandOver::readFromEnvironment()
{
    const char* value = std::getenv (variableName);
    // Unset and empty count alike as no hand-over: the result has no problem text, so apply()
    // stays silent.
    if (value == nullptr || *value == 0)
        return {};
    // Four digits at most keep the number within 9999, so the conversion cannot overflow. "-1"
    // fails the digit test, "2" the range test.
    const juce::String text (value);
    // The standard streams are the program's own, never a hand-over.
    if (! text.containsOnly ("0123456789") || text.length() > 4 || text.getIntValue() < 3)
        return refused (juce::String (variableName) + " names no descriptor of a pipe: \"" + rkw::LogText::outside (text.substring (0, 8)) + "\"");
    return readFrom (text.getIntValue());
}

PasswordHandOver::Result PasswordHandOver::readFrom (int fd, int timeoutMs)
{
    struct stat info {};
    if (::fstat (fd, &info) != 0)
        return refused ("descriptor " + juce::String (fd) + " is not open");
    const int flags = ::fcntl (fd, F_GETFL);
    // Only the read end of a pipe: a file would keep the password on disk.
    if (! S_ISFIFO (info.st_mode) || flags < 0 || (flags & O_ACCMODE) == O_WRONLY)
        return refused ("descriptor " + juce::String (fd) + " is not the read end of a pipe");

    WipedBuffer buffer;
    int size = 0;
    juce::String problem;
    // One deadline for the whole read: a writer that sends single bytes cannot extend it. After
    // 1500 of 2000 ms, the next poll waits 500 at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        // Negative once the deadline has passed; clamped to 0 below because poll waits without
        // limit on a negative timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll (&p, 1, int (std::max<std::int64_t> (0, left.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
        {
            problem = ready == 0 ? "the pipe did not end within " + juce::String (timeoutMs) + " ms"
                                 : "the pipe could not be read: " + juce::String (std::strerror (errno));
            break;
        }
        // One byte beyond the limit tells a long password from one that fits.
        const auto n = ::read (fd, buffer.bytes + size, std::size_t (maxBytes + 1 - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            problem = "the pipe could not be read: " + juce::String (std::strerror (errno));
            break;
        }
        // End of file comes only when every write end is closed; a writer that keeps its end open
        // runs into the deadline.
        if (n == 0)
            break;
        size += int (n);
        // The line end counts towards the limit: 1024 bytes plus a newline make 1025 and are
        // refused.
        if (size > maxBytes)
        {
            problem = "longer than " + juce::String (maxBytes) + " bytes";
            break;
        }
    }
    ::close (fd);
    if (problem.isNotEmpty())
        return refused (problem);

    // Newline first, then carriage return, so "abc\r\n" becomes "abc", while "abc\n\n" keeps one
    // newline.
    if (size > 0 && buffer.bytes[size - 1] == '\n')
        --size;
    if (size > 0 && buffer.bytes[size - 1] == '\r')
        --size;
    if (size == 0)
        return refused ("the pipe held no password");
    if (! rkw::Utf8Text::isWellFormed (buffer.bytes, std::size_t (size)))
        return refused ("the password is not UTF-8 text");
    return { juce::String::fromUTF8 (buffer.bytes, size), {} };
}

void PasswordHandOver::apply (const Result& result, rkw::UserSettings& settings)
{
    if (result.password.has_value())
    {
        settings.setValue ("password", rkw::UserSettings::passwordSettingFor (*result.password));
        juce::Logger::writeToLog (" password handed over at start, set as the account's password");
    }
    else if (result.problem.isNotEmpty())
        juce::Logger::writeToLog (" ERROR, password hand-over refused: " + result.problem);
}
