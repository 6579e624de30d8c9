#include "MachineStall.h"
#include "TempDataFolders.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    // The arguments as given, for a rerun after a stall of the machine.
    rkw::test::MachineStall::watch (argc, argv);
    // A child process left running after this program ended is named by the
    // command that started it (the test command looks for such leftovers).
    std::string command;
    for (int i = 0; i < argc; ++i)
        command += (i == 0 ? "" : " ") + std::string (argv[i]);
    setenv ("RKW_TEST_COMMAND", command.c_str(), 1);
    ::testing::InitGoogleTest (&argc, argv);
    int status = 0;
    {
        // Every test program runs on private data folders, never the user's own.
        rkw::test::TempDataFolders folders;
        juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        status = RUN_ALL_TESTS();
    }
    return rkw::test::MachineStall::finish (status);
}
