#pragma once

#include <juce_core/juce_core.h>

// One step of the guided tour: where the note box is centred (editor
// coordinates), which tab it shows, where its arrow points and its text.
struct TourStep
{
    enum Arrow { none = 0, up = 1, down = 2, left = 3, right = 4 };

    int centreX = 0;
    int centreY = 0;
    int tab = 0;
    int arrow = none;
    juce::String text;
};

// The tour's web addresses: configuration of the build (environment
// RACKWEAVE_SUPPORT_URL and RACKWEAVE_TUTORIAL_URL_1 .. _4), not its logic.
struct TourLinks
{
    juce::String support;
    juce::String tutorials[4];

    static TourLinks fromEnvironment()
    {
        TourLinks links;
        links.support = juce::SystemStats::getEnvironmentVariable ("RACKWEAVE_SUPPORT_URL",
                                                                   "https://www.tallowmere.com/support");
        for (int i = 0; i < 4; ++i)
            links.tutorials[i] = juce::SystemStats::getEnvironmentVariable (
                "RACKWEAVE_TUTORIAL_URL_" + juce::String (i + 1),
                "https://www.tallowmere.com/tutorials/" + juce::String (i + 1));
        return links;
    }
};
