#include "MachineStall.h"
#include "TempDataFolders.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // The arguments as given, for a rerun after a stall of the machine.
    rkw::test::MachineStall::watch (argc, argv);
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
