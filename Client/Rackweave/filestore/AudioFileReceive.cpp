#include "AudioFileReceive.h"

#include "LogText.h"

namespace rkw
{
AudioFileReceive::AudioFileReceive (const juce::File& targetFile, juce::int64 timeReference, juce::int64 totalSamples)
    : WavPackStreamDecoder (targetFile, timeReference, totalSamples)
{
    juce::Logger::writeToLog (" audio file receive, start: " + LogText::outside (target.getFullPathName()));
}

AudioFileReceive::~AudioFileReceive()
{
    const auto total = getTotalSamples();
    const auto written = getSamplesWritten();

    // Without its complete command the length is unknown even when the
    // server announced none: a cut stream must not pass as a whole one.
    if (! completeCommandSeen)
    {
        finishOutput (false);
        juce::Logger::writeToLog (" audio file receive, ended before its completion (" + juce::String (written)
                                  + " samples), deleting: " + LogText::outside (target.getFullPathName()));
        return;
    }
    if ((total > 0 && written < total) || hasFailed())
    {
        finishOutput (false);
        juce::Logger::writeToLog (" audio file receive, partial upload (" + juce::String (written) + "/" + juce::String (total)
                                  + " samples), deleting: " + LogText::outside (target.getFullPathName()));
        return;
    }

    // With nothing decoded there is no file to keep; a failed rename has
    // already been logged as an error and must not read as a success.
    const bool hadOutput = hasOutput();
    if (! finishOutput (true) && hadOutput)
        return;
    juce::Logger::writeToLog (" audio file receive, complete: " + LogText::outside (target.getFullPathName()));
}
}
