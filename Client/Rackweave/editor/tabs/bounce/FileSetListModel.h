#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The source list of the BOUNCE tab: the files the next bounce processes,
// with their durations. Clicking a row only moves the highlight.
class FileSetListModel : public juce::ListBoxModel
{
public:
    // The rows read nodes of the file store's tree under its lock.
    explicit FileSetListModel (const juce::CriticalSection& treeLock);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    std::vector<juce::ValueTree> files;

private:
    const juce::CriticalSection& treeLock;
};
