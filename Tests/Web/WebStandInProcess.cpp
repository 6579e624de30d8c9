#include "WebStandInProcess.h"

namespace rkw::test
{
// The first match wins when a name repeats. A missing field and an empty one both give an empty
// string; formNames tells them apart.
juce::String StandInRequest::formValue (const juce::String& name) const
{
    for (auto& [key, value] : form)
        if (key == name)
            return value;
    return {};
}

juce::StringArray StandInRequest::formNames() const
{
    juce::StringArray names;
    for (auto& field : form)
        names.add (field.first);
    return names;
}

WebStandInProcess::WebStandInProcess (const juce::var& script)
{
    scriptFile.getFile().replaceWithText (juce::JSON::toString (script));
    start (scriptFile.getFile(), {});
}

WebStandInProcess::WebStandInProcess (const juce::File& script, const juce::StringArray& values)
{
    start (script, values);
}

void WebStandInProcess::start (const juce::File& script, const juce::StringArray& values)
{
    process = std::make_unique<juce::ChildProcess>();
    juce::StringArray args { RKW_TEST_PYTHON, RKW_WEB_STANDIN, "--script", script.getFullPathName(),
                             "--record", recordFile.getFile().getFullPathName() };
    for (auto& value : values)
        args.addArray ({ "--set", value });
    if (! process->start (args, juce::ChildProcess::wantStdOut))
        return;
    // The first line is "port <n>".
    juce::String line;
    char c = 0;
    // Reads one byte at a time so as not to block waiting for output beyond the first line. It
    // also stops if the child exits early.
    while (! line.endsWithChar ('\n') && process->readProcessOutput (&c, 1) == 1)
        line += juce::String::charToString (c);
    if (line.startsWith ("port "))
        port = line.substring (5).trim().getIntValue();
}

WebStandInProcess::~WebStandInProcess()
{
    // Runs before the members are destroyed, so the child is stopped before its temporary files
    // are deleted.
    if (process != nullptr && process->isRunning())
        process->kill();
}

juce::String WebStandInProcess::baseUrl() const
{
    return "http://127.0.0.1:" + juce::String (port) + "/";
}

std::vector<StandInRequest> WebStandInProcess::requests() const
{
    std::vector<StandInRequest> result;
    juce::StringArray lines;
    recordFile.getFile().readLines (lines);
    for (auto& line : lines)
    {
        // Each line holds one request, so a blank line must not be counted as one.
        if (line.trim().isEmpty())
            continue;
        const auto entry = juce::JSON::parse (line);
        StandInRequest r;
        r.method = entry["method"].toString();
        r.path = entry["path"].toString();
        r.body = entry["body"].toString();
        if (auto* raw = entry["rawHeaders"].getArray())
            for (auto& h : *raw)
                r.rawHeaders.add (h.toString());
        if (auto* form = entry["form"].getArray())
            for (auto& pair : *form)
                r.form.emplace_back (pair[0].toString(), pair[1].toString());
        result.push_back (std::move (r));
    }
    return result;
}
}
