#pragma once

#include "MeterComp.h"
#include "Session.h"
#include "ShowingWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// The gain faders and level meters of one rack position, at the input or
// output edge of a title strip: -20..+20 dB per channel ("gain_left",
// "gain_right"), "Link L/R" at a fixed offset, the Standard/Analog mode and
// either "I/O Link" (the next position mirrors this one's gains) or "Balance"
// (corrects the imbalance the preceding device introduced). The rack tree is
// the source of truth: every change of it makes the strip re-read its own
// position and send that position's audio link 100 ms later.
//
// The meter timer runs while the strip shows; a strip of a slot that is not
// selected, or on a tab that is not shown, costs nothing.
//
// Widgets are touched on the message thread only. A rack-tree change made on
// another thread posts one refresh to the message thread; it never waits for
// the message thread.
class MeterGainComp : public juce::Component,
                      public juce::MultiTimer,
                      public juce::ValueTree::Listener,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener
{
public:
    enum TimerId { meterTimer = 0, sendTimer = 1 };
    static constexpr int meterIntervalMs = 30;
    static constexpr int sendDelayMs = 100;
    static constexpr int historySize = 50;
    // A correction this small or smaller is left alone, in dB.
    static constexpr float balanceThresholdDb = 0.2f;

    MeterGainComp (int position, rkw::Session& session, bool isChain);
    ~MeterGainComp() override;

    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void mouseDown (const juce::MouseEvent& e) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { rackChanged(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { rackChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { rackChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { rackChanged(); }

    // Re-reads the position's gains, link and mode, and schedules its audio link.
    void refreshFromRack();
    // Writes the negated gains into the next position and sends both at once.
    void applyIoLink();
    // Moves the gains by the mean of the imbalance history, when it matters.
    void applyBalance();

    int getPosition() const { return position; }
    float getLinkOffset() const { return linkOffset; }
    bool isStereo() const { return rightMeter.isVisible(); }
    // Adds one imbalance sample in dB to the history ring.
    void recordImbalance (float db);
    int getHistoryCount() const { return historyCount; }
    // The mean of the history, unwritten entries counting as 0.
    float balanceCorrection() const;

    juce::Slider leftFader, rightFader;
    juce::TextButton linkButton { "Link L/R" };
    juce::ComboBox modeSelector;
    juce::TextButton balanceButton { "Balance" };
    MeterComp leftMeter, rightMeter;
    juce::TextButton ioLinkButton { "I/O Link" };

protected:
    // The scales beside the meters and the faders; R is the faders' right edge.
    void paintScales (juce::Graphics& g, bool acrossRightMeter, int faderRight);

private:
    juce::ValueTree positionTree (int index) const;
    bool isAnalog (int index) const;
    void rackChanged();
    void addBalanceSample();
    void updateWidgetStates();
    template <typename W>
    static void setEnabledIfChanged (W& widget, bool enabled)
    {
        if (widget.isEnabled() != enabled)
            widget.setEnabled (enabled);
    }
    static void setVisibleIfChanged (juce::Component& widget, bool visible);

    const int position;
    float linkOffset = 0.0f;
    const bool isChain;
    rkw::Session& session;
    juce::ValueTree rack;
    std::array<float, historySize> balanceHistory {};
    int historyCount = 0;
    // One posted refresh at a time for changes made off the message thread.
    std::atomic<bool> refreshPosted { false };
    // The meters, the balance history and the widget states follow the
    // levels only while the strip shows.
    ShowingWatch meterTimerWhileShowing { *this, *this, meterTimer, meterIntervalMs };

    JUCE_DECLARE_NON_COPYABLE (MeterGainComp)
};
