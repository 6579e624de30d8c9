#include "MachineStall.h"

#include <gtest/gtest.h>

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
constexpr int maxAttempts = 3;
constexpr const char* attemptVariable = "RKW_STALL_ATTEMPT";

std::mutex notesLock;
std::string currentNotes;

constexpr const char* dataVariables[] = { "RACKWEAVE_USER_DATA", "RACKWEAVE_SHARED_DATA" };
std::vector<std::pair<bool, std::string>> savedEnvironment;
std::vector<char*> arguments;

struct Outcome
{
    std::vector<std::string> failedTests;
    bool everyFailureStalled = true;
    std::string firstNote;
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
        outcome.failedTests.push_back (std::string (info.test_suite_name()) + "." + info.name());
        const auto notes = MachineStall::notedInCurrentTest();
        if (notes.empty())
            outcome.everyFailureStalled = false;
        else if (outcome.firstNote.empty())
            outcome.firstNote = notes;
    }

private:
    Outcome& outcome;
};

Outcome outcome;
}

void MachineStall::note (const std::string& what)
{
    std::lock_guard<std::mutex> g (notesLock);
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
    const int attempt = previous != nullptr ? std::atoi (previous) : 1;
    if (attempt >= maxAttempts)
    {
        std::cout << "\nThe machine stalled in every one of " << maxAttempts << " attempts; the failure stands.\n";
        return status;
    }
    std::string filter = "--gtest_filter=";
    for (std::size_t i = 0; i < outcome.failedTests.size(); ++i)
        filter += (i == 0 ? "" : ":") + outcome.failedTests[i];
    std::cout << "\nThe failure above followed a stall of the machine (" << outcome.firstNote
              << "); running the failed tests again, attempt " << attempt + 1 << " of " << maxAttempts << ".\n"
              << std::flush;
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
    execv ("/proc/self/exe", args.data());
    std::cout << "could not run the program again\n";
    return status;
}
}
