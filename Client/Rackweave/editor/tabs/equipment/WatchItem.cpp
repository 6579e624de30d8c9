/*
 * Draws one favourite as two centred text lines above a thumbnail, and builds the message that
 * asks for its unit to be appended. The owner fills in the status text and the chain index after
 * construction.
 */
#include "WatchItem.h"

#include "DataPaths.h"
#include "Equip.h"

WatchItem::WatchItem (std::shared_ptr<rkw::Equip> u, const juce::String& name, juce::ValueTree r)
    : rack (std::move (r)), unit (std::move (u))
{
    for (auto* label : { &nameLabel, &statusLabel })
    {
        label->setFont (juce::Font (12.0f));
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 178));
    // Reads the member unit, as the parameter u has already been moved from; it must not be null.
    nameLabel.setText (name.isNotEmpty() ? name : unit->longName, juce::dontSendNotification);

    const auto file = thumbnailFile (unit->model);
    // A file that cannot be loaded gives an invalid image, and paint() then draws the background
    // alone.
    if (file != juce::File())
        thumbnail = juce::ImageCache::getFromFile (file);
    setInterceptsMouseClicks (false, false);
}

juce::File WatchItem::thumbnailFile (const juce::String& modelCode)
{
    if (modelCode.isEmpty()
        || ! modelCode.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"))
        return {};
    return rkw::DataPaths::thumbsFolder().getChildFile (modelCode + ".jpg");
}

// Compares the exact text shown in the status label, so a changed spelling or case there would
// stop the unit from being added.
bool WatchItem::canBeAdded (const juce::String& statusText)
{
    return statusText == "Free" || statusText == "Available" || statusText == "Reserved";
}

void WatchItem::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 13));
    if (thumbnail.isValid())
    {
        g.setColour (juce::Colours::white);
        // The image band starts at 46, below the status line that ends at 41. Small images are
        // centred, not enlarged.
        g.drawImageWithin (thumbnail, 2, 46, getWidth() - 4, 40,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
}

void WatchItem::resized()
{
    nameLabel.setBounds (0, 5, getWidth(), 18);
    statusLabel.setBounds (0, 23, getWidth(), 18);
}

juce::String WatchItem::getAppendMessage() const
{
    if (unit->category == "chain")
        return "append chain " + juce::String (chainIndex);
    return "append equip " + juce::String (unit->equipId);
}
