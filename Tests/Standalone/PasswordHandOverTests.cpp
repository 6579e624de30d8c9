/*
 * Tests how a password comes in through a pipe and what is done with it. readFrom reads a
 * descriptor and yields a password or a problem text, readFromEnvironment finds the descriptor's
 * number in an environment variable, and apply carries the result into the settings and the log. A
 * result with neither password nor problem means that nothing was handed over. Ownership of the
 * descriptor matters throughout: the read end of a pipe is closed by readFrom, while a descriptor
 * refused for its kind stays open for its owner.
 */
#include "InMemoryCredentialStore.h"
#include "LogCapture.h"
#include "PasswordHandOver.h"
#include "UserSettings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
// A pipe with the text written and its write end closed (or kept open).
struct Pipe
{
    // Writes before anyone reads, so the text has to fit into the pipe's buffer or the constructor
    // would block. With endIt false the write end stays open and a reader never meets the end of
    // the pipe.
    explicit Pipe (const std::string& text, bool endIt = true)
    {
        EXPECT_EQ (::pipe (ends), 0);
        EXPECT_EQ (::write (ends[1], text.data(), text.size()), (ssize_t) text.size());
        if (endIt)
            closeWriteEnd();
    }
    ~Pipe()
    {
        closeWriteEnd();
        // The hand-over closes the read end itself.
    }
    void closeWriteEnd()
    {
        // Setting the member to -1 makes a second call harmless. Otherwise the destructor could
        // close a number the system has meanwhile given to something else.
        if (ends[1] >= 0)
            ::close (std::exchange (ends[1], -1));
    }
    int readEnd() const { return ends[0]; }
    int ends[2] { -1, -1 };
};

bool isOpen (int fd)
{
    // Only EBADF means closed. The answer holds just until the next descriptor is opened, because
    // the system reuses numbers.
    return ::fcntl (fd, F_GETFD) != -1 || errno != EBADF;
}
}

// What a pipe may hold: one line end at the end is the shell's and goes; a
// password is at most 1024 bytes of UTF-8 text; no reason given names it.
TEST (PasswordHandOver, ReadsThePipeToItsEndAndRefusesWhatIsNoPassword)
{
    const std::string longest (PasswordHandOver::maxBytes, 'p');
    // An accepted password goes with an empty problem, a refusal with no password. One line end is
    // taken off before the check for emptiness, so "\n" is refused like "", while "demo\n\n" keeps
    // its first line end. In the last row \xe4 would open a UTF-8 sequence of several bytes, but
    // an "s" follows.
    const struct
    {
        const char* name;
        std::string written;
        std::optional<juce::String> password;
        const char* problem;
    } cases[] = {
        { "plain", "demo", juce::String ("demo"), "" },
        { "line end of echo", "demo\n", juce::String ("demo"), "" },
        { "CR LF", "demo\r\n", juce::String ("demo"), "" },
        { "only one line end goes", "demo\n\n", juce::String ("demo\n"), "" },
        { "UTF-8 and blanks kept", " p\xc3\xa4ss w\xc3\xb6rd ", juce::String::fromUTF8 (" p\xc3\xa4ss w\xc3\xb6rd "), "" },
        { "the longest", longest, juce::String (longest), "" },
        { "one byte too long", longest + "q", std::nullopt, "longer than 1024 bytes" },
        { "far too long", std::string (60000, 'x'), std::nullopt, "longer than 1024 bytes" },
        { "empty", "", std::nullopt, "the pipe held no password" },
        { "only a line end", "\n", std::nullopt, "the pipe held no password" },
        { "not UTF-8", "p\xe4ss", std::nullopt, "the password is not UTF-8 text" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // More than a pipe's buffer cannot be written before the reading starts.
        if (c.written.size() > 32768)
        {
            int ends[2];
            ASSERT_EQ (::pipe (ends), 0);
            std::thread writer ([&] {
                [[maybe_unused]] const auto n = ::write (ends[1], c.written.data(), c.written.size());
                ::close (ends[1]);
            });
            const auto result = PasswordHandOver::readFrom (ends[0]);
            // The thread uses ends and c by reference, so it must be finished before either goes
            // out of scope.
            writer.join();
            EXPECT_FALSE (result.password.has_value());
            EXPECT_EQ (result.problem, c.problem);
            continue;
        }
        Pipe pipe (c.written);
        const auto result = PasswordHandOver::readFrom (pipe.readEnd());
        EXPECT_EQ (result.password, c.password);
        EXPECT_EQ (result.problem, c.problem);
        // Holds for accepted and refused texts alike.
        EXPECT_FALSE (isOpen (pipe.readEnd()));
    }
}

// Only the read end of a pipe is read: a file would keep the password on
// disk, and a descriptor of another use is left as it is.
TEST (PasswordHandOver, OnlyTheReadEndOfAPipeThatEndsInTimeIsTaken)
{
    const auto file = juce::File::createTempFile (".txt");
    ASSERT_TRUE (file.replaceWithText ("demo"));
    // Open for reading, so the refusal comes from its being a file and not from its direction.
    const int fileFd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (fileFd, 0);
    auto fromFile = PasswordHandOver::readFrom (fileFd);
    EXPECT_FALSE (fromFile.password.has_value());
    EXPECT_EQ (fromFile.problem, "descriptor " + juce::String (fileFd) + " is not the read end of a pipe");
    EXPECT_TRUE (isOpen (fileFd));
    ::close (fileFd);
    file.deleteFile();

    {
        // The write end has to stay open to be offered as the wrong end. The test closes the read
        // end itself afterwards, since a refused descriptor is not taken over and ~Pipe closes
        // only the write end.
        Pipe pipe ("demo", false);
        auto fromWriteEnd = PasswordHandOver::readFrom (pipe.ends[1]);
        EXPECT_FALSE (fromWriteEnd.password.has_value());
        EXPECT_TRUE (fromWriteEnd.problem.endsWith ("is not the read end of a pipe"));
        ::close (pipe.readEnd());
    }

    // A writer that never ends its pipe holds the start only this long.
    Pipe neverEnded ("demo", false);
    const auto started = std::chrono::steady_clock::now();
    // "demo" is there at once, but without the end of the pipe nothing tells whether more will
    // follow, so it is refused when the 300 ms are over.
    auto late = PasswordHandOver::readFrom (neverEnded.readEnd(), 300);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE (late.password.has_value());
    EXPECT_EQ (late.problem, "the pipe did not end within 300 ms");
    EXPECT_GE (waited, std::chrono::milliseconds (290));
    EXPECT_LT (waited, std::chrono::seconds (5));
    EXPECT_FALSE (isOpen (neverEnded.readEnd()));
}

TEST (PasswordHandOver, TheEnvironmentNamesTheDescriptor)
{
    // A null value leaves the variable unset, which differs from setting it to an empty text. It
    // is removed again after reading so that it cannot reach a later call.
    const auto readWith = [] (const char* value) {
        if (value == nullptr)
            ::unsetenv (PasswordHandOver::variableName);
        else
            ::setenv (PasswordHandOver::variableName, value, 1);
        auto result = PasswordHandOver::readFromEnvironment();
        ::unsetenv (PasswordHandOver::variableName);
        return result;
    };
    const auto none = readWith (nullptr);
    EXPECT_FALSE (none.password.has_value());
    // Unset and empty both mean that no password was offered, which is no error.
    EXPECT_EQ (none.problem, "");
    EXPECT_EQ (readWith ("").problem, "");
    // Covers standard streams, a negative number, a word, a number followed by a blank and a
    // number far above the descriptors in use.
    for (const char* notOne : { "0", "2", "-5", "three", "3 ", "123456" })
    {
        SCOPED_TRACE (notOne);
        const auto result = readWith (notOne);
        EXPECT_FALSE (result.password.has_value());
        EXPECT_TRUE (result.problem.startsWith ("RACKWEAVE_PASSWORD_FD names no descriptor of a pipe")) << result.problem;
    }

    Pipe pipe ("demo\n");
    const auto result = readWith (juce::String (pipe.readEnd()).toRawUTF8());
    EXPECT_EQ (result.password, juce::String ("demo"));
}

// A handed password becomes the account's password (the setting's Base64
// form), kept out of user.xml and out of the log; a refusal is logged.
TEST (PasswordHandOver, AppliedItBecomesTheAccountsPasswordAndStaysOutOfFileAndLog)
{
    const auto folder = juce::File::createTempFile ("").getNonexistentSibling();
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("user.xml");
    {
        // The block ends the life of the settings and the log before user.xml is read below.
        rkw::UserSettings settings (file, std::make_shared<rkw::InMemoryCredentialStore>());
        rkw::test::LogCapture log;
        PasswordHandOver::apply ({ juce::String::fromUTF8 ("s\xc3\xa9same"), {} }, settings);
        EXPECT_EQ (settings.getValue ("password"), juce::Base64::toBase64 (juce::String::fromUTF8 ("s\xc3\xa9same")));
        EXPECT_EQ (rkw::UserSettings::plainPasswordOf (settings.getValue ("password")), juce::String::fromUTF8 ("s\xc3\xa9same"));
        EXPECT_TRUE (log.contains (" password handed over at start, set as the account's password"));

        PasswordHandOver::apply ({ std::nullopt, "the pipe held no password" }, settings);
        EXPECT_TRUE (log.contains (" ERROR, password hand-over refused: the pipe held no password"));
        // A refusal must leave the password set before it in place.
        EXPECT_EQ (rkw::UserSettings::plainPasswordOf (settings.getValue ("password")), juce::String::fromUTF8 ("s\xc3\xa9same"));
        const auto lines = log.snapshot().size();
        // An empty result adds no line to the log, so an ordinary start says nothing about
        // passwords.
        PasswordHandOver::apply ({}, settings);
        EXPECT_EQ (log.snapshot().size(), lines);
        // "same" is the plain ASCII end of the password and is found however the accented letter
        // before it is written.
        for (const auto& line : log.snapshot())
            EXPECT_EQ (line.find ("same"), std::string::npos) << line;
    }
    const auto written = file.loadFileAsString();
    // Shows that the file was written at all. A missing file loads as an empty text, and the two
    // checks after this would pass on it.
    EXPECT_TRUE (written.contains ("<settings"));
    EXPECT_FALSE (written.containsIgnoreCase ("password"));
    EXPECT_FALSE (written.contains (juce::Base64::toBase64 (juce::String::fromUTF8 ("s\xc3\xa9same"))));
    folder.deleteRecursively();
}
