/*
 * Walks the local disk one folder at a time and hands the path of a chosen file to onFileSelected.
 * Opening the panel, going up and opening a folder row all end in listFolder, which refills the
 * list. Folders fill the first numFolders places of entries and files the rest, and painting and
 * opening tell the two apart by that count alone. The entries and the count must therefore change
 * together.
 */
#include "LocalFileBrowserComp.h"

namespace
{
juce::String homePath()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
}

// The part after the last platform separator, so "/home/user/kick.wav" gives "kick.wav".
juce::String nameOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
}

// Compares the shown names without case, so "bass" comes before "Drums"; names equal in that sense
// keep their order.
void sortByName (std::vector<juce::String>& paths)
{
    std::stable_sort (paths.begin(), paths.end(),
                      [] (const juce::String& a, const juce::String& b) { return nameOf (a).compareIgnoreCase (nameOf (b)) < 0; });
}
}

LocalFileBrowserComp::LocalFileBrowserComp()
{
    list.setModel (this);
    list.setRowHeight (22);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xD9));
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x4C));
    list.setOutlineThickness (1);
    addAndMakeVisible (list);

    pathLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    pathLabel.setColour (juce::Label::backgroundColourId, juce::Colours::darkgrey.darker (0.4f));
    pathLabel.setFont (juce::Font (14.0f));
    pathLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (pathLabel);

    for (auto* b : { &upButton, &closeButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colours::grey.withAlpha ((juce::uint8) 0x4C));
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        addAndMakeVisible (*b);
    }
    upButton.onClick = [this] { goUp(); };
    // Only hides the panel; show lists a folder again before it reappears.
    closeButton.onClick = [this] { setVisible (false); };
}

void LocalFileBrowserComp::show (const juce::File& folder)
{
    listFolder (folder.isDirectory() ? folder.getFullPathName() : homePath());
    setVisible (true);
}

// The extension includes its dot and case is ignored: "KICK.WAV" is listed, "kick.aiff" is not.
bool LocalFileBrowserComp::isListedFile (const juce::File& file)
{
    const auto ext = file.getFileExtension();
    return ext.equalsIgnoreCase (".wav") || ext.equalsIgnoreCase (".aif");
}

juce::String LocalFileBrowserComp::shownPath (const juce::String& path, const juce::String& home)
{
    // The home folder /home/user must not turn /home/user2 into "~2".
    if (home.isEmpty())
        return path;
    if (path == home)
        return "~";
    const auto separator = juce::File::getSeparatorString();
    // With home "/home/user" the prefix is "/home/user/", and "/home/user/Music" becomes
    // "~/Music". A home that already ends in a separator does not get a second one.
    const auto prefix = home.endsWith (separator) ? home : home + separator;
    if (path.startsWith (prefix))
        return "~" + separator + path.substring (prefix.length());
    return path;
}

void LocalFileBrowserComp::listFolder (const juce::String& path)
{
    currentFolder = path;
    entries.clear();
    std::vector<juce::String> folders, files;
    const juce::File folder (path);
    // The false keeps the search to this folder, without its subfolders.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
    {
        const auto& child = entry.getFile();
        // Names with a leading dot are tested separately, because Windows does not treat them as
        // hidden.
        if (child.getFileName().startsWithChar ('.') || entry.isHidden())
            continue;
        if (entry.isDirectory())
            folders.push_back (child.getFullPathName());
        else if (isListedFile (child))
            files.push_back (child.getFullPathName());
    }
    sortByName (folders);
    sortByName (files);
    // Taken before the two lists are joined, as it marks where the files begin.
    numFolders = (int) folders.size();
    entries = folders;
    entries.insert (entries.end(), files.begin(), files.end());

    pathLabel.setText (shownPath (currentFolder, homePath()), juce::dontSendNotification);
    // The list box keeps its own idea of the row count and must be told after entries changes.
    // Scrolling to the top follows, since the old position belonged to another folder.
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen (0);
    repaint();
}

void LocalFileBrowserComp::goUp()
{
    // At the top of a drive the parent is the folder itself, so the comparison stops a pointless
    // new listing.
    const auto parent = juce::File (currentFolder).getParentDirectory().getFullPathName();
    if (! parent.equalsIgnoreCase (currentFolder))
        listFolder (parent);
}

int LocalFileBrowserComp::getNumRows()
{
    return (int) entries.size();
}

void LocalFileBrowserComp::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows past the end of the data, so the index is checked before use.
    if (row < 0 || row >= (int) entries.size())
        return;
    if (selected)
    {
        g.setColour (juce::Colours::lightblue.withAlpha ((juce::uint8) 0x4C));
        g.fillRect (0, 0, width, height);
    }
    // A row 22 high gives an icon of 14.3 pixels, 3.85 from the top, and text from 24.
    const float s = 0.65f * (float) height;
    const float t = ((float) height - s) / 2.0f;
    if (row < numFolders)
    {
        g.setColour (juce::Colours::lightblue.withAlpha ((juce::uint8) 0xCC));
        g.fillRoundedRectangle (4.0f, t + 0.22f * s, s, s - 0.22f * s, 1.5f);
        g.fillRoundedRectangle (4.0f, t, 0.45f * s, 0.22f * s + 2.0f, 1.5f);
    }
    else
    {
        juce::Path page;
        page.startNewSubPath (4.0f, t);
        page.lineTo (s + 4.0f - 0.28f * s, t);
        page.lineTo (s + 4.0f, t + 0.28f * s);
        page.lineTo (s + 4.0f, t + s);
        page.lineTo (4.0f, t + s);
        page.closeSubPath();
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
        g.fillPath (page);
        juce::Path fold;
        fold.addTriangle (s + 4.0f - 0.28f * s, t, s + 4.0f - 0.28f * s, t + 0.28f * s, s + 4.0f, t + 0.28f * s);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
        g.fillPath (fold);
    }
    const int x = (int) (s + 10.0f);
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    // Only the last path part is drawn, with 4 pixels free on the right; the width is held at 0 or
    // more in narrow panels.
    g.drawText (nameOf (entries[(size_t) row]), x, 0, juce::jmax (0, width - x - 4), height,
                juce::Justification::centredLeft, true);
}

void LocalFileBrowserComp::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    openRow (row);
}

void LocalFileBrowserComp::openRow (int row)
{
    if (row < 0 || row >= (int) entries.size())
        return;
    // A copy, not a reference: listFolder clears entries while it still uses the path it was
    // given.
    const auto path = entries[(size_t) row];
    if (row < numFolders)
    {
        listFolder (path);
        return;
    }
    // Without a handler a file does nothing and the panel stays open. With one, the handler runs
    // first and the panel hides afterwards.
    if (onFileSelected)
    {
        onFileSelected (path);
        setVisible (false);
    }
}

void LocalFileBrowserComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xEB));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawText ("Select Local File:", 4, 4, 200, 20, juce::Justification::centredLeft, true);
}

// Fixed strips of 26, 24 and 7 pixels come off the top and the list takes the rest: at a height of
// 200 that is 143, or 139 after its border. The title drawn in paint sits in the first strip,
// beside the close button.
void LocalFileBrowserComp::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop (26);
    closeButton.setBounds (top.removeFromRight (26).reduced (2));
    auto pathRow = area.removeFromTop (24);
    upButton.setBounds (pathRow.removeFromLeft (24));
    pathRow.removeFromLeft (4);
    pathRow.removeFromRight (4);
    pathLabel.setBounds (pathRow);
    area.removeFromTop (7);
    list.setBounds (area.reduced (2));
}
