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

juce::Image EditorPictures::equipTabBackground()
{
    return cached (0x726b776571746231, 1288, 664, [] (juce::Graphics& g, int w, int h) {
        // Picture coordinates are the tab's moved by (5, -10). In the editor
        // the tab is 1280 wide, so the frames run from its x 8 to 1272.
        const auto fromTab = [] (int x, int y, int width, int height) {
            return juce::Rectangle<int> (x + 5, y - 10, width, height).toFloat();
        };
        const int inner = 1264;
        // The plate fades out over its last rows into the editor's own
        // background, which shows below the picture in the taller editor tab.
        juce::ColourGradient plate (juce::Colour (0xff26292e), 0.0f, 0.0f, juce::Colour (0x0017191c), 0.0f, float (h),
                                    false);
        plate.addColour (1.0 - 40.0 / h, juce::Colour (0xff17191c));
        g.setGradientFill (plate);
        g.fillRect (0, 0, w, h);

        // Toolbar band behind the buttons (tab y 27 to 67).
        const auto toolbar = fromTab (8, 27, inner, 40);
        g.setColour (juce::Colour (0xff30343a));
        g.fillRoundedRectangle (toolbar, 5.0f);
        g.setColour (juce::Colour (0x30ffffff));
        g.drawRoundedRectangle (toolbar, 5.0f, 1.0f);

        // The rail behind the chain row (tab y 72 to 195), sunk into the
        // plate, with the screw holes of a rack rail above and below.
        const auto rail = fromTab (8, 66, inner, 135);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b0c0e), 0.0f, rail.getY(), juce::Colour (0xff1d2024),
                                                 0.0f, rail.getBottom(), false));
        g.fillRoundedRectangle (rail, 6.0f);
        g.setColour (juce::Colour (0xff050506));
        g.drawRoundedRectangle (rail, 6.0f, 2.0f);
        g.setColour (juce::Colour (0x18ffffff));
        g.drawHorizontalLine ((int) rail.getBottom() + 1, rail.getX() + 6.0f, rail.getRight() - 6.0f);
        g.setColour (juce::Colour (0xff3a3e45));
        for (float x = rail.getX() + 14.0f; x < rail.getRight() - 10.0f; x += 38.0f)
            for (float y : { rail.getY() + 3.0f, rail.getBottom() - 6.0f })
                g.fillRoundedRectangle (x, y, 9.0f, 3.0f, 1.5f);

        // The unit area (tab y 230 to 663), where the selected slot's title
        // strip and panel sit: a faint frame a little larger than they are.
        const auto units = fromTab (8, 226, inner, 440);
        g.setColour (juce::Colour (0x10ffffff));
        g.fillRoundedRectangle (units, 6.0f);
        g.setColour (juce::Colour (0x22ffffff));
        g.drawRoundedRectangle (units, 6.0f, 1.0f);
    });
}
