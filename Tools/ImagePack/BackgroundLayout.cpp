#include "BackgroundLayout.h"

#include "PictureRenderer.h"

#include <cmath>

namespace rkw::imagepack
{
namespace
{
constexpr int gap = 2;   // between a text and anything else

bool isFree (juce::Rectangle<int> r, juce::Rectangle<int> inside, const std::vector<juce::Rectangle<int>>& taken)
{
    if (! inside.contains (r))
        return false;
    const auto padded = r.expanded (gap);
    for (const auto& t : taken)
        if (padded.intersects (t))
            return false;
    return true;
}

juce::Rectangle<int> textBox (const juce::String& text, float height, float squeeze = 1.0f)
{
    const auto width = (int) std::ceil (BackgroundLayout::font (height, squeeze).getStringWidthFloat (text)) + 2;
    return { 0, 0, width, (int) std::ceil (height) + 1 };
}

juce::String modelOf (const PictureRow& pic)
{
    const auto parts = juce::StringArray::fromTokens (pic.path, "/", "");
    if (parts.size() >= 2 && parts[parts.size() - 2] != "Thumbs")
        return parts[parts.size() - 2];
    return juce::File::createFileWithoutCheckingPath ("/" + pic.path).getFileNameWithoutExtension();
}
}

juce::Font BackgroundLayout::font (float height, float squeeze)
{
    return juce::Font (PictureRenderer::labelTypeface(), height, juce::Font::bold).withHorizontalScale (squeeze);
}

float BackgroundLayout::screwSize (juce::Rectangle<float> area)
{
    return juce::jlimit (4.0f, 12.0f, area.getHeight() * 0.05f);
}

std::vector<juce::Point<float>> BackgroundLayout::screwCentres (juce::Rectangle<float> area)
{
    const auto s = screwSize (area) * 1.5f;
    return { area.getTopLeft() + juce::Point<float> (s, s), area.getTopRight() + juce::Point<float> (-s, s),
             area.getBottomLeft() + juce::Point<float> (s, -s), area.getBottomRight() + juce::Point<float> (-s, -s) };
}

std::vector<juce::Rectangle<int>> BackgroundLayout::obstaclesOf (const PictureRow& pic)
{
    std::vector<juce::Rectangle<int>> out;
    for (const auto& outline : pic.outlines)
    {
        const auto v = juce::StringArray::fromTokens (outline, ",", "");
        if (v.size() == 4)
            out.emplace_back (v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue(), v[3].getIntValue());
    }
    for (const auto& c : pic.controls)
        out.push_back (c.bounds);
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) pic.frameWidth, (float) pic.frameHeight);
    const auto size = screwSize (area);
    for (auto p : screwCentres (area))
        out.push_back (juce::Rectangle<float> (size, size).withCentre (p).getSmallestIntegerContainer());
    return out;
}

BackgroundLayout BackgroundLayout::of (const PictureRow& pic)
{
    BackgroundLayout layout;
    const juce::Rectangle<int> inside (gap, gap, pic.frameWidth - 2 * gap, pic.frameHeight - 2 * gap);
    auto taken = obstaclesOf (pic);

    // The faces a name may take, largest first; the last ones are narrowed.
    const std::pair<float, float> faces[] = { { 11.0f, 1.0f }, { 10.0f, 1.0f }, { 9.0f, 1.0f }, { 8.0f, 1.0f },
                                              { 8.0f, 0.8f }, { 8.0f, 0.65f }, { 7.0f, 0.6f } };
    for (size_t i = 0; i < pic.controls.size(); ++i)
    {
        const auto& control = pic.controls[i];
        const auto name = control.name.trim();
        if (name.isEmpty())
            continue;
        bool placed = false;
        for (const auto& [height, squeeze] : faces)
        {
            if (placed)
                break;
            const auto box = textBox (name, height, squeeze);
            const auto c = control.bounds;
            const int w = box.getWidth(), h = box.getHeight();
            std::vector<juce::Rectangle<int>> candidates;
            for (int d : { gap + 1, gap + 5, gap + 10, gap + 16 })
            {
                candidates.push_back ({ c.getCentreX() - w / 2, c.getBottom() + d, w, h });
                candidates.push_back ({ c.getCentreX() - w / 2, c.getY() - d - h, w, h });
                candidates.push_back ({ c.getRight() + d, c.getCentreY() - h / 2, w, h });
                candidates.push_back ({ c.getX() - d - w, c.getCentreY() - h / 2, w, h });
                candidates.push_back ({ c.getX(), c.getBottom() + d, w, h });
                candidates.push_back ({ c.getRight() - w, c.getBottom() + d, w, h });
                candidates.push_back ({ c.getX(), c.getY() - d - h, w, h });
                candidates.push_back ({ c.getRight() - w, c.getY() - d - h, w, h });
                candidates.push_back ({ c.getRight() + d, c.getBottom() - h, w, h });
                candidates.push_back ({ c.getRight() + d, c.getY(), w, h });
                candidates.push_back ({ c.getX() - d - w, c.getBottom() - h, w, h });
                candidates.push_back ({ c.getX() - d - w, c.getY(), w, h });
            }
            for (const auto& r : candidates)
                if (isFree (r, inside, taken))
                {
                    layout.labels.push_back ({ name, r, height, squeeze });
                    taken.push_back (r);
                    placed = true;
                    break;
                }
        }
        if (! placed)
        {
            ++layout.omittedLabels;
            layout.omitted.push_back ((int) i);
        }
    }

    const auto title = pic.options.getValue ("title", modelOf (pic)).trim();
    if (title.isEmpty())
        return layout;
    for (float height = juce::jlimit (10.0f, 28.0f, (float) pic.frameHeight * 0.12f); height >= 9.0f; height -= 1.0f)
    {
        const auto box = textBox (title, height);
        const int w = box.getWidth(), h = box.getHeight();
        std::optional<juce::Rectangle<int>> best;
        long bestScore = 0;
        for (int y = inside.getY(); y + h <= inside.getBottom(); y += 2)
        {
            for (int x = inside.getX(); x + w <= inside.getRight(); x += 3)
            {
                const juce::Rectangle<int> r (x, y, w, h);
                const long dx = std::abs (r.getCentreX() - pic.frameWidth / 2);
                const long score = (long) y * 4 + dx;   // nearer the top counts more than nearer the middle
                if ((! best || score < bestScore) && isFree (r, inside, taken))
                    best = r, bestScore = score;
            }
            if (best && (long) y * 4 > bestScore)
                break;   // nothing lower can beat it
        }
        if (best)
        {
            layout.title = Text { title, *best, height, 1.0f };
            break;
        }
    }
    return layout;
}
}
