/*
 * Turns mouse, menu and drop events on one channel strip into callbacks, and paints the strip from
 * the state its setters leave behind. A left press records where it began, a drag past the
 * threshold reports a provisional loop range from there to the pointer, and the release reports
 * the final one. Releasing the right button offers the menu instead. Channels count from 1 on the
 * label but from 0 in the callbacks.
 */
#include "ChannelComp.h"

#include "PeakPainter.h"

ChannelComp::ChannelComp (int number) : channelNumber (number)
{
    label.setText ("Ch " + juce::String (channelNumber) + ":", juce::dontSendNotification);
    label.setFont (juce::Font (13.0f));
    label.setJustificationType (juce::Justification::centredRight);
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void ChannelComp::setPeaks (const std::vector<rkw::MinMax>& newPeaks, juce::Colour colour)
{
    // A caller may pass this object's own public vector just to change the colour; the copy is
    // then skipped.
    if (&newPeaks != &peaks)
        peaks = newPeaks;
    peakColour = colour;
    repaint();
}

// Leaves showName, placeholder and the peak colour alone; with no file name, paint falls back to
// the placeholder.
void ChannelComp::clear()
{
    peaks.clear();
    fileName.clear();
    widthScale = 1.0f;
    repaint();
}

// Asks for no repaint itself, so a new name shows with the next one, such as that of setPeaks.
void ChannelComp::setFile (const juce::String& path, bool shouldShowName)
{
    fileName = path;
    showName = shouldShowName;
}

float ChannelComp::positionAt (int x) const
{
    const int usable = getWidth() - waveformLeft;
    if (usable <= 0)
        return x < waveformLeft ? 0.0f : 1.0f;
    // At a width of 250 the usable part is 200, so x = 100 gives 50 / 200 = 0.25. The early return
    // above keeps the divisor positive.
    return juce::jlimit (0.0f, 1.0f, float (x - waveformLeft) / float (usable));
}

juce::Rectangle<int> ChannelComp::getWaveformArea() const
{
    return { waveformLeft, 0, juce::jmax (0, getWidth() - waveformLeft), juce::jmax (0, getHeight() - 3) };
}

juce::String ChannelComp::displayName (const juce::String& path)
{
    const auto last = path.fromLastOccurrenceOf ("/", false, false);
    // A path ending in "/" has nothing after it and is shown whole.
    return last.isEmpty() ? path : last;
}

void ChannelComp::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    pressPosition = positionAt (e.x);
    pressX = e.x;
    dragging = false;
    if (onClicked)
        onClicked();
    if (onPositionClicked)
        onPositionClicked (pressPosition);
}

void ChannelComp::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // Measured from the press each time. Once dragging is set, coming back within the threshold
    // only pauses the reports; the release still sets a loop.
    if (std::abs (e.x - pressX) < dragThreshold)
        return;
    dragging = true;
    const float p = positionAt (e.x);
    if (onLoopDragged)
        onLoopDragged (juce::jmin (p, pressPosition), juce::jmax (p, pressPosition));
}

void ChannelComp::mouseUp (const juce::MouseEvent& e)
{
    // JUCE keeps the released button in the modifiers of a mouse-up, so this sees the end of a
    // right click.
    if (e.mods.isRightButtonDown())
    {
        if (fileName.isNotEmpty())
        {
            juce::PopupMenu menu;
            menu.addItem (1, "Clear");
            // The menu answers later, when this component may already be gone.
            juce::Component::SafePointer<ChannelComp> self (this);
            menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [self] (int result) {
                if (self != nullptr)
                    self->handleMenuResult (result);
            });
        }
        dragging = false;
        return;
    }
    if (dragging)
    {
        const float p = positionAt (e.x);
        if (onLoopSet)
            onLoopSet (juce::jmin (p, pressPosition), juce::jmax (p, pressPosition));
    }
    dragging = false;
}

void ChannelComp::handleMenuResult (int result)
{
    if (result == 1 && onClear)
        onClear (channelNumber - 1);
}

void ChannelComp::paint (juce::Graphics& g)
{
    const auto area = getWaveformArea();
    g.setColour (juce::Colours::black);
    g.fillRect (area);
    g.setColour (juce::Colours::black.brighter (0.4f).withAlpha ((juce::uint8) 0x99));
    g.drawRect (area.toFloat(), 1.0f);

    if (! peaks.empty() && ! area.isEmpty())
        PeakPainter::drawPeaks (g, area, peaks, peakColour, widthScale);

    if (fileName.isNotEmpty())
    {
        if (showName)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
            g.setFont (12.0f);
            // Keeps the name over the drawn part of the waveform: 200 pixels at a scale of 0.5
            // leave 100 - 8 = 92.
            const int w = juce::jmax (0, juce::jmax (0, (int) ((float) area.getWidth() * widthScale)) - 8);
            g.drawText (displayName (fileName), 54, 2, w, juce::jmax (0, area.getHeight() - 4),
                        juce::Justification::topLeft, true);
        }
    }
    else if (placeholder.isNotEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
        g.setFont (14.0f);
        g.drawText (placeholder, 54, 2, juce::jmax (0, area.getWidth() - 8), juce::jmax (0, area.getHeight() - 4),
                    juce::Justification::centred, true);
    }

    if (dragOver)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x26));
        g.fillRect (area);
    }
}

void ChannelComp::resized()
{
    label.setBounds (0, 0, labelWidth, getHeight() - 3);
}

bool ChannelComp::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().isNotEmpty();
}

void ChannelComp::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void ChannelComp::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void ChannelComp::itemDropped (const SourceDetails& details)
{
    // JUCE does not promise an exit call after a drop, so the highlight is cleared here too.
    dragOver = false;
    repaint();
    if (onFileDropped)
        onFileDropped (channelNumber - 1, details.description.toString());
}
