/*
 * Edits and meters one rack position, with the rack tree between the widgets and the session. A
 * widget callback writes to the tree, the tree notifies this strip, and refreshFromRack copies the
 * values back into the widgets and starts the send timer, whose callback sends the audio link. I/O
 * Link skips that delay and sends two positions at once. Separately, each meter tick reads levels
 * from the session, feeds the meters and the balance history, and updates which widgets are shown
 * and enabled.
 */
#include "MeterGainComp.h"

#include "RackModel.h"

#include <cmath>

using rkw::RackModel;

MeterGainComp::MeterGainComp (int positionIndex, rkw::Session& s, bool chain)
    : position (positionIndex), isChain (chain), session (s), rack (s.getLiveRack())
{
    addMouseListener (this, true);

    for (auto* fader : { &leftFader, &rightFader })
    {
        fader->setSliderStyle (juce::Slider::LinearVertical);
        fader->setTextBoxStyle (juce::Slider::TextBoxAbove, false, 50, 18);
        fader->setRange (-20.0, 20.0, 0.1);
        fader->setColour (juce::Slider::trackColourId, juce::Colours::darkgrey.darker (0.4f));
        addAndMakeVisible (*fader);
        fader->addListener (this);
        fader->addMouseListener (this, true);
    }

    for (auto* toggle : { &linkButton, &ioLinkButton })
    {
        toggle->setClickingTogglesState (true);
        toggle->setColour (juce::TextButton::textColourOffId, juce::Colours::grey.darker (0.1f));
        toggle->setColour (juce::TextButton::textColourOnId, juce::Colours::lightgreen);
        addAndMakeVisible (*toggle);
        toggle->addListener (this);
    }

    modeSelector.addItem ("Standard", 1);
    modeSelector.addItem ("Analog", 2);
    modeSelector.addListener (this);
    modeSelector.setTooltip ("This changes the type of connection between the devices.  A standard connection is "
                             "routed through the converter in the digital domain and enables a digital gain, bypass, "
                             "and balance functionality.  Analog routes through a hardware relay for a full analog path.");
    modeSelector.setSelectedId (1, juce::dontSendNotification);
    // Stays hidden until a meter tick reports levels with hasAnalog set.
    addChildComponent (modeSelector);

    if (position > 0)
    {
        balanceButton.addListener (this);
        balanceButton.setTooltip ("Provides automatic left/right balance correction for any imbalance introduced by "
                                  "the preceding device.");
        addAndMakeVisible (balanceButton);
    }

    // Loading the widgets also starts the send timer, so a new strip sends its position's link
    // once even if nobody touches it.
    refreshFromRack();
    rack.addListener (this);
    balanceHistory.fill (0.0f);
    historyCount = 0;
}

MeterGainComp::~MeterGainComp()
{
    stopTimer (meterTimer);
    stopTimer (sendTimer);
    leftFader.removeListener (this);
    rightFader.removeListener (this);
    linkButton.removeListener (this);
    ioLinkButton.removeListener (this);
    balanceButton.removeListener (this);
    modeSelector.removeListener (this);
    rack.removeListener (this);
}

juce::ValueTree MeterGainComp::positionTree (int index) const
{
    if (index < 0 || index >= rack.getNumChildren())
        return {};
    return rack.getChild (index);
}

bool MeterGainComp::isAnalog (int index) const
{
    const auto p = positionTree (index);
    return p.isValid() && (bool) p.getProperty (RackModel::analog, false);
}

void MeterGainComp::rackChanged()
{
    // The tree notifies synchronously on the thread that made the change. On the message thread
    // the widgets are therefore up to date before setProperty returns, and the callbacks below
    // depend on that.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        refreshFromRack();
        return;
    }
    // exchange returns the previous value, so a burst of changes from another thread posts one
    // refresh until that refresh starts.
    if (refreshPosted.exchange (true))
        return;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MeterGainComp> (this)] {
        if (safe == nullptr)
            return;
        // Cleared before the tree is read, so a change that arrives during the refresh posts
        // another one instead of being lost.
        safe->refreshPosted.store (false);
        safe->refreshFromRack();
    });
}

void MeterGainComp::refreshFromRack()
{
    const auto p = positionTree (position);
    // Widgets are set without notification; otherwise each refresh would call the widget
    // listeners, which write to the tree again. A missing position shows 0 dB, unlinked and
    // Standard.
    leftFader.setValue ((double) p.getProperty (RackModel::gainLeft, 0.0), juce::dontSendNotification);
    rightFader.setValue ((double) p.getProperty (RackModel::gainRight, 0.0), juce::dontSendNotification);
    linkButton.setToggleState ((bool) p.getProperty (RackModel::gainLink, false), juce::dontSendNotification);
    modeSelector.setSelectedId ((bool) p.getProperty (RackModel::analog, false) ? 2 : 1, juce::dontSendNotification);
    if (linkButton.getToggleState())
        linkOffset = (float) (rightFader.getValue() - leftFader.getValue());
    // A running timer is not restarted, so a long fader drag keeps sending about every 100 ms
    // instead of waiting for the drag to end.
    if (! isTimerRunning (sendTimer))
        startTimer (sendTimer, sendDelayMs);
}

void MeterGainComp::sliderValueChanged (juce::Slider* slider)
{
    auto p = positionTree (position);
    if (slider == &leftFader)
    {
        if (p.isValid())
        {
            // The linked channel is written first and without telling this strip. A refresh at
            // this point would reload the dragged fader from its old stored gain, and the next
            // write would then store that old value. With an offset of 2, moving left to 5 stores
            // right 7, then left 5, and the second write refreshes both.
            if (linkButton.getToggleState())
                p.setPropertyExcludingListener (this, RackModel::gainRight, leftFader.getValue() + linkOffset, nullptr);
            p.setProperty (RackModel::gainLeft, leftFader.getValue(), nullptr);
        }
    }
    else if (slider == &rightFader)
    {
        if (p.isValid())
        {
            if (linkButton.getToggleState())
                p.setPropertyExcludingListener (this, RackModel::gainLeft, rightFader.getValue() - linkOffset, nullptr);
            p.setProperty (RackModel::gainRight, rightFader.getValue(), nullptr);
        }
    }
    else
    {
        return;
    }
    // Runs after the gains are stored, because applyIoLink reads them from the tree and not from
    // the faders.
    if (ioLinkButton.getToggleState())
        applyIoLink();
}

void MeterGainComp::buttonClicked (juce::Button* button)
{
    if (button == &linkButton)
    {
        auto p = positionTree (position);
        if (p.isValid())
            p.setProperty (RackModel::gainLink, linkButton.getToggleState(), nullptr);
        // The offset is right minus left at the moment of linking: left -1 and right 2 give 3,
        // which later moves keep by adding or subtracting it.
        if (linkButton.getToggleState())
            linkOffset = (float) (rightFader.getValue() - leftFader.getValue());
    }
    else if (button == &balanceButton)
    {
        applyBalance();
    }
    else if (button == &ioLinkButton)
    {
        if (ioLinkButton.getToggleState())
            applyIoLink();
    }
}

void MeterGainComp::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &modeSelector)
        return;
    auto p = positionTree (position);
    if (p.isValid())
        p.setProperty (RackModel::analog, modeSelector.getSelectedId() == 2, nullptr);
    // A mode change sends the whole configuration, not just this position's audio link.
    session.sendConfiguration();
}

void MeterGainComp::mouseDown (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() < 2)
        return;
    for (auto* fader : { &leftFader, &rightFader })
    {
        // The click may land on a child of the slider, such as its text box, so descendants count
        // as the fader too.
        if (e.eventComponent == fader || fader->isParentOf (e.eventComponent))
        {
            // After the fader has handled the click itself.
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Slider> (fader)] {
                // The synchronous notification takes the reset through sliderValueChanged, so the
                // tree, the linked channel and I/O Link follow as they do for a drag.
                if (safe != nullptr)
                    safe->setValue (0.0, juce::sendNotificationSync);
            });
            return;
        }
    }
}

void MeterGainComp::applyIoLink()
{
    const auto p = positionTree (position);
    const float inLeft = (float) (double) p.getProperty (RackModel::gainLeft, 0.0);
    // A mono strip leaves the right gain out, both here and in the next position.
    const float inRight = isStereo() ? (float) (double) p.getProperty (RackModel::gainRight, 0.0) : 0.0f;
    auto next = positionTree (position + 1);
    if (next.isValid())
    {
        // Gains of +3 and -1.5 here become -3 and +1.5 there, so the two positions cancel out.
        next.setProperty (RackModel::gainLeft, -inLeft, nullptr);
        if (isStereo())
            next.setProperty (RackModel::gainRight, -inRight, nullptr);
    }
    // Must follow the writes above: each one notifies this strip as well, since it listens to the
    // whole rack, and would start the timer again. Both links go out right below, so the delayed
    // send would be a repeat.
    stopTimer (sendTimer);
    session.sendAudioLink (position);
    session.sendAudioLink (position + 1);
}

float MeterGainComp::balanceCorrection() const
{
    float sum = 0.0f;
    for (const float sample : balanceHistory)
        sum += sample;
    // Dividing by the full size damps a short history: ten samples of 3 dB among 50 entries give
    // 0.6 dB.
    return sum / (float) historySize;
}

void MeterGainComp::applyBalance()
{
    const float correction = balanceCorrection();
    if (std::abs (correction) <= balanceThresholdDb)
        return;
    juce::Logger::writeToLog ("balancing, correction: " + juce::String (correction));
    auto p = positionTree (position);
    // A positive correction means the right channel has lost level, so half comes off the left and
    // half goes onto the right: 3 dB moves the faders by -1.5 and +1.5. Each fader is stored
    // before the next one is touched, because the write triggers a refresh that reloads both
    // faders from the tree.
    leftFader.setValue (leftFader.getValue() - correction / 2.0f, juce::dontSendNotification);
    if (p.isValid())
        p.setProperty (RackModel::gainLeft, leftFader.getValue(), nullptr);
    rightFader.setValue (rightFader.getValue() + correction / 2.0f, juce::dontSendNotification);
    if (p.isValid())
        p.setProperty (RackModel::gainRight, rightFader.getValue(), nullptr);
}

void MeterGainComp::addBalanceSample()
{
    // A chain unit is compared with position 0, other units with the position just before them.
    const auto reference = session.getPositionLevels (isChain ? 0 : position - 1);
    const auto measured = session.getPositionLevels (position);
    constexpr float silence = 0.001f;
    // Near-silent channels give meaningless ratios, and a zero would divide by zero or reach the
    // logarithm.
    if (reference.left > silence && reference.right > silence && measured.left > silence && measured.right > silence)
    {
        // Comparing right/left ratios cancels any imbalance already present in the reference. If
        // the reference is even and the measured right is half the left, the sample is 20 * log10
        // (1 / 0.5) = +6.02 dB.
        const float sample = 20.0f * std::log10 ((reference.right / reference.left) / (measured.right / measured.left));
        if (std::isfinite (sample))
            recordImbalance (sample);
    }
}

void MeterGainComp::recordImbalance (float db)
{
    // Once 50 samples are in, the next one overwrites the oldest.
    balanceHistory[(size_t) (historyCount % historySize)] = db;
    ++historyCount;
}

void MeterGainComp::setVisibleIfChanged (juce::Component& widget, bool visible)
{
    if (widget.isVisible() != visible)
        widget.setVisible (visible);
}

void MeterGainComp::updateWidgetStates()
{
    const bool analogHere = isAnalog (position);
    const bool analogBefore = position >= 1 && isAnalog (position - 1);
    for (juce::Component* c : { (juce::Component*) &leftFader, (juce::Component*) &rightFader, (juce::Component*) &linkButton })
        setEnabledIfChanged (*c, ! analogHere);
    // Balance compares this position with an earlier one, so an analog connection here or just
    // before disables it; I/O Link below looks at this position and the next instead.
    setEnabledIfChanged (balanceButton, ! analogHere && ! analogBefore);

    if (session.getUserSettings().isStudioServer())
    {
        setVisibleIfChanged (balanceButton, false);
        setVisibleIfChanged (ioLinkButton, false);
        return;
    }
    bool onTheRight = false;
    // The side is judged by the strip's left edge: in a window 1000 wide, x = 620 is on the right.
    // A strip without a parent is its own top level and counts as left.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        onTheRight = top->getLocalPoint (this, juce::Point<int>()).x > top->getWidth() / 2;
    if (onTheRight)
    {
        setVisibleIfChanged (balanceButton, position > 0);
        setVisibleIfChanged (ioLinkButton, false);
    }
    else
    {
        setVisibleIfChanged (balanceButton, false);
        setVisibleIfChanged (ioLinkButton, true);
        setEnabledIfChanged (ioLinkButton, ! isAnalog (position) && ! isAnalog (position + 1));
    }
}

void MeterGainComp::timerCallback (int timerId)
{
    if (timerId == sendTimer)
    {
        // JUCE timers repeat, so stopping here makes it one send per start.
        stopTimer (sendTimer);
        session.sendAudioLink (position);
        return;
    }
    if (timerId != meterTimer)
        return;

    addBalanceSample();
    const auto levels = session.getPositionLevels (position);
    leftMeter.setLevel (levels.left);
    rightMeter.setLevel (levels.right);
    leftMeter.setLamp (levels.clipLeft);
    rightMeter.setLamp (levels.clipRight);
    setVisibleIfChanged (modeSelector, levels.hasAnalog);
    updateWidgetStates();
}

void MeterGainComp::paintScales (juce::Graphics& g, bool acrossRightMeter, int faderRight)
{
    const auto m = leftMeter.getBounds();
    g.setFont (11.0f);
    // Five marks fit the meter: at a height of 211 the step is 51, and the marks fall 7, 58, 109,
    // 160 and 211 below its top, labelled 0 to -40 and +20 to -20.
    const int step = m.getHeight() / 4 - 1;
    int meterLabel = 0;
    int gainLabel = 20;
    // The step test ends the loop for a meter under 8 pixels high, where y would otherwise never
    // advance.
    for (int y = m.getY() + 7; y <= m.getBottom() + 1 && step > 0; y += step)
    {
        g.setColour (juce::Colours::darkgrey);
        g.drawLine ((float) m.getX(), (float) y, (float) m.getRight(), (float) y);
        if (acrossRightMeter)
        {
            const auto r = rightMeter.getBounds();
            g.drawLine ((float) r.getX(), (float) y, (float) r.getRight(), (float) y);
        }
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.drawText (juce::String (meterLabel), m.getX() - 22, y - 8, 18, 12, juce::Justification::centredRight, true);
        meterLabel -= 10;

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
        g.drawLine ((float) (faderRight - 2), (float) y, (float) (faderRight + 5), (float) y);
        g.drawText (juce::String (gainLabel), faderRight + 5, y - 8, 20, 12, juce::Justification::centredRight, true);
        gainLabel -= 10;
    }
}
