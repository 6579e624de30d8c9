#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where panel pictures come from and how film strips and two-state images are cut.
class PanelImages
{
public:
    // The equipment images folder of the data folders: below the shared data
    // folder (RACKWEAVE_SHARED_DATA when set), "Application Support/Tallowmere/Rackweave/Images/Equipment/".
    static juce::File getEquipmentFolder();

    // Loads a picture named relative to the equipment images folder through the
    // image cache; null when missing, unreadable or when the path leaves the folder.
    static juce::Image load (const juce::String& relativePath);

    // One of the pictures compiled into the library ("radio_on.png", ...); null when unknown.
    static juce::Image builtin (const juce::String& name);

    // Frame i of n is the rectangle (0, i * (height / n), width, height / n).
    // A null picture gives n null frames and a frame size of 0 x 0.
    struct FilmStrip
    {
        std::vector<juce::Image> frames;
        int frameWidth = 0;
        int frameHeight = 0;
    };
    static FilmStrip cutFilmStrip (const juce::Image& picture, int numFrames);

    // Off state in the top half, on state in the bottom half (height / 2 each).
    struct TwoState
    {
        juce::Image off, on;
    };
    static TwoState cutTwoState (const juce::Image& picture);
};
