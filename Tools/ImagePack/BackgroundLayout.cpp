#include "BackgroundLayout.h"

#include "PictureRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// The shortest distance between two boxes; 0 when they touch or overlap.
double distanceBetween (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const int dx = std::max ({ 0, a.getX() - b.getRight(), b.getX() - a.getRight() });
    const int dy = std::max ({ 0, a.getY() - b.getBottom(), b.getY() - a.getBottom() });
    return std::hypot ((double) dx, (double) dy);
}

juce::Rectangle<int> textBox (const juce::String& text, float height, float squeeze = 1.0f)
{
    const auto width = (int) std::ceil (BackgroundLayout::font (height, squeeze).getStringWidthFloat (text)) + 2;
    return { 0, 0, width, (int) std::ceil (height) + 1 };
}

int badgeWidth (const juce::String& number, float height)
{
    return (int) std::ceil (BackgroundLayout::font (height).getStringWidthFloat (number)) + 6;
}

juce::String modelOf (const PictureRow& pic)
{
    const auto parts = juce::StringArray::fromTokens (pic.path, "/", "");
    if (parts.size() >= 2 && parts[parts.size() - 2] != "Thumbs")
        return parts[parts.size() - 2];
    return juce::File::createFileWithoutCheckingPath ("/" + pic.path).getFileNameWithoutExtension();
}

// Boxes of w x h beside the control c, best first.
std::vector<juce::Rectangle<int>> besideOf (juce::Rectangle<int> c, int w, int h)
{
    std::vector<juce::Rectangle<int>> out;
    for (int d : { gap + 1, gap + 5, gap + 10, gap + 16 })
    {
        out.push_back ({ c.getCentreX() - w / 2, c.getBottom() + d, w, h });
        out.push_back ({ c.getCentreX() - w / 2, c.getY() - d - h, w, h });
        out.push_back ({ c.getRight() + d, c.getCentreY() - h / 2, w, h });
        out.push_back ({ c.getX() - d - w, c.getCentreY() - h / 2, w, h });
        out.push_back ({ c.getX(), c.getBottom() + d, w, h });
        out.push_back ({ c.getRight() - w, c.getBottom() + d, w, h });
        out.push_back ({ c.getX(), c.getY() - d - h, w, h });
        out.push_back ({ c.getRight() - w, c.getY() - d - h, w, h });
        out.push_back ({ c.getRight() + d, c.getBottom() - h, w, h });
        out.push_back ({ c.getRight() + d, c.getY(), w, h });
        out.push_back ({ c.getX() - d - w, c.getBottom() - h, w, h });
        out.push_back ({ c.getX() - d - w, c.getY(), w, h });
    }
    return out;
}

// Shorter forms of the words of the parameters' names, for a name that finds
// no room at full length.
constexpr std::pair<const char*, const char*> shortWords[] = {
    { "High Pass", "HP" },    { "Low Pass", "LP" },
    { "Left", "L" },          { "Right", "R" },        { "Bandwidth", "BW" },   { "Frequency", "Freq" },
    { "Threshold", "Thr" },   { "Thresh", "Thr" },     { "Release", "Rel" },    { "Attack", "Att" },
    { "Output", "Out" },      { "Select", "Sel" },     { "Engage", "Eng" },     { "Bypass", "Byp" },
    { "Boost/Cut", "B/C" },   { "Shelf/Bell", "Sh/Bl" }, { "LowMid", "LMid" },  { "HiMid", "HMid" },
    { "HighMid", "HMid" },    { "Compress", "Comp" },  { "Compression", "Comp" }, { "Sidechain", "SC" },
    { "Saturation", "Sat" },  { "Makeup", "Mkup" },    { "Recovery", "Rec" },   { "Presence", "Pres" },
    { "Transformer", "Xfmr" }, { "Overdrive", "OD" },  { "Feedback", "FB" },    { "Density", "Dens" },
    { "Volume", "Vol" },      { "Limiter", "Lim" },    { "Enable", "En" },      { "Control", "Ctl" },
    { "Texture", "Tex" },     { "Treble", "Treb" },    { "Filter", "Filt" },    { "Insert", "Ins" },
    { "High", "Hi" },
};

// Whether an earlier widget of the same parameter stands beside this one and carries the name.
bool isNamedWithAnEarlier (const PictureRow& pic, size_t i)
{
    const auto& c = pic.controls[i];
    for (size_t j = 0; j < i; ++j)
        if (pic.controls[j].name == c.name && distanceBetween (pic.controls[j].bounds, c.bounds) <= 8.0)
            return true;
    return false;
}

// Whether the line from a tag to its control's place crosses nothing on the way.
bool isClear (juce::Rectangle<int> place, juce::Rectangle<int> tag, juce::Line<float> line, const std::vector<juce::Rectangle<int>>& taken)
{
    const auto steps = (int) std::ceil (line.getLength());
    for (int k = 0; k <= steps; ++k)
    {
        const auto p = line.getPointAlongLineProportionally (steps == 0 ? 0.0f : (float) k / (float) steps).toInt();
        if (tag.contains (p) || place.expanded (1).contains (p))
            continue;
        for (const auto& t : taken)
            if (! place.contains (t) && t.expanded (1).contains (p))
                return false;
    }
    return true;
}

struct Face
{
    float height, squeeze;
};

// The faces a name may take, largest first; the last ones are narrowed.
constexpr Face nameFaces[] = { { 11.0f, 1.0f }, { 10.0f, 1.0f }, { 9.0f, 1.0f }, { 8.0f, 1.0f },
                               { 8.0f, 0.9f }, { 8.0f, BackgroundLayout::minimumSqueeze } };
constexpr Face tagFaces[] = { { 9.0f, 1.0f }, { 8.0f, 1.0f } };

class Placer
{
public:
    Placer (const PictureRow& p, int gapAcross = 6) : pic (p), taken (BackgroundLayout::obstaclesOf (p)), textGap (gapAcross)
    {
        for (size_t i = 0; i < pic.controls.size(); ++i)
            places.push_back (BackgroundLayout::placeOf (pic, i));
    }

    // A text beside control i must stand nearer to its place than to any
    // control apart from it.
    bool isNearestTo (size_t i, juce::Rectangle<int> r) const
    {
        const auto own = places[i];
        const auto mine = distanceBetween (r, own);
        for (const auto& c : pic.controls)
            if (! c.bounds.intersects (own) && distanceBetween (r, c.bounds) <= mine)
                return false;
        return true;
    }

    // The places the control's name could take, counting every face.
    int roomFor (size_t i) const
    {
        int room = 0;
        const auto name = pic.controls[i].name.trim();
        for (const auto& face : nameFaces)
        {
            const auto box = textBox (name, face.height, face.squeeze);
            for (const auto& r : besideOf (places[i], box.getWidth(), box.getHeight()))
                room += isFree (r) && isNearestTo (i, r) ? 1 : 0;
        }
        return room;
    }

    // The name at full length in any face, else its short form.
    juce::StringArray formsOf (size_t i) const
    {
        const auto name = pic.controls[i].name.trim();
        juce::StringArray forms { name };
        forms.addIfNotAlreadyThere (BackgroundLayout::shortened (name));
        return forms;
    }

    std::optional<BackgroundLayout::Text> nameBeside (size_t i)
    {
        // The short form in a large face reads better than the full name in the smallest.
        for (const auto small : { false, true })
        for (const auto& name : formsOf (i))
            for (const auto& face : nameFaces)
            {
                if ((face.height < 9.0f) != small)
                    continue;
                const auto box = textBox (name, face.height, face.squeeze);
                for (const auto& r : besideOf (places[i], box.getWidth(), box.getHeight()))
                    if (isFree (r) && isNearestTo (i, r))
                        return take ({ name, r, face.height, face.squeeze, BackgroundLayout::Role::name, (int) i, {}, {} });
            }
        return std::nullopt;
    }

    std::optional<BackgroundLayout::Text> tagBeside (size_t i, const juce::String& number)
    {
        for (const auto& face : tagFaces)
        {
            const int w = badgeWidth (number, face.height), h = (int) std::ceil (face.height) + 2;
            for (const auto& r : besideOf (places[i], w, h))
                if (isFree (r) && isNearestTo (i, r))
                    return take ({ number, r, face.height, 1.0f, BackgroundLayout::Role::tag, (int) i, number, {} });
        }
        return std::nullopt;
    }

    // A tag further off, with a leader line to the control through free space:
    // for a control wedged between others.
    std::optional<BackgroundLayout::Text> tagWithLeader (size_t i, const juce::String& number)
    {
        constexpr double longest = 90.0;
        const auto place = places[i];
        for (const auto& face : tagFaces)
        {
            const int w = badgeWidth (number, face.height), h = (int) std::ceil (face.height) + 2;
            std::optional<BackgroundLayout::Text> best;
            double bestLength = longest;
            const auto around = place.expanded ((int) longest + w);
            for (int y = around.getY(); y + h <= around.getBottom(); ++y)
                for (int x = around.getX(); x + w <= around.getRight(); ++x)
                {
                    const juce::Rectangle<int> r (x, y, w, h);
                    const auto from = r.getCentre().toFloat();
                    const juce::Point<float> to (juce::jlimit ((float) place.getX(), (float) place.getRight(), from.x),
                                                 juce::jlimit ((float) place.getY(), (float) place.getBottom(), from.y));
                    const auto length = (double) from.getDistanceFrom (to);
                    if (length < bestLength && isFree (r) && isClear (place, r, { from, to }, taken) && isClear (place, r, { from, to }, texts))
                    {
                        bestLength = length;
                        best = BackgroundLayout::Text { number, r, face.height, 1.0f, BackgroundLayout::Role::tag, (int) i, number, juce::Line<float> (from, to) };
                    }
                }
            if (best)
            {
                // The line is taken too, piece by piece, so no later text crosses it.
                const auto line = *best->leader;
                const auto pieces = (int) std::ceil (line.getLength() / 4.0f);
                for (int k = 0; k < pieces; ++k)
                    taken.push_back (juce::Rectangle<float> (line.getPointAlongLineProportionally ((float) k / (float) pieces),
                                                             line.getPointAlongLineProportionally ((float) (k + 1) / (float) pieces))
                                         .getSmallestIntegerContainer());
                return take (*best);
            }
        }
        return std::nullopt;
    }

    // The key entry: its number and the control's name, in the free space nearest the tag.
    std::optional<BackgroundLayout::Text> keyNear (size_t i, juce::Rectangle<int> tag, const juce::String& number)
    {
        for (const auto small : { false, true })
        for (const auto& name : formsOf (i))
            for (const auto& face : nameFaces)
            {
                if ((face.height < 9.0f) != small)
                    continue;
                const auto box = textBox (name, face.height, face.squeeze);
                const int w = badgeWidth (number, face.height) + 3 + box.getWidth();
                const int h = std::max (box.getHeight(), (int) std::ceil (face.height) + 2);
                if (auto r = keyPlaceNear (i, tag, w, h))
                    return take ({ name, *r, face.height, face.squeeze, BackgroundLayout::Role::key, (int) i, number, {} });
            }
        return std::nullopt;
    }

    // The free box of w x h whose score is least; score (x, y, box) gives it.
    template <typename Score>
    std::optional<juce::Rectangle<int>> bestFree (int w, int h, Score score) const
    {
        std::optional<juce::Rectangle<int>> best;
        double bestScore = std::numeric_limits<double>::max();
        for (int y = inside.getY(); y + h <= inside.getBottom(); y += 2)
            for (int x = inside.getX(); x + w <= inside.getRight(); x += 2)
            {
                const juce::Rectangle<int> r (x, y, w, h);
                const auto s = score (r);
                if (s < bestScore && isFree (r))
                    best = r, bestScore = s;
            }
        return best;
    }

    // A key entry close beside another control could read as its name: a
    // place clear of them counts as if it were 150 px nearer.
    std::optional<juce::Rectangle<int>> keyPlaceNear (size_t i, juce::Rectangle<int> near, int w, int h) const
    {
        constexpr int clearance = 24;
        constexpr double clearBonus = 150.0;
        const auto clearOfOthers = [&] (juce::Rectangle<int> r) {
            for (const auto& c : pic.controls)
                if (! c.bounds.intersects (places[i]) && distanceBetween (r, c.bounds) < clearance)
                    return false;
            return true;
        };
        std::optional<juce::Rectangle<int>> best;
        double bestScore = std::numeric_limits<double>::max();
        for (int y = inside.getY(); y + h <= inside.getBottom(); y += 2)
            for (int x = inside.getX(); x + w <= inside.getRight(); x += 2)
            {
                const juce::Rectangle<int> r (x, y, w, h);
                auto score = distanceBetween (r, near);
                if (score >= bestScore || ! isFree (r))
                    continue;
                if (! clearOfOthers (r))
                    score += clearBonus;
                if (score < bestScore)
                    best = r, bestScore = score;
            }
        return best;
    }

    // Clear of every widget and line, and of every text by more across than
    // down, so that two names side by side never run together.
    bool isFree (juce::Rectangle<int> r) const
    {
        if (! ::rkw::imagepack::isFree (r, inside, taken))
            return false;
        const auto padded = r.expanded (textGap, gap);
        for (const auto& t : texts)
            if (padded.intersects (t))
                return false;
        return true;
    }

    BackgroundLayout::Text take (BackgroundLayout::Text t)
    {
        texts.push_back (t.area);
        return t;
    }

    const PictureRow& pic;
    const juce::Rectangle<int> inside { gap, gap, pic.frameWidth - 2 * gap, pic.frameHeight - 2 * gap };
    std::vector<juce::Rectangle<int>> taken;   // widgets, screws and leader lines
    std::vector<juce::Rectangle<int>> texts;
    std::vector<juce::Rectangle<int>> places;
    const int textGap;   // across, between two texts
};
// The title in the largest face that fits anywhere, nearest the top middle.
void placeTitle (BackgroundLayout& layout, const PictureRow& pic, Placer& placer)
{
    const auto title = pic.options.getValue ("title", modelOf (pic)).trim();
    if (title.isEmpty())
        return;
    for (float height = juce::jlimit (10.0f, 28.0f, (float) pic.frameHeight * 0.12f); height >= 9.0f; height -= 1.0f)
    {
        const auto box = textBox (title, height);
        const int middle = pic.frameWidth / 2;
        // Nearer the top counts more than nearer the middle.
        const auto best = placer.bestFree (box.getWidth(), box.getHeight(), [middle] (juce::Rectangle<int> r) {
            return (double) r.getY() * 4.0 + std::abs (r.getCentreX() - middle);
        });
        if (best)
        {
            layout.title = placer.take ({ title, *best, height, 1.0f, BackgroundLayout::Role::title, -1, {}, {} });
            break;
        }
    }
}
}

juce::Font BackgroundLayout::font (float height, float squeeze)
{
    return juce::Font (PictureRenderer::labelTypeface(), height, juce::Font::bold).withHorizontalScale (squeeze);
}

juce::String BackgroundLayout::shortened (const juce::String& name)
{
    // Whole words only, the longer phrases first as the table lists them.
    auto padded = " " + name.trim() + " ";
    for (const auto& [full, shorter] : shortWords)
        padded = padded.replace (" " + juce::String (full) + " ", " " + juce::String (shorter) + " ");
    return padded.trim();
}

juce::Rectangle<int> BackgroundLayout::placeOf (const PictureRow& pic, size_t control)
{
    const auto bounds = pic.controls[control].bounds;
    const auto name = pic.controls[control].name;
    // Only nesting counts: a control that merely overlaps the edge of another
    // keeps its own place. The widgets of one parameter that stand together
    // (a knob and its value bar) share one place and one name.
    auto place = bounds;
    for (const auto& c : pic.controls)
        if (c.bounds.contains (bounds) || (c.name == name && distanceBetween (c.bounds, bounds) <= 8.0))
            place = place.getUnion (c.bounds);
    for (const auto& outline : pic.outlines)
    {
        const auto v = juce::StringArray::fromTokens (outline, ",", "");
        const juce::Rectangle<int> widget (v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue(), v[3].getIntValue());
        if (v.size() == 4 && widget.contains (bounds))
            place = place.getUnion (widget);
    }
    return place;
}

juce::Rectangle<int> BackgroundLayout::badgeOf (const Text& text)
{
    return text.area.withWidth (std::min (text.area.getWidth(), badgeWidth (text.number, text.height)));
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
    // The controls with the least room beside them choose first; one that
    // found no room at all chooses before them on the next try.
    std::vector<size_t> order;
    {
        const Placer placer (pic);
        std::vector<int> room (pic.controls.size(), 0);
        for (size_t i = 0; i < pic.controls.size(); ++i)
            if (pic.controls[i].name.trim().isNotEmpty() && ! isNamedWithAnEarlier (pic, i))
            {
                order.push_back (i);
                room[i] = placer.roomFor (i);
            }
        std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return room[a] < room[b]; });
    }
    // Texts side by side keep a wide gap where the panel has room for it.
    std::optional<BackgroundLayout> best;
    for (const int textGap : { 6, 3 })
    {
        auto tried = order;
        auto layout = placedInOrder (pic, tried, textGap);
        for (int attempt = 0; attempt < 4 && ! layout.omitted.empty(); ++attempt)
        {
            std::stable_partition (tried.begin(), tried.end(), [&] (size_t i) {
                return std::find (layout.omitted.begin(), layout.omitted.end(), (int) i) != layout.omitted.end();
            });
            auto next = placedInOrder (pic, tried, textGap);
            if (next.omitted.size() >= layout.omitted.size())
                break;
            layout = std::move (next);
        }
        if (! best || layout.omitted.size() < best->omitted.size())
            best = std::move (layout);
        if (best->omitted.empty())
            break;
    }
    return *best;
}

BackgroundLayout BackgroundLayout::placedInOrder (const PictureRow& pic, const std::vector<size_t>& order, int textGap)
{
    BackgroundLayout layout;
    Placer placer (pic, textGap);

    // A control with no room for its name takes a tag at once, before its
    // neighbours' names fill the space around it; the key entries come last,
    // anywhere free.
    std::vector<BackgroundLayout::Text> tags;
    int number = 0;
    for (auto i : order)
    {
        if (auto text = placer.nameBeside (i))
        {
            layout.labels.push_back (*text);
            continue;
        }
        const auto n = juce::String (number + 1);
        auto tag = placer.tagBeside (i, n);
        if (! tag)
            tag = placer.tagWithLeader (i, n);
        if (tag)
        {
            ++number;
            tags.push_back (*tag);
        }
        else
            layout.omitted.push_back ((int) i);
    }

    placeTitle (layout, pic, placer);

    for (const auto& tag : tags)
    {
        if (auto key = placer.keyNear ((size_t) tag.control, tag.area, tag.number))
        {
            layout.labels.push_back (tag);
            layout.labels.push_back (*key);
        }
        else
            layout.omitted.push_back (tag.control);   // a tag without its entry explains nothing, and is not painted
    }
    std::sort (layout.omitted.begin(), layout.omitted.end());
    return layout;
}
}
