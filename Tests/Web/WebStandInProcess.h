#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace rkw::test
{
// One recorded request of the stand-in.
struct StandInRequest
{
    juce::String method, path, body;
    juce::StringArray rawHeaders;
    std::vector<std::pair<juce::String, juce::String>> form;

    juce::String formValue (const juce::String& name) const;
    juce::StringArray formNames() const;
};

// The web-site stand-in (Tools/WebStandIn) as a child process on an
// ephemeral loopback port, running the given script (a JSON object).
class WebStandInProcess
{
public:
    explicit WebStandInProcess (const juce::var& script);
    // A script file of the tree, with "NAME=VALUE" values for its placeholders.
    WebStandInProcess (const juce::File& script, const juce::StringArray& values);
    ~WebStandInProcess();

    bool isRunning() const { return port > 0; }
    int getPort() const { return port; }
    // "http://127.0.0.1:<port>/"
    juce::String baseUrl() const;

    std::vector<StandInRequest> requests() const;

private:
    void start (const juce::File& script, const juce::StringArray& values);

    juce::TemporaryFile scriptFile { ".json" };
    juce::TemporaryFile recordFile { ".jsonl" };
    std::unique_ptr<juce::ChildProcess> process;
    int port = 0;
};
}
