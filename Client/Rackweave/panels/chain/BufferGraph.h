#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

// The recent history of one stream buffer's fill level (0 empty to 1 full) as
// a filled area, newest value at the right edge, one pixel column per value.
// The owner lights "Underflow" when the buffer ran dry; a click acknowledges
// it. A disabled graph shows "Not Used". The owner adds values on the message
// thread; painting never waits for the lock.
class BufferGraph : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    static constexpr int capacity = 130;

    BufferGraph (const juce::String& title, const juce::Font& titleFont);

    void addValue (float value);
    void clearHistory();

    // Set by the owner, which then repaints.
    bool underflow = false;

    std::vector<float> getHistory() const;
    juce::Rectangle<int> getPlotArea() const { return plotArea; }
    juce::Path getPlotPath() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void rebuildPath();

    juce::Label titleLabel;
    juce::Path plotPath;
    std::deque<float> history;
    juce::Rectangle<int> plotArea;
    juce::CriticalSection lock;
};
