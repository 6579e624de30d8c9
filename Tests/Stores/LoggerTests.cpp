/*
 * These tests pin down what the logger puts on disk and where the data folders lie. Logger tests
 * work in a scratch folder of their own: they send lines, flush or let the logger go out of scope,
 * then read the file back. That order matters, since lines wait in a buffer, and lines from a
 * real-time thread wait in a limited number of slots, before they reach the file. The DataPaths
 * tests redirect the base folders through environment variables or pass paths in directly, and
 * compare full path names.
 */
#include "DataPaths.h"
#include "StoreTestSupport.h"
#include "TimestampLogger.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <regex>
#include <thread>

using rkw::DataPaths;
using rkw::TimestampLogger;
using rkw::test::LogCapture;
using rkw::test::ScratchFolder;
using rkw::test::ScopedEnv;

namespace
{
// Gives the milliseconds since the epoch for a local time in May 2024; tm_mon counts from 0, so 4
// is May. May has 31 days, so day 31 is not carried over into the next month by mktime.
juce::int64 localMillis (int day, int hour, int minute, int second, int millis)
{
    std::tm t {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 4;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies; a fixed 0 or 1 could
    // shift the hour in some time zones.
    t.tm_isdst = -1;
    return static_cast<juce::int64> (std::mktime (&t)) * 1000 + millis;
}

// Matches a complete line after its CR is taken off, such as "[03:09:05:07.004] worker 2 17 end".
// The closing "end" shows that the line was not cut short, and since regex_match must cover the
// whole text, two lines run together fail.
const std::regex wholeLine (R"(\[\d\d:\d\d:\d\d:\d\d\.\d\d\d\] [a-z]+ \d+ \d+ end)");

// Splits at LF only, so the CR stays at the end of each line for the caller to check. The empty
// piece after the last LF is removed.
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    lines.removeEmptyStrings();
    return lines;
}
}

TEST (TimestampLogger, StampIsDayFirstLocalTimeWithMilliseconds)
{
    struct Case { int day, hour, minute, second, millis; const char* expected; };
    // The day comes before the hour and no month is shown. Each field is padded with zeros: 4 ms
    // gives "004" and 50 ms gives "050".
    const Case cases[] = {
        { 3, 9, 5, 7, 4,       "[03:09:05:07.004]" },
        { 31, 23, 59, 59, 999, "[31:23:59:59.999]" },
        { 1, 0, 0, 0, 0,       "[01:00:00:00.000]" },
        { 12, 13, 0, 30, 50,   "[12:13:00:30.050]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TimestampLogger::formatTimestamp (localMillis (c.day, c.hour, c.minute, c.second, c.millis)), c.expected);
}

// The text that was in the file first must survive, so the logger has to append. There is no
// flush() here: the inner scope ends the logger's life, and that alone must bring both lines to
// disk before the file is read.
TEST (TimestampLogger, WritesOneStampedCrLfLineAndAppends)
{
    ScratchFolder folder;
    const auto file = folder.child ("log.txt");
    file.replaceWithText ("earlier line\r\n");
    {
        TimestampLogger logger (file);
        // Messages bring their own leading space, because the logger puts nothing between the
        // closing bracket of the stamp and the text.
        logger.logMessage (" session created");
        logger.logMessage (juce::String::fromUTF8 (" text \xc3\xa9\xe2\x82\xac unchanged"));
    }
    const auto text = rkw::test::readBytes (file);
    // The match runs on UTF-8 bytes, so the accented letter is c3 a9 and the euro sign e2 82 ac.
    // Both must arrive as they were sent.
    const std::regex expected (R"(earlier line\r\n\[\d\d:\d\d:\d\d:\d\d\.\d\d\d\] session created\r\n\[\d\d:\d\d:\d\d:\d\d\.\d\d\d\] text \xc3\xa9\xe2\x82\xac unchanged\r\n)");
    EXPECT_TRUE (std::regex_match (text.toStdString(), expected)) << text;
}

TEST (TimestampLogger, FlushTimerPutsBufferedLinesOnDisk)
{
    ScratchFolder folder;
    const auto file = folder.child ("log.txt");
    TimestampLogger logger (file);
    logger.logMessage (" buffered line");
    // The line sits in the 16384-byte buffer until the 500 ms flush.
    EXPECT_FALSE (file.loadFileAsString().contains ("buffered line"));
    // The test never calls flush() itself, so the line can only get to the file through the
    // logger's own timer while messages are being pumped.
    EXPECT_TRUE (rkw::test::pumpUntil ([&] { return file.loadFileAsString().contains ("buffered line"); }, 3000));
}

// Walks one logger through four states: no file yet, switched off, writing to one file, then to
// another. Each line carries its own text, so the end of the test can tell which file it went to.
TEST (TimestampLogger, LogSettingsDecideWhereLinesGo)
{
    ScratchFolder folder;
    const auto first = folder.child ("first.txt");
    const auto second = folder.child ("sub/second.txt");
    // The folder has to be there first: as the test with the missing folder shows, the logger does
    // not create it.
    folder.child ("sub").createDirectory();

    TimestampLogger logger;
    logger.logMessage (" before any file");
    logger.applyLogSettings ("no", first.getFullPathName());
    logger.logMessage (" while switched off");
    // Flushing without an open file must do nothing, and above all must not create the file named
    // in the settings.
    logger.flush();
    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (logger.isWriting());

    logger.applyLogSettings ("yes", first.getFullPathName());
    logger.logMessage (" into first");
    logger.flush();
    EXPECT_TRUE (first.loadFileAsString().contains ("into first"));

    // A new path while logging is on moves the output over; the first file keeps what it had and
    // gets nothing more.
    logger.applyLogSettings ("yes", second.getFullPathName());
    logger.logMessage (" into second");
    logger.flush();
    // Switching off keeps the open file in use.
    logger.applyLogSettings ("no", first.getFullPathName());
    logger.logMessage (" still second");
    logger.flush();

    const auto firstText = first.loadFileAsString();
    const auto secondText = second.loadFileAsString();
    EXPECT_TRUE (firstText.contains ("into first"));
    EXPECT_FALSE (firstText.contains ("second"));
    EXPECT_TRUE (secondText.contains ("into second"));
    EXPECT_TRUE (secondText.contains ("still second"));
    // Lines logged while no file was open are gone. They are not held back and written to the
    // first file that opens.
    for (auto* stray : { "before any file", "while switched off" })
        EXPECT_FALSE (firstText.contains (stray) || secondText.contains (stray)) << stray;
}

TEST (TimestampLogger, UnopenableFileDropsLinesQuietly)
{
    ScratchFolder folder;
    TimestampLogger logger (folder.child ("missing-folder/log.txt"));
    logger.logMessage (" dropped");
    logger.flush();
    EXPECT_FALSE (logger.isWriting());
    EXPECT_FALSE (folder.child ("missing-folder/log.txt").exists());
}

// Four ordinary threads and one real-time thread write at once. Ordinary lines must all arrive, 4
// * 2000 = 8000 of them, while real-time lines may be dropped as long as each drop is counted.
TEST (TimestampLogger, ConcurrentAndRealtimeLinesStayWhole)
{
    ScratchFolder folder;
    const auto file = folder.child ("log.txt");
    constexpr int threads = 4, perThread = 2000, realtimeLines = 2000;
    // Kept outside the block because the logger is gone by the time the file is read.
    std::uint64_t dropped = 0;
    {
        TimestampLogger logger (file);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([&, t] {
                for (int i = 0; i < perThread; ++i)
                    logger.logMessage (" worker " + juce::String (t) + " " + juce::String (i) + " end");
            });
        std::atomic<bool> realtimeDone { false };
        workers.emplace_back ([&] {
            // Marks this thread as real-time while the object lives, which sends its lines through
            // the slots instead of the ordinary path.
            const TimestampLogger::RealtimeThreadScope realtime;
            for (int i = 0; i < realtimeLines; ++i)
            {
                // The 9 lies outside the worker numbers 0 to 3 and gives the line the two numbers
                // that wholeLine expects.
                logger.logMessage (" realtime 9 " + juce::String (i) + " end");
                if (i % 64 == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
            realtimeDone = true;
        });
        for (auto& w : workers)
            w.join();
        // All threads have been joined, so nothing is added any more. The flush moves the waiting
        // real-time lines to the file, and after it every line is either written or counted as
        // dropped.
        logger.flush();
        dropped = logger.getDroppedRealtimeLines();
    }

    int worker = 0, realtime = 0;
    for (const auto& line : linesOf (rkw::test::readBytes (file)))
    {
        ASSERT_TRUE (line.endsWith ("\r")) << line;
        const auto body = line.dropLastCharacters (1).toStdString();
        if (body.find ("real-time lines dropped") != std::string::npos)
            continue;
        ASSERT_TRUE (std::regex_match (body, wholeLine)) << body;
        (body.find ("realtime") != std::string::npos ? realtime : worker)++;
    }
    EXPECT_EQ (worker, threads * perThread);
    // Written plus dropped must come to 2000, so no real-time line disappears without being
    // counted.
    EXPECT_EQ (static_cast<std::uint64_t> (realtime) + dropped, static_cast<std::uint64_t> (realtimeLines));
    // Without this check the test would also pass if every real-time line had been dropped.
    EXPECT_GT (realtime, 0);
}

TEST (TimestampLogger, RealtimeLinesWaitForTheFlushAndOverflowIsCounted)
{
    ScratchFolder folder;
    const auto file = folder.child ("log.txt");
    TimestampLogger logger (file);
    // With 256 slots this sends 300 lines, numbered 0 to 299. No flush is called meanwhile, so 0
    // to 255 fill the slots and the other 44 find no room.
    constexpr int sent = TimestampLogger::realtimeSlots + 44;
    std::thread ([&] {
        const TimestampLogger::RealtimeThreadScope realtime;
        for (int i = 0; i < sent; ++i)
            logger.logMessage (" rt " + juce::String (i));
        // A line longer than a slot is cut, never spills into the next.
        logger.logMessage (" long " + juce::String::repeatedString ("x", 1000));
    }).join();
    // The 44 numbered lines and the long one after them make 45. The count can be read before any
    // flush.
    EXPECT_EQ (logger.getDroppedRealtimeLines(), 45u);
    logger.flush();
    const auto text = rkw::test::readBytes (file);
    EXPECT_TRUE (text.contains ("] rt 0\r\n"));
    EXPECT_TRUE (text.contains ("] rt 255\r\n"));
    EXPECT_FALSE (text.contains ("] rt 256\r\n"));
    // The flush also writes a line of the logger's own that tells how many were dropped.
    EXPECT_TRUE (text.contains (" logger, real-time lines dropped: 45\r\n"));
}

// The two base folders differ, so a user item looked up below the shared folder, or the reverse,
// fails. The log file lies on the desktop and follows neither variable.
TEST (DataPaths, LayoutBelowEachBaseFolder)
{
    ScratchFolder folder;
    const ScopedEnv user ("RACKWEAVE_USER_DATA", folder.child ("u").getFullPathName());
    const ScopedEnv shared ("RACKWEAVE_SHARED_DATA", folder.child ("s").getFullPathName());
    const auto u = folder.child ("u/Application Support/Tallowmere/Rackweave");
    const auto s = folder.child ("s/Application Support/Tallowmere/Rackweave");
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    struct Case { DataPaths::Item item; juce::File expected; };
    const Case cases[] = {
        { DataPaths::Item::userSettings,            u.getChildFile ("user.xml") },
        { DataPaths::Item::userPresets,             u.getChildFile ("presets.xml") },
        { DataPaths::Item::factoryPresets,          s.getChildFile ("presets.xml") },
        { DataPaths::Item::equipmentImagesFolder,   s.getChildFile ("Images/Equipment") },
        { DataPaths::Item::thumbsFolder,            s.getChildFile ("Images/Thumbs") },
        { DataPaths::Item::serverBackgroundsFolder, s.getChildFile ("Images/Servers/Backgrounds") },
        { DataPaths::Item::defaultLogFile,          desktop.getChildFile ("Tallowmere.txt") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DataPaths::get (c.item).getFullPathName(), c.expected.getFullPathName());
}

TEST (DataPaths, RelativeOrEmptyOverridesAreIgnored)
{
    for (auto* value : { "relative/folder", "" })
    {
        // ScopedEnv removes the variable when it is given an empty value, so that pass runs with
        // no override set.
        const ScopedEnv user ("RACKWEAVE_USER_DATA", value);
        const auto base = DataPaths::getBaseFolder (DataPaths::Base::user);
        EXPECT_TRUE (juce::File::isAbsolutePath (base.getFullPathName()));
        EXPECT_FALSE (base.getFullPathName().contains ("relative"));
    }
    const ScopedEnv shared ("RACKWEAVE_SHARED_DATA", "");
    EXPECT_EQ (DataPaths::getBaseFolder (DataPaths::Base::shared).getFullPathName(), "/usr/local/share");
}

// An installed copy finds its shared data from where its module lies: a
// system or per-user prefix, a plug-in linked in from elsewhere, or nothing.
TEST (DataPaths, AnInstalledModuleFindsTheShareFolderOfItsPrefix)
{
    ScratchFolder folder;
    const auto prefix = folder.child ("usr");
    const auto home = folder.child ("home");
    // This folder is never created: the configured prefix is the last resort and is returned
    // without a look at whether it exists.
    const auto configured = folder.child ("configured/share");
    // ASSERT_TRUE leaves only the function it stands in, here the lambda, so a failure is reported
    // but the test goes on.
    const auto makeData = [] (const juce::File& share)
    { ASSERT_TRUE (share.getChildFile (DataPaths::dataFolder).createDirectory().wasOk()); };

    makeData (prefix.getChildFile ("share"));
    struct Case { const char* module; juce::File expected; };
    // The prefix lies six levels above the module in the bundle, three above the plain library and
    // two above the program, so a fixed number of steps up would not do. The module files
    // themselves do not exist; only their paths count.
    const Case installed[] = {
        { "lib/vst3/Rackweave.vst3/Contents/x86_64-linux/Rackweave.so", prefix.getChildFile ("share") },
        { "lib/vst/libRackweave.so",                                    prefix.getChildFile ("share") },
        { "bin/Rackweave",                                              prefix.getChildFile ("share") },
    };
    for (const auto& c : installed)
        EXPECT_EQ (DataPaths::installedSharedBase (prefix.getChildFile (c.module), home, configured).getFullPathName(),
                   c.expected.getFullPathName()) << c.module;

    // A bundle copied into ~/.vst3 has no prefix above it: the per-user data
    // folder, then the configured prefix.
    const auto copied = home.getChildFile (".vst3/Rackweave.vst3/Contents/x86_64-linux/Rackweave.so");
    EXPECT_EQ (DataPaths::installedSharedBase (copied, home, configured).getFullPathName(),
               configured.getFullPathName());
    // The same call now gives another answer because the data folder has appeared below the home
    // folder, which comes before the configured prefix.
    makeData (home.getChildFile (".local/share"));
    EXPECT_EQ (DataPaths::installedSharedBase (copied, home, configured).getFullPathName(),
               home.getChildFile (".local/share").getFullPathName());

    // A share folder without the data folder is no install of ours.
    const auto other = folder.child ("opt");
    ASSERT_TRUE (other.getChildFile ("share/doc").createDirectory().wasOk());
    // The home folder used so far holds data by now and would answer first, so a home that does
    // not exist is passed instead.
    EXPECT_EQ (DataPaths::installedSharedBase (other.getChildFile ("lib/vst/libRackweave.so"), folder.child ("nohome"),
                                               configured).getFullPathName(),
               configured.getFullPathName());
}
