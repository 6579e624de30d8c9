#pragma once

#include "PeakData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One playback channel of the SOURCE tab: the server file it holds with that
// channel's waveform, a drop target for files dragged from the file tree, a
// "Clear" menu, and presses and drags over the waveform turned into a play
// position and a loop range. It plays nothing itself: every action leaves
// through a callback that the tab binds.
class ChannelComp : public juce::Component,
                    public juce::DragAndDropTarget
{
public:
    static constexpr int waveformLeft = 50;
    static constexpr int labelWidth = 45;
    static constexpr int dragThreshold = 6;

    explicit ChannelComp (int channelNumber);

    void setPeaks (const std::vector<rkw::MinMax>& newPeaks, juce::Colour colour);
    void clear();
    void setFile (const juce::String& path, bool shouldShowName);

    // Mouse x to a fraction of the waveform area, 0.0 to 1.0.
    float positionAt (int x) const;
    juce::Rectangle<int> getWaveformArea() const;
    // The name drawn for a server path: the part after its last "/".
    static juce::String displayName (const juce::String& path);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // The "Clear" menu's choice, as the asynchronous menu delivers it.
    void handleMenuResult (int result);

    std::function<void (int, const juce::String&)> onFileDropped;
    std::function<void (int)> onClear;
    std::function<void()> onClicked;
    std::function<void (float)> onPositionClicked;
    std::function<void (float, float)> onLoopDragged;
    std::function<void (float, float)> onLoopSet;

    const int channelNumber;
    juce::Label label;
    std::vector<rkw::MinMax> peaks;
    juce::Colour peakColour;
    juce::String fileName;
    juce::String placeholder;
    bool showName = true;
    float widthScale = 1.0f;
    bool dragOver = false;
    float pressPosition = 0.0f;
    int pressX = 0;
    bool dragging = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelComp)
};
