#include "WebPageOpener.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

bool WebPageOpener::isAcceptable (const juce::String& address)
{
    if (! (address.startsWith ("https://") || address.startsWith ("http://")))
        return false;
    for (auto c : address)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '$' || c == '\\')
            return false;
    const juce::URL url (address);
    return url.isWellFormed() && url.getDomain().isNotEmpty();
}

namespace
{
// The browser opener found on the search path, or an empty string.
std::string findOpener()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", ""))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;
        const auto candidate = juce::File (folder).getChildFile ("xdg-open");
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName().toStdString();
    }
    return {};
}

// Starts the opener detached: a child starts it and leaves at once, so the
// opener belongs to the system, never to this process, and leaves no defunct
// entry behind however long it runs. The child is waited for here; a pipe
// closed by the opener's exec tells whether it started.
bool startDetached (const std::string& program, const std::string& address)
{
    int started[2];
    if (::pipe2 (started, O_CLOEXEC) != 0)
        return false;
    // Everything the children use is made before the fork: after it they only
    // call what is safe in a child of a threaded process.
    std::vector<char> programText (program.begin(), program.end()), addressText (address.begin(), address.end());
    programText.push_back (0);
    addressText.push_back (0);
    char* const argv[] = { programText.data(), addressText.data(), nullptr };

    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close (started[0]);
        ::close (started[1]);
        return false;
    }
    if (child == 0)
    {
        ::close (started[0]);
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0)
        {
            ::execv (argv[0], argv);
            const char failed = 1;
            [[maybe_unused]] const auto written = ::write (started[1], &failed, 1);
            ::_exit (127);
        }
        ::_exit (opener < 0 ? 1 : 0);
    }

    ::close (started[1]);
    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    char failed = 0;
    ssize_t n;
    while ((n = ::read (started[0], &failed, 1)) < 0 && errno == EINTR)
    {
    }
    ::close (started[0]);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && n == 0;
}
}

bool WebPageOpener::open (const juce::String& address)
{
    if (! isAcceptable (address))
    {
        juce::Logger::writeToLog (" web page, address refused: " + address.substring (0, 200).quoted());
        return false;
    }
    const auto opener = findOpener();
    if (opener.empty() || ! startDetached (opener, address.toStdString()))
    {
        juce::Logger::writeToLog (" web page, no browser could be started");
        return false;
    }
    return true;
}

juce::String WebPageOpener::settingName (const juce::String& kind, const juce::String& modelCode)
{
    return kind + "Page_" + modelCode;
}
