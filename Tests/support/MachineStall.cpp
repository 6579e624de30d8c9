/*
 * Gathers notes for the running test, records failed tests through a GoogleTest listener and, when
 * each failure has a note, replaces the process with a new run of just those tests. watch saves
 * the arguments and environment and installs the listener, the listener fills outcome during the
 * run, and finish reads it all, so they must come in that order. The new run inherits no memory,
 * so the attempt number travels in an environment variable.
 */
#include "MachineStall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

namespace rkw::test
{
namespace
{
constexpr int defaultAttempts = 3;
constexpr const char* attemptVariable = "RKW_STALL_ATTEMPT";
// How many attempts a program makes at most (1: a stall reruns nothing).
constexpr const char* attemptsVariable = "RKW_STALL_ATTEMPTS";
// A file that each rerun appends its tests to, one line a test: its name,
// the attempt and what it noted, tab-separated. The test command lists them.
constexpr const char* rerunLogVariable = "RKW_STALL_RERUN_LOG";

// Guards currentNotes, so that a thread other than the test's can call note.
std::mutex notesLock;
std::string currentNotes;

constexpr const char* dataVariables[] = { "RACKWEAVE_USER_DATA", "RACKWEAVE_SHARED_DATA" };
// One entry for each of dataVariables in the same order, as finish pairs them by index; the bool
// tells an unset variable from an empty one.
std::vector<std::pair<bool, std::string>> savedEnvironment;
std::vector<char*> arguments;

struct FailedTest
{
    std::string name;
    std::string notes;
};

struct Outcome
{
    std::vector<FailedTest> failedTests;
    // One failure without a note turns this false for good. It is also true when nothing failed,
    // so finish checks failedTests as well.
    bool everyFailureStalled = true;
};

class StallListener : public ::testing::EmptyTestEventListener
{
public:
    explicit StallListener (Outcome& o) : outcome (o) {}

    void OnTestStart (const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> g (notesLock);
        currentNotes.clear();
    }

    void OnTestEnd (const ::testing::TestInfo& info) override
    {
        if (! info.result()->Failed())
            return;
        const auto notes = MachineStall::notedInCurrentTest();
        outcome.failedTests.push_back ({ std::string (info.test_suite_name()) + "." + info.name(), notes });
        if (notes.empty())
            outcome.everyFailureStalled = false;
    }

private:
    Outcome& outcome;
};

Outcome outcome;

int attemptsAllowed()
{
    const char* value = std::getenv (attemptsVariable);
    // Unset or empty gives the default; atoi makes 0 of text that doesn't start with a number, and
    // max raises that to 1, so "0" and "abc" both mean no rerun.
    return value != nullptr && *value != 0 ? std::max (1, std::atoi (value)) : defaultAttempts;
}

void recordRerun (int attempt, int attempts)
{
    const char* path = std::getenv (rerunLogVariable);
    if (path == nullptr || *path == 0)
        return;
    if (FILE* f = std::fopen (path, "a"))
    {
        // One write a line: programs running side by side append to one file.
        for (const auto& t : outcome.failedTests)
        {
            const auto line = t.name + "\tattempt " + std::to_string (attempt) + " of " + std::to_string (attempts) + "\t" + t.notes + "\n";
            std::fwrite (line.data(), 1, line.size(), f);
            std::fflush (f);
        }
        std::fclose (f);
    }
}
}

void MachineStall::note (const std::string& what)
{
    std::lock_guard<std::mutex> g (notesLock);
    // Text already contained in the notes is not added again: noting "a", "b", "a" leaves "a; b".
    if (currentNotes.find (what) == std::string::npos)
        currentNotes += (currentNotes.empty() ? "" : "; ") + what;
}

std::string MachineStall::notedInCurrentTest()
{
    std::lock_guard<std::mutex> g (notesLock);
    return currentNotes;
}

void MachineStall::watch (int argc, char** argv)
{
    // Copies the pointers because InitGoogleTest later removes its own flags from argv, and a
    // rerun needs them too.
    arguments.assign (argv, argv + argc);
    for (const char* name : dataVariables)
    {
        const char* value = std::getenv (name);
        savedEnvironment.emplace_back (value != nullptr, value != nullptr ? value : "");
    }
    ::testing::UnitTest::GetInstance()->listeners().Append (new StallListener (outcome));
}

int MachineStall::finish (int status)
{
    if (status == 0 || outcome.failedTests.empty() || ! outcome.everyFailureStalled)
        return status;

    const char* previous = std::getenv (attemptVariable);
    // The first run finds no variable and counts as 1. With three attempts allowed, runs 1 and 2
    // can start another, and run 3 returns its status.
    const int attempt = previous != nullptr ? std::atoi (previous) : 1;
    const int attempts = attemptsAllowed();
    if (attempt >= attempts)
    {
        if (attempts > 1)
            std::cout << "\nThe machine stalled in every one of " << attempts << " attempts; the failure stands.\n";
        else
            std::cout << "\nThe failure above followed a stall of the machine (" << outcome.failedTests[0].notes
                      << "); this run makes no second attempt.\n";
        return status;
    }
    std::string filter = "--gtest_filter=";
    // Failed tests A.x and B.y give "--gtest_filter=A.x:B.y".
    for (std::size_t i = 0; i < outcome.failedTests.size(); ++i)
        filter += (i == 0 ? "" : ":") + outcome.failedTests[i].name;
    std::cout << "\nThe failure above followed a stall of the machine (" << outcome.failedTests[0].notes
              << "); running the failed tests again, attempt " << attempt + 1 << " of " << attempts << ".\n"
              << std::flush;
    recordRerun (attempt + 1, attempts);
    setenv (attemptVariable, std::to_string (attempt + 1).c_str(), 1);
    // The rerun makes its own data folders, as this run did.
    for (std::size_t i = 0; i < savedEnvironment.size(); ++i)
    {
        if (savedEnvironment[i].first)
            setenv (dataVariables[i], savedEnvironment[i].second.c_str(), 1);
        else
            unsetenv (dataVariables[i]);
    }
    // The same program with the same arguments; the last filter wins.
    std::vector<char*> args (arguments);
    args.push_back (filter.data());
    args.push_back (nullptr);
    // Returns only on failure, so the log and the flushed output have to be finished before it.
    // The path names the running binary whatever argv[0] or the working folder is.
    execv ("/proc/self/exe", args.data());
    std::cout << "could not run the program again\n";
    return status;
}
}
