/*
 * Binds a slider to a parameter and prepares the frames that subclasses paint. The constructor
 * attaches first, then loads and cuts the strip, sets the style and finally announces the value. A
 * subclass's paint picks a frame number and passes it to drawFrame.
 */
#include "SliderCustom.h"

#include "DisabledLook.h"
#include "PanelImages.h"
#include "ParameterAnnouncer.h"

SliderCustom::SliderCustom (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                            const juce::String& path, int frameCount)
    : picturePath (path)
{
    // An unknown ID would leave the attachment pointing at nothing: the control
    // stays unbound (and says so in the log) rather than taking the host down.
    if (store.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (store, parameterID, *this);
    else
        juce::Logger::writeToLog (" film strip control, unknown parameter: " + parameterID);

    numFrames = juce::jmax (0, frameCount);
    paramID = parameterID;

    image = PanelImages::load (picturePath);
    auto strip = PanelImages::cutFilmStrip (image, numFrames);
    frames = std::move (strip.frames);
    frameWidth = strip.frameWidth;
    frameHeight = strip.frameHeight;

    setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 15);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setScrollWheelEnabled (true);

    // Comes last, so the attachment is already listening and the frames are cut when the
    // notification goes out.
    ParameterAnnouncer::reannounce (store, paramID);
}

SliderCustom::~SliderCustom()
{
    // The attachment refers to this slider and listens to the parameter, so it goes first, while
    // the other members still exist.
    attachment.reset();
}

void SliderCustom::drawFrame (juce::Graphics& g, int index, int x, int y) const
{
    // A missing picture leaves null frames, so the control paints nothing but still works.
    if (index < 0 || index >= (int) frames.size() || frames[(size_t) index].isNull())
        return;
    g.drawImageAt (frames[(size_t) index], x, y);
}

void SliderCustom::applyDisabledLook()
{
    DisabledLook::apply (*this);
}

void SliderCustom::enablementChanged()
{
    juce::Slider::enablementChanged();
    DisabledLook::apply (*this);
}

// A component counts as disabled when a parent is, so moving it to another parent can change its
// state without a call to enablementChanged.
void SliderCustom::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    DisabledLook::apply (*this);
}
