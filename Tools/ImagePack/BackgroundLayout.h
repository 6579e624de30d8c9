#pragma once

#include "PictureRow.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace rkw::imagepack
{
// Where a generated background prints its title and the names of its bound
// controls: every text in free space, clear of every widget the row lists,
// of the corner screws and of every other text. A name goes beside its
// control (below, above, right or left of it, in that order of preference),
// in a smaller or narrower face where the larger does not fit; the title takes the
// largest face that fits anywhere, nearest the top middle. A text that fits
// nowhere is left out rather than painted over a control.
class BackgroundLayout
{
public:
    struct Text
    {
        juce::String text;
        juce::Rectangle<int> area;
        float height = 0.0f;
        float squeeze = 1.0f;   // horizontal scale of the face
    };

    static BackgroundLayout of (const PictureRow& background);

    // The areas nothing may be painted over: the widgets and the screws.
    static std::vector<juce::Rectangle<int>> obstaclesOf (const PictureRow& background);

    static juce::Font font (float height, float squeeze = 1.0f);

    // The corner screws' centres and size, as the renderer paints them.
    static std::vector<juce::Point<float>> screwCentres (juce::Rectangle<float> area);
    static float screwSize (juce::Rectangle<float> area);

    std::optional<Text> title;
    std::vector<Text> labels;   // one per bound control that has room, in the row's order
    int omittedLabels = 0;
    std::vector<int> omitted;   // the controls (indices into the row's list) whose name found no room
};
}
