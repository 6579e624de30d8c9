#pragma once

#include "PictureRow.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace rkw::imagepack
{
// Where a generated background prints its title and the names of its bound
// controls: every text in free space, clear of every widget the row lists,
// of the corner screws and of every other text, and nearer its own control
// than any other, so a reader never takes it for a neighbour's name.
//
// A name goes beside its control (below, above, right or left of it, in that
// order of preference), in a smaller or narrower face where the larger does
// not fit but never below a readable size, and in short words where no
// large face fits at full length. The controls with the least room choose
// first; one left out chooses first on the next try. A control that still
// finds no room gets a numbered tag, beside it or (wedged between others) a
// little off with a leader line through free space, and a key entry (the
// same number and its name) in the free space nearest the tag, away from
// other controls where it can. Names side by side keep a wide gap where the
// panel has room for it, a narrower one where it has not. The title takes
// the largest face that fits anywhere, nearest the top middle.
class BackgroundLayout
{
public:
    enum class Role
    {
        title,
        name,   // the control's name beside it
        tag,    // a number beside the control, standing for its key entry
        key     // the number and the control's name, elsewhere in free space
    };

    struct Text
    {
        juce::String text;
        juce::Rectangle<int> area;
        float height = 0.0f;
        float squeeze = 1.0f;   // horizontal scale of the face
        Role role = Role::name;
        int control = -1;       // index into the row's controls; -1 for the title
        juce::String number;    // a tag's or key entry's number
        std::optional<juce::Line<float>> leader;   // from a tag to its control, where the tag stands off
    };

    // The smallest face a name or a key takes.
    static constexpr float minimumHeight = 8.0f;
    static constexpr float minimumSqueeze = 0.8f;

    static BackgroundLayout of (const PictureRow& background);

    // The areas nothing may be painted over: the widgets and the screws.
    static std::vector<juce::Rectangle<int>> obstaclesOf (const PictureRow& background);

    static juce::Font font (float height, float squeeze = 1.0f);

    // The name with its long words in their short forms ("Bandwidth" as "BW"):
    // what a name shows where it finds no room at full length.
    static juce::String shortened (const juce::String& name);

    // Where a control (an index into the row's list) stands with every
    // widget that holds it (a knob inside its ring, a pedal's two halves, a
    // button on a meter's face) and with the other widgets of its parameter
    // beside it (a knob and its value bar): its name goes beside all of them,
    // once.
    static juce::Rectangle<int> placeOf (const PictureRow& background, size_t control);

    // The number badge's box at the left of a tag or a key entry.
    static juce::Rectangle<int> badgeOf (const Text& text);

    // The corner screws' centres and size, as the renderer paints them.
    static std::vector<juce::Point<float>> screwCentres (juce::Rectangle<float> area);
    static float screwSize (juce::Rectangle<float> area);

private:
    static BackgroundLayout placedInOrder (const PictureRow& background, const std::vector<size_t>& order, int textGap);

public:
    std::optional<Text> title;
    std::vector<Text> labels;   // names, tags and key entries, in the order they were placed
    std::vector<int> omitted;   // the controls (indices into the row's list) whose name found no room at all
};
}
