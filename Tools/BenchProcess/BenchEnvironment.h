#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rkw::bench
{
// What a measuring program needs around a processor: private user and shared
// data folders (never the user's own profile), JUCE's message manager on the
// calling thread, and a way to preset user.xml before the
// first Session reads it.
class BenchEnvironment
{
public:
    BenchEnvironment();
    ~BenchEnvironment();

    BenchEnvironment (const BenchEnvironment&) = delete;
    BenchEnvironment& operator= (const BenchEnvironment&) = delete;

    const std::string& folder() const { return root; }

    // Writes the given settings into user.xml of the private user folder.
    static void writeUserSettings (const std::vector<std::pair<juce::String, juce::String>>& values);

    // Runs the message loop until condition() holds or timeoutMs pass.

private:
    std::string root;
    juce::ScopedJuceInitialiser_GUI juceInit;
};
}
