#include "EditorPictures.h"

#include <functional>

namespace
{
juce::Image cached (juce::int64 hash, int w, int h, const std::function<void (juce::Graphics&, int, int)>& draw)
{
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isValid())
        return image;
    image = juce::Image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (image);
        draw (g, w, h);
    }
    juce::ImageCache::addImageToCache (image, hash);
    return image;
}
}

juce::Image EditorPictures::background()
{
    return cached (0x726b7762676e6431, 1330, 900, [] (juce::Graphics& g, int w, int h) {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2e33), 0.0f, 0.0f, juce::Colour (0xff121416),
                                                 float (w) * 0.3f, float (h), false));
        g.fillAll();
        // A faint rack-rail pattern.
        g.setColour (juce::Colour (0x0affffff));
        for (int y = 0; y < h; y += 6)
            g.drawHorizontalLine (y, 0.0f, float (w));
    });
}

juce::Image EditorPictures::logo()
{
    return cached (0x726b776c6f676f31, 196, 48, [] (juce::Graphics& g, int w, int h) {
        g.setColour (juce::Colour (0xfffdc714));
        juce::Path weave;
        for (int i = 0; i < 4; ++i)
        {
            const float x = 6.0f + float (i) * 9.0f;
            weave.addRoundedRectangle (x, 10.0f, 6.0f, float (h) - 20.0f, 2.0f);
        }
        g.fillPath (weave);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (22.0f, juce::Font::bold));
        g.drawText ("RACKWEAVE", 48, 0, w - 48, h, juce::Justification::centredLeft, false);
    });
}

juce::Image EditorPictures::wizardClose()
{
    return cached (0x726b77636c6f7331, 27, 27, [] (juce::Graphics& g, int w, int h) {
        g.setColour (juce::Colour (0xff505050));
        g.fillEllipse (1.0f, 1.0f, float (w) - 2.0f, float (h) - 2.0f);
        g.setColour (juce::Colours::white);
        const float a = 8.5f, b = float (w) - 8.5f;
        g.drawLine (a, a, b, b, 2.2f);
        g.drawLine (a, b, b, a, 2.2f);
        juce::ignoreUnused (h);
    });
}
