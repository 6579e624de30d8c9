/*
 * Shows the open device's output channels in pairs and writes changes back to the device manager.
 * Row n stands for channels 2n and 2n + 1. refresh() caches the row names, but the ticks are not
 * stored: painting and flipping read them from the manager's current setup. Clicks on the tick
 * box, double clicks and the return key all end in flipEnablement(), which edits a copy of that
 * setup and hands it back whole.
 */
#include "ChannelSelectorListBox.h"

ChannelSelectorListBox::ChannelSelectorListBox (const PanelSetup& s, const juce::String& noItemsText)
    : juce::ListBox ({}, nullptr), setup (s), noItemsMessage (noItemsText)
{
    refresh();
    setModel (this);
    setOutlineThickness (1);
}

ChannelSelectorListBox::~ChannelSelectorListBox()
{
    // The ListBoxModel base is destroyed before the ListBox base, so the list must drop its model
    // pointer first.
    setModel (nullptr);
}

juce::String ChannelSelectorListBox::getNameForChannelPair (const juce::String& name1, const juce::String& name2)
{
    juce::String commonBit;
    // Keeps the longest shared prefix, ignoring case. For "input 11" and "input 12" that is "input
    // 1", cut back below to "input ", so the result is "input 11 + 12".
    for (int j = 0; j < name1.length(); ++j)
        if (name1.substring (0, j).equalsIgnoreCase (name2.substring (0, j)))
            commonBit = name1.substring (0, j);

    // Make sure we only split the name at a space, because otherwise, things
    // like "input 11" + "input 12" would become "input 11 + 2".
    while (commonBit.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (commonBit.getLastCharacter()))
        commonBit = commonBit.dropLastCharacters (1);

    return name1.trim() + " + " + name2.substring (commonBit.length()).trim();
}

void ChannelSelectorListBox::refresh()
{
    items.clear();
    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        const auto names = device->getOutputChannelNames();
        for (int i = 0; i < names.size(); i += 2)
        {
            // With an odd channel count the last one gets a row under its own name.
            if (i + 1 >= names.size())
                items.add (names[i].trim());
            else
                items.add (getNameForChannelPair (names[i], names[i + 1]));
        }
    }
    updateContent();
    repaint();
}

bool ChannelSelectorListBox::isRowActive (int row) const
{
    const auto config = setup.manager->getAudioDeviceSetup();
    return config.outputChannels[row * 2] || config.outputChannels[row * 2 + 1];
}

void ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A list box may ask for rows past the end of its model.
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    g.fillAll (findColour (juce::ListBox::backgroundColourId));
    const auto item = items[row];
    const bool enabled = isRowActive (row);
    const auto x = (float) getTickX();
    const auto tickW = (float) height * 0.75f;
    getLookAndFeel().drawTickBox (g, *this, x - tickW, ((float) height - tickW) * 0.5f, tickW, tickW, enabled, true,
                                  true, false);

    g.setFont ((float) height * 0.6f);
    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.drawText (item, getTickX() + 5, 0, width - getTickX() - 5, height, juce::Justification::centredLeft, true);
}

void ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    if (e.x < getTickX())
        flipEnablement (row);
}

void ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipEnablement (row);
}

void ChannelSelectorListBox::returnKeyPressed (int row)
{
    flipEnablement (row);
}

void ChannelSelectorListBox::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);
    if (items.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (0.5f * (float) getRowHeight());
        g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

int ChannelSelectorListBox::getBestHeight (int maxHeight)
{
    // Room for at least two rows is kept, even for an empty list. With 22 pixel rows, six of them
    // and a maxHeight of 100, four rows fit: 4 * 22 plus 2 for the outline gives 90.
    return getRowHeight() * juce::jlimit (2, juce::jmax (2, maxHeight / getRowHeight()), getNumRows())
         + getOutlineThickness() * 2;
}

void ChannelSelectorListBox::flipEnablement (int row)
{
    auto config = setup.manager->getAudioDeviceSetup();

    juce::BigInteger pairs;
    // One active channel is enough to make a pair active; the write back below then sets both.
    for (int j = 0; j < 128; ++j)
        pairs.setBit (j, config.outputChannels[j * 2] || config.outputChannels[j * 2 + 1]);

    // Left on, this would make the manager choose the channels itself.
    config.useDefaultOutputChannels = false;
    const int minimum = setup.minNumOutputChannels / 2;
    const int maximum = setup.maxNumOutputChannels / 2;

    if (pairs[row])
    {
        if (pairs.countNumberOfSetBits() > minimum)
            pairs.setBit (row, false);
    }
    else
    {
        // At the maximum, another pair has to make way. With pairs 1 and 3 active and a maximum of
        // two, ticking 0 drops 3, the highest, while ticking 5 drops 1, the lowest.
        if (pairs.countNumberOfSetBits() >= maximum)
        {
            const int lowest = pairs.findNextSetBit (0);
            pairs.setBit (row > lowest ? lowest : pairs.getHighestBit(), false);
        }
        pairs.setBit (row, true);
    }

    for (int j = 0; j < 256; ++j)
        config.outputChannels.setBit (j, pairs[j / 2]);

    setup.manager->setAudioDeviceSetup (config, true);
}
