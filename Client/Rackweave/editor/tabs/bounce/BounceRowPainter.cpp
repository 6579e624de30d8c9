/*
 * Draws the rows of the bounce list and of the source list straight from their tree nodes, keeping
 * no state between calls. A bounce row is built up in layers: background, progress bar, icon,
 * name, then a percentage or a date on the right. The nodes are read without locking here, so the
 * caller has to hold the tree's lock, as BounceComp does when it paints a bounce row.
 */
#include "BounceRowPainter.h"

#include "BounceEstimate.h"
#include "DisplayText.h"

namespace
{
const juce::Identifier nameId ("name");
const juce::Identifier stateId ("state");
const juce::Identifier progressId ("progress");
const juce::Identifier createdAtId ("created_at");
const juce::Identifier durationId ("duration_ms");

juce::String ordinalSuffix (int day)
{
    // 11, 12 and 13 are not listed and so get "th", unlike 21, 22 and 23.
    if (day == 1 || day == 21 || day == 31)
        return "st";
    if (day == 2 || day == 22)
        return "nd";
    if (day == 3 || day == 23)
        return "rd";
    return "th";
}
}

// A node without a state yields an empty string and counts as not busy. BounceComp uses the same
// test to withhold menus, so a row drawn with progress offers none.
bool BounceRowPainter::isBusy (const juce::ValueTree& node)
{
    const auto state = node.getProperty (stateId).toString();
    return state == "bouncing" || state == "downloading";
}

juce::String BounceRowPainter::dateText (juce::int64 createdAtMs)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const juce::Time t (createdAtMs);
    const auto day = t.getDayOfMonth();
    // getMonth counts from 0, which fits the array directly. The result reads like "Mar 3rd, 2024
    // 14:05:09".
    return juce::String (months[juce::jlimit (0, 11, t.getMonth())]) + " " + juce::String (day) + ordinalSuffix (day)
         + ", " + juce::String (t.getYear()) + " "
         + juce::String::formatted ("%02d:%02d:%02d", t.getHours(), t.getMinutes(), (int) ((createdAtMs / 1000) % 60));
}

void BounceRowPainter::paintBounceRow (juce::Graphics& g, const BounceEntry& entry, int row, int width, int height,
                                       bool selected)
{
    const auto& node = entry.node;
    const bool folder = entry.isFolder;
    const bool busy = ! folder && isBusy (node);
    const int indent = ! folder && entry.inSubFolder ? 16 : 0;

    // Folders have one fixed tint and show neither the alternate-row stripe nor the selection
    // colour.
    if (folder)
        g.fillAll (juce::Colours::white.withAlpha (0.05f));
    else
    {
        if (row % 2 == 1)
            g.fillAll (juce::Colours::white.withAlpha (0.1f));
        if (selected)
            g.fillAll (juce::Colour (lightBlue).withAlpha (0.3f));
    }

    if (busy)
    {
        // Progress is a fraction of 1: at 0.376 a row 400 wide is filled for 150 pixels, and the
        // text further down says 37%, both cut to whole numbers. The bar is painted before icon
        // and name so that they stay readable on top of it.
        const auto progress = (double) node.getProperty (progressId);
        g.setColour (juce::Colour (0xff1e90ff).brighter (0.4f).withAlpha (0.55f));
        g.fillRect (0, 0, (int) (width * progress), height);
    }

    // The icon scales with the row: at height 24 it is 15.6 pixels, centred vertically, and the
    // name starts at x 25, or at 41 for a file in a sub-folder.
    const float s = 0.65f * (float) height;
    const float x0 = (float) indent + 4.0f;
    const float y0 = ((float) height - s) / 2.0f;
    if (folder)
    {
        g.setColour (juce::Colour (lightBlue).withAlpha (0.8f));
        g.fillRoundedRectangle (x0, y0 + 0.22f * s, s, 0.78f * s, 1.5f);
        g.fillRoundedRectangle (x0, y0, 0.45f * s, 0.22f * s + 2.0f, 1.5f);
    }
    else
    {
        juce::Path page;
        page.startNewSubPath (x0, y0);
        page.lineTo (x0 + 0.72f * s, y0);
        page.lineTo (x0 + s, y0 + 0.28f * s);
        page.lineTo (x0 + s, y0 + s);
        page.lineTo (x0, y0 + s);
        page.closeSubPath();
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.fillPath (page);

        juce::Path corner;
        // The darker triangle fills the notch's inner side and makes the page look folded.
        corner.addTriangle (x0 + 0.72f * s, y0, x0 + 0.72f * s, y0 + 0.28f * s, x0 + s, y0 + 0.28f * s);
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillPath (corner);
    }

    const int x = (int) (x0 + s + 6.0f);
    // Files keep 180 pixels free on the right for the percentage or date; folders show neither, so
    // their name may use the full width.
    const int r = folder ? 0 : 180;
    const juce::Font nameFont (14.0f, folder ? juce::Font::bold : juce::Font::plain);
    g.setFont (nameFont);
    g.setColour (busy ? juce::Colours::white.withAlpha (0.6f) : juce::Colours::white);
    g.drawText (rkw::DisplayText::escapeControls (node.getProperty (nameId).toString()), x, 0, width - x - r, height, juce::Justification::centredLeft, true);

    if (folder)
        return;

    if (busy)
    {
        g.setColour (juce::Colour (lightGreen));
        g.setFont (nameFont);
        const auto percent = (int) ((double) node.getProperty (progressId) * 100.0);
        g.drawText (juce::String (percent) + "%", width - 188, 0, 180, height, juce::Justification::centredRight, true);
        return;
    }

    const auto created = (juce::int64) node.getProperty (createdAtId);
    // A file without a creation time gets no date, rather than one from 1970.
    if (created > 0)
    {
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.setFont (12.0f);
        g.drawText (dateText (created), width - 188, 0, 180, height, juce::Justification::centredRight, true);
    }
}

void BounceRowPainter::paintFileSetRow (juce::Graphics& g, const juce::ValueTree& node, int row, int width, int height,
                                        bool selected)
{
    if (row % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha (0.1f));
    if (selected)
        g.fillAll (juce::Colour (lightBlue).withAlpha (0.3f));

    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    // The name ends at 8 + width - 96 = width - 88, exactly where the duration begins, so the two
    // do not overlap.
    g.drawText (node.getProperty (nameId).toString(), 8, 0, width - 96, height, juce::Justification::centredLeft, true);

    const auto duration = (juce::int64) node.getProperty (durationId);
    // An unknown or zero duration leaves the right side blank instead of showing 00:00:00.
    if (duration > 0)
    {
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.setFont (12.0f);
        g.drawText (BounceEstimate::clockText (duration), width - 88, 0, 80, height, juce::Justification::centredRight,
                    true);
    }
}
