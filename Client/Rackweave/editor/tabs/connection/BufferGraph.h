#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

// A plot of a buffer's fill (0..1) over its last 130 readings, with a title
// and an "Underflow" mark that its owner sets and a click clears.
class BufferGraph : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    static constexpr int historyLength = 130;

    BufferGraph (const juce::String& title, const juce::Font& titleFont);

    // Appends one fill fraction (limited to 0..1) and repaints.
    void addValue (float fill);
    void clearHistory();

    void setUnderflow (bool on);
    bool hasUnderflow() const { return underflow; }
    const std::deque<float>& getHistory() const { return history; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void enablementChanged() override { repaint(); }

private:
    juce::String title;
    juce::Font titleFont;
    std::deque<float> history;
    bool underflow = false;
};
