/*
 * Paints a picture row as a vertical strip of frames, drawn entirely by code.
 * PictureRenderer::render makes the image, narrows the clip to one frame after another and hands
 * each to drawFrame, which picks the drawing function by the row's kind. Where a kind has moving
 * or lit parts, the frame index becomes an angle, a lit state or a character; the rest take their
 * look from the row's options. Backgrounds get their text positions from BackgroundLayout. Frame
 * codes go in last, over the finished drawing, so nothing can paint across them.
 */
#include "PictureRenderer.h"

#include "BackgroundLayout.h"
#include "FrameCode.h"

#include <cmath>

namespace rkw::imagepack
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Up to six digits are read as RGB and made opaque, more as ARGB: FF8000 is solid, 80FF8000 is the
// same colour half transparent. A missing or empty option gives the fallback.
juce::Colour option (const PictureRow& pic, const char* key, juce::Colour fallback)
{
    const auto text = pic.options.getValue (key, {}).trim().trimCharactersAtStart ("#");
    if (text.isEmpty())
        return fallback;
    const auto value = (juce::uint32) text.getHexValue64();
    return text.length() <= 6 ? juce::Colour (0xFF000000u | value) : juce::Colour (value);
}

juce::Font labelFont (float height, bool bold = true)
{
    return juce::Font (PictureRenderer::labelTypeface(), height, bold ? juce::Font::bold : juce::Font::plain);
}

// Position of frame index on a 0..1 sweep; a single frame sits at the middle.
float sweepOf (int index, int frames)
{
    // Five frames give 0, 0.25, 0.5, 0.75 and 1. The test also keeps a single frame from dividing
    // by zero.
    return frames > 1 ? (float) index / (float) (frames - 1) : 0.5f;
}

// Angles count clockwise from straight up, hence x from the sine and y from minus the cosine. The
// sweep runs from -135 to 135 degrees and leaves the gap at the bottom.
void drawDial (juce::Graphics& g, const PictureRow& pic, int index, juce::Rectangle<float> area, bool selector)
{
    const auto size = juce::jmin (area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    const auto radius = size * 0.5f - 1.0f;
    const auto startAngle = -0.75f * pi, endAngle = 0.75f * pi;
    const auto pointerColour = option (pic, "colour", juce::Colours::white);

    // Scale marks: every position of a selector, the ends and the middle of a knob.
    const int marks = selector ? pic.frames : 11;
    g.setColour (juce::Colour (0xFFB0B0B0));
    for (int m = 0; m < marks; ++m)
    {
        // Marks and pointer share sweepOf. A selector has as many marks as frames, so the pointer
        // of frame i stands exactly at mark i: with five positions they are 67.5 degrees apart.
        const auto a = startAngle + (endAngle - startAngle) * sweepOf (m, marks);
        const auto inner = radius * 0.86f, outer = radius;
        g.drawLine (centre.x + inner * std::sin (a), centre.y - inner * std::cos (a),
                    centre.x + outer * std::sin (a), centre.y - outer * std::cos (a), juce::jmax (1.0f, size / 40.0f));
    }

    // The body stays clear of the marks, which begin at 0.86 of the radius. The selector's tip, at
    // 1.1 times the body, reaches 0.858 and ends just short of them.
    const auto bodyRadius = radius * 0.78f;
    juce::ColourGradient body (juce::Colour (0xFF5A5A5A), centre.x - bodyRadius, centre.y - bodyRadius,
                               juce::Colour (0xFF1C1C1C), centre.x + bodyRadius, centre.y + bodyRadius, false);
    g.setGradientFill (body);
    g.fillEllipse (juce::Rectangle<float> (bodyRadius * 2, bodyRadius * 2).withCentre (centre));
    g.setColour (juce::Colour (0xFF0A0A0A));
    g.drawEllipse (juce::Rectangle<float> (bodyRadius * 2, bodyRadius * 2).withCentre (centre), 1.0f);

    const auto angle = startAngle + (endAngle - startAngle) * sweepOf (index, pic.frames);
    // Built around the origin and pointing up, then rotated and only after that moved to the
    // centre. In the other order the pointer would swing around the image's corner instead of the
    // dial's middle.
    juce::Path pointer;
    if (selector)
    {
        // A chicken-head pointer: a tapering bar through the centre.
        pointer.addTriangle (-bodyRadius * 0.25f, 0.0f, bodyRadius * 0.25f, 0.0f, 0.0f, -bodyRadius * 1.1f);
        pointer.addEllipse (-bodyRadius * 0.3f, -bodyRadius * 0.3f, bodyRadius * 0.6f, bodyRadius * 0.6f);
    }
    else
    {
        // The bar covers 0.35 to 0.95 of the body radius, so it stays inside the body. The minimum
        // width keeps it visible on small knobs.
        const auto w = juce::jmax (1.5f, size / 18.0f);
        pointer.addRoundedRectangle (-w * 0.5f, -bodyRadius * 0.95f, w, bodyRadius * 0.6f, w * 0.5f);
    }
    g.setColour (pointerColour);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre.x, centre.y));
}

void drawToggle (juce::Graphics& g, const PictureRow& pic, int index, juce::Rectangle<float> area)
{
    // Frame 0 is off and every later frame is on, so further frames of a longer strip look the
    // same.
    const bool on = index > 0;
    const auto lit = option (pic, "colour", juce::Colour (0xFFFFB030));
    auto cap = area.reduced (juce::jmax (1.0f, area.getHeight() * 0.08f));
    g.setColour (juce::Colour (0xFF101010));
    g.fillRoundedRectangle (cap, 3.0f);
    // What this takes off remains as a dark rim around the face.
    cap = cap.reduced (1.5f);
    juce::ColourGradient face (on ? lit.brighter (0.3f) : juce::Colour (0xFF4A4A4A), cap.getX(), cap.getY(),
                               on ? lit.darker (0.4f) : juce::Colour (0xFF262626), cap.getX(), cap.getBottom(), false);
    g.setGradientFill (face);
    g.fillRoundedRectangle (cap, 2.5f);

    // The row's "on" and "off" options replace the captions.
    const auto text = pic.options.getValue (on ? "on" : "off", on ? "ON" : "OFF");
    g.setColour (on ? juce::Colours::black : juce::Colour (0xFFC8C8C8));
    // As large as the cap allows: small buttons squeeze the text rather than shrink it past reading.
    g.setFont (labelFont (juce::jlimit (7.0f, 16.0f, cap.getHeight() * 0.8f)));
    // A button 20 high leaves a cap of 13.8 after both reductions, which gives a text height of
    // about 11. The text stays on one line and may be squeezed to 0.55 of its width.
    g.drawFittedText (text, cap.toNearestInt().expanded (1, 0), juce::Justification::centred, 1, 0.55f);
}

void drawLamp (juce::Graphics& g, const PictureRow& pic, int index, juce::Rectangle<float> area)
{
    const bool on = index > 0;
    const auto lit = option (pic, "colour", juce::Colour (0xFFFF3020));
    // The two pixels taken off leave a margin of one on each side.
    const auto size = juce::jmin (area.getWidth(), area.getHeight()) - 2.0f;
    const auto disc = juce::Rectangle<float> (size, size).withCentre (area.getCentre());
    g.setColour (juce::Colour (0xFF0C0C0C));
    g.fillEllipse (disc);
    const auto inner = disc.reduced (juce::jmax (1.0f, size * 0.12f));
    if (on)
    {
        // A radial gradient that ends at the corner of the square around the disc. The rim
        // therefore lies about 71 percent of the way to the full colour and still glows a little.
        juce::ColourGradient glow (juce::Colours::white.interpolatedWith (lit, 0.35f), inner.getCentreX(), inner.getCentreY(),
                                   lit, inner.getRight(), inner.getBottom(), true);
        g.setGradientFill (glow);
    }
    else
        g.setColour (lit.darker (2.5f).withMultipliedSaturation (0.6f));
    g.fillEllipse (inner);
}

// Frame i lights the first i of frames - 1 segments, coloured green, amber and red.
void drawSegments (juce::Graphics& g, const PictureRow& pic, int index, juce::Rectangle<float> area)
{
    // The "segments" option can only lower the count: it is capped at frames - 1, and a missing,
    // zero or negative value means frames - 1. At least one segment remains, since the length is
    // divided by the count below.
    const int segments = juce::jmax (1, juce::jmin (pic.frames - 1, pic.options.getValue ("segments", "0").getIntValue() > 0
                                                                          ? pic.options.getValue ("segments", "0").getIntValue()
                                                                          : pic.frames - 1));
    // Spreads the frames over the segments: with 21 frames and 10 segments, frame 7 gives 3.5 and
    // lights 4. The first frame of a strip lights none and the last lights all; a single frame
    // stays dark.
    const int lit = pic.frames > 1 ? (int) std::lround ((double) index * segments / (pic.frames - 1)) : 0;
    // A wide meter fills from left to right, a tall one from the bottom up; a square one counts as
    // wide.
    const bool horizontal = area.getWidth() >= area.getHeight();
    g.setColour (juce::Colour (0xFF080808));
    g.fillRect (area);
    const auto length = horizontal ? area.getWidth() : area.getHeight();
    const auto step = length / (float) segments;
    const auto gap = juce::jmax (1.0f, step * 0.15f);
    for (int s = 0; s < segments; ++s)
    {
        // With ten segments, 0 to 5 are green, 6 to 8 amber and 9 red. Unlit ones keep a dark
        // shade of their own colour, so the scale can be read at rest.
        const auto fraction = (float) s / (float) segments;
        const auto base = fraction < 0.6f ? juce::Colour (0xFF30E040) : fraction < 0.85f ? juce::Colour (0xFFFFC020) : juce::Colour (0xFFFF3030);
        const auto colour = s < lit ? base : base.darker (2.8f);
        juce::Rectangle<float> r = horizontal
            ? juce::Rectangle<float> (area.getX() + s * step + gap * 0.5f, area.getY() + 1.0f, step - gap, area.getHeight() - 2.0f)
            : juce::Rectangle<float> (area.getX() + 1.0f, area.getBottom() - (s + 1) * step + gap * 0.5f, area.getWidth() - 2.0f, step - gap);
        g.setColour (colour);
        g.fillRect (r);
    }
}

void drawNeedle (juce::Graphics& g, const PictureRow& pic, int index, juce::Rectangle<float> area)
{
    g.setColour (option (pic, "face", juce::Colour (0xFFEFE3B8)));
    g.fillRect (area);
    // The pivot lies a quarter of the height below the frame, which makes the needle swing in a
    // flat arc. Its lower end falls outside the frame and is cut off by the clip that render sets.
    const auto pivot = juce::Point<float> (area.getCentreX(), area.getBottom() + area.getHeight() * 0.25f);
    const auto length = area.getHeight() * 1.05f;
    const auto span = 0.28f * pi;
    g.setColour (juce::Colour (0xFF202020));
    // Eleven marks: 0, 5 and 10 are longer, and those from 7 on are red.
    for (int m = 0; m <= 10; ++m)
    {
        const auto a = -span + 2.0f * span * (float) m / 10.0f;
        const auto r1 = length * 0.82f, r2 = length * (m % 5 == 0 ? 0.95f : 0.9f);
        g.setColour (m >= 7 ? juce::Colour (0xFFC02020) : juce::Colour (0xFF202020));
        g.drawLine (pivot.x + r1 * std::sin (a), pivot.y - r1 * std::cos (a), pivot.x + r2 * std::sin (a), pivot.y - r2 * std::cos (a), 1.2f);
    }
    // The same formula as for the marks, so the first frame rests on the first mark and the last
    // frame on the last.
    const auto a = -span + 2.0f * span * sweepOf (index, pic.frames);
    g.setColour (juce::Colours::black);
    g.drawLine (pivot.x, pivot.y, pivot.x + length * std::sin (a), pivot.y - length * std::cos (a), juce::jmax (1.0f, area.getWidth() / 120.0f));
}

// Takes the folder's name, or the file's name without its extension where the folder is Thumbs or
// there is none.
juce::String modelOf (const PictureRow& pic)
{
    const auto parts = juce::StringArray::fromTokens (pic.path, "/", "");
    // "Images/Equipment/<MODEL>/<file>" or "Images/Thumbs/<MODEL>.jpg"
    if (parts.size() >= 2 && parts[parts.size() - 2] != "Thumbs")
        return parts[parts.size() - 2];
    // Used only to cut the name out of the path; nothing on disk is opened. The leading slash
    // makes the path look absolute, as juce::File expects.
    return juce::File::createFileWithoutCheckingPath ("/" + pic.path).getFileNameWithoutExtension();
}

// Paints from back to front: plate, screws, widget outlines, then the texts, so that no outline
// crosses a name.
void drawBackground (juce::Graphics& g, const PictureRow& pic, juce::Rectangle<float> area)
{
    const auto base = option (pic, "colour", juce::Colour (0xFF2E2E30));
    g.setGradientFill (juce::ColourGradient (base.brighter (0.15f), area.getX(), area.getY(), base.darker (0.3f), area.getX(), area.getBottom(), false));
    g.fillRect (area);
    g.setColour (base.darker (0.8f));
    g.drawRect (area, 2.0f);

    // Rack screws in the corners, as on a real front plate.
    const auto screw = BackgroundLayout::screwSize (area);
    // Centres and size come from BackgroundLayout because it keeps the texts off these same spots.
    // Screws moved here alone could end up under a name.
    for (auto p : BackgroundLayout::screwCentres (area))
    {
        g.setColour (juce::Colour (0xFF9A9A9A));
        g.fillEllipse (juce::Rectangle<float> (screw, screw).withCentre (p));
        g.setColour (juce::Colour (0xFF404040));
        g.drawLine (p.x - screw * 0.35f, p.y, p.x + screw * 0.35f, p.y, 1.0f);
    }

    g.setColour (juce::Colour (0xFF9AA0A8));
    for (auto& outline : pic.outlines)
    {
        // An outline that does not split into exactly four numbers is passed over.
        auto v = juce::StringArray::fromTokens (outline, ",", "");
        if (v.size() == 4)
            g.drawRoundedRectangle (juce::Rectangle<float> ((float) v[0].getIntValue(), (float) v[1].getIntValue(),
                                                            (float) v[2].getIntValue(), (float) v[3].getIntValue()), 3.0f, 1.0f);
    }
    for (auto& control : pic.controls)
        g.drawRoundedRectangle (control.bounds.toFloat(), 3.0f, 1.0f);

    // The title and every control's name, each in free space.
    const auto layout = BackgroundLayout::of (pic);
    const auto text = option (pic, "text", juce::Colour (0xFFE8E8E8));
    for (const auto& label : layout.labels)
    {
        // A copy, because a key entry gives up its left part to the badge before its name is
        // drawn.
        auto area = label.area;
        if (label.role == BackgroundLayout::Role::tag || label.role == BackgroundLayout::Role::key)
        {
            // A number in a light badge: a tag beside the control, the same badge before its name in the key.
            const auto badge = BackgroundLayout::badgeOf (label);
            if (label.leader)
            {
                // Drawn before the badge, which then covers any of the line that runs beneath it.
                g.setColour (text.withAlpha (0.8f));
                g.drawLine (*label.leader, 1.0f);
            }
            g.setColour (text);
            g.fillRoundedRectangle (badge.toFloat(), 2.5f);
            // The badge has the text colour, so its number takes a dark shade of the plate to
            // stand out.
            g.setColour (base.darker (0.5f));
            // The number keeps its full width even where the name beside it is squeezed.
            g.setFont (BackgroundLayout::font (label.height));
            g.drawText (label.number, badge, juce::Justification::centred, false);
            // Leaves three pixels between badge and name: an area 80 wide with a badge of 14 keeps
            // 63 for the name. A tag is finished at this point, as its name stands in the key
            // entry.
            area = area.withTrimmedLeft (badge.getWidth() + 3);
            if (label.role == BackgroundLayout::Role::tag)
                continue;
        }
        g.setColour (text.withAlpha (0.9f));
        g.setFont (BackgroundLayout::font (label.height, label.squeeze));
        g.drawText (label.text, area, juce::Justification::centred, false);
    }
    // Where the layout returns no title, the plate goes without one.
    if (layout.title)
    {
        g.setColour (text);
        g.setFont (BackgroundLayout::font (layout.title->height));
        g.drawText (layout.title->text, layout.title->area, juce::Justification::centred, false);
    }
}

// A character strip: frame i shows the character with code first + i.
void drawGlyph (juce::Graphics& g, const PictureRow& pic, int index, juce::Rectangle<float> area)
{
    g.setColour (option (pic, "face", juce::Colour (0xFF0A0A0A)));
    g.fillRect (area);
    const auto first = pic.options.getValue ("first", "32").getIntValue();
    // Without the option the strip starts at the space character, code 32, so frame 33 shows "A".
    // With first=48, frame 5 shows "5".
    const auto character = (juce::juce_wchar) (first + index);
    g.setColour (option (pic, "colour", juce::Colour (0xFFFF3A2A)));
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), area.getHeight() * 0.85f, juce::Font::bold));
    g.drawText (juce::String::charToString (character), area, juce::Justification::centred, false);
}

void drawThumb (juce::Graphics& g, const PictureRow& pic, juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3C3C40), area.getX(), area.getY(), juce::Colour (0xFF18181A), area.getX(), area.getBottom(), false));
    g.fillRect (area);
    g.setColour (juce::Colour (0xFF707070));
    g.drawRect (area.reduced (1.0f), 1.0f);
    g.setColour (juce::Colours::white);
    // The text height is 0.3 of the picture's, held between 8 and 16. Longer titles wrap to a
    // second line and may be squeezed to half their width.
    g.setFont (labelFont (juce::jlimit (8.0f, 16.0f, area.getHeight() * 0.3f)));
    g.drawFittedText (pic.options.getValue ("title", modelOf (pic)).replace ("_", " "), area.reduced (3.0f).toNearestInt(),
                      juce::Justification::centred, 2, 0.5f);
}

// The state belongs to the row, not to the frame, so the normal and the pressed plate are separate
// pictures. Pressed turns the shading round, darker above than below, which makes the plate look
// sunk.
void drawPlate (juce::Graphics& g, const PictureRow& pic, juce::Rectangle<float> area)
{
    const bool pressed = pic.options.getValue ("state", "normal") == "pressed";
    const auto top = pressed ? juce::Colour (0xFF1A1A1A) : juce::Colour (0xFF4A4A4E);
    const auto bottom = pressed ? juce::Colour (0xFF303034) : juce::Colour (0xFF2A2A2C);
    g.setGradientFill (juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    // Half a pixel inwards puts the one-pixel outline along pixel centres, so it comes out sharp
    // and is not cut at the edge.
    g.fillRoundedRectangle (area.reduced (0.5f), 4.0f);
    g.setColour (pressed ? juce::Colour (0xFFE56728) : juce::Colour (0xFF6A6A70));
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);
}

// The longer side decides the direction. Shading and the coloured centre line both run across the
// shorter side, so the line marks the middle of the handle's length.
void drawHandle (juce::Graphics& g, juce::Rectangle<float> area)
{
    const bool horizontal = area.getWidth() >= area.getHeight();
    auto body = area.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFD8D8D8), body.getX(), body.getY(),
                                             juce::Colour (0xFF6E6E6E), horizontal ? body.getX() : body.getRight(),
                                             horizontal ? body.getBottom() : body.getY(), false));
    g.fillRoundedRectangle (body, 2.0f);
    g.setColour (juce::Colour (0xFF202020));
    g.drawRoundedRectangle (body, 2.0f, 1.0f);
    g.setColour (juce::Colour (0xFFE56728));
    if (horizontal)
        g.fillRect (body.getCentreX() - 1.0f, body.getY() + 2.0f, 2.0f, body.getHeight() - 4.0f);
    else
        g.fillRect (body.getX() + 2.0f, body.getCentreY() - 1.0f, body.getWidth() - 4.0f, 2.0f);
}

// Like the plate, this takes its state from the row and ignores the frame index. The dot is half
// as wide as the disc: a picture 23 wide has a disc of 20 and a dot of 10.
void drawRadio (juce::Graphics& g, const PictureRow& pic, juce::Rectangle<float> area)
{
    const bool on = pic.options.getValue ("state", "off") == "on";
    const auto disc = area.reduced (1.5f);
    g.setColour (juce::Colour (0xFF1A1A1A));
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xFFA0A0A0));
    g.drawEllipse (disc, 1.2f);
    if (on)
    {
        g.setColour (juce::Colour (0xFFE56728));
        g.fillEllipse (disc.reduced (disc.getWidth() * 0.25f));
    }
}
}

// Searches the installed fonts once, on the first call, and keeps the answer for the rest of the
// run. The candidates stand in order of preference, with JUCE's default sans serif as the last
// resort.
juce::String PictureRenderer::labelTypeface()
{
    static const juce::String face = []
    {
        const auto available = juce::Font::findAllTypefaceNames();
        for (auto* candidate : { "Arial", "Liberation Sans", "DejaVu Sans" })
            if (available.contains (candidate))
                return juce::String (candidate);
        return juce::Font::getDefaultSansSerifFontName();
    }();
    return face;
}

// A kind that matches no branch draws nothing and leaves the frame as it was cleared. The words
// must agree with ManifestReader::knownKinds.
void PictureRenderer::drawFrame (juce::Graphics& g, const PictureRow& pic, int index, juce::Rectangle<float> area)
{
    const auto& kind = pic.kind;
    if (kind == "knob" || kind == "selector")
        drawDial (g, pic, index, area, kind == "selector");
    else if (kind == "toggle")
        drawToggle (g, pic, index, area);
    else if (kind == "lamp")
        drawLamp (g, pic, index, area);
    else if (kind == "meter")
        drawSegments (g, pic, index, area);
    else if (kind == "needle")
        drawNeedle (g, pic, index, area);
    else if (kind == "background")
        drawBackground (g, pic, area);
    else if (kind == "thumb")
        drawThumb (g, pic, area);
    else if (kind == "plate")
        drawPlate (g, pic, area);
    else if (kind == "handle")
        drawHandle (g, area);
    else if (kind == "radio")
        drawRadio (g, pic, area);
    else if (kind == "glyph")
        drawGlyph (g, pic, index, area);
}

juce::Image PictureRenderer::render (const PictureRow& pic, bool frameCodes)
{
    // JPEG holds no transparency, so such a picture gets an RGB image cleared to black; others
    // start fully transparent.
    const bool jpeg = pic.path.endsWithIgnoreCase (".jpg") || pic.path.endsWithIgnoreCase (".jpeg");
    juce::Image image (jpeg ? juce::Image::RGB : juce::Image::ARGB, pic.frameWidth, pic.frameHeight * pic.frames, true);
    // JPEG gets no codes because its lossy compression shifts colours, and FrameCode::decode
    // compares the blue byte exactly. A row can also opt out with code=no.
    const bool code = frameCodes && ! jpeg && pic.options.getValue ("code", "yes") != "no";
    {
        // The block ends the drawing context before pixels are set directly in the image below.
        juce::Graphics g (image);
        for (int i = 0; i < pic.frames; ++i)
        {
            const auto area = juce::Rectangle<int> (0, i * pic.frameHeight, pic.frameWidth, pic.frameHeight).toFloat();
            // reduceClipRegion can only narrow the clip. Without restoring it after each frame,
            // the second frame would be cut against the first and nothing of it would show.
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (area.toNearestInt());
            drawFrame (g, pic, i, area);
        }
    }
    if (code)
    {
        // A frame smaller than the block gets a smaller one: at a height of 2 it is 2 by 2 and
        // does not spill into the next frame.
        const int block = juce::jmin (FrameCode::blockSize, pic.frameWidth, pic.frameHeight);
        for (int i = 0; i < pic.frames; ++i)
        {
            // Frame 300 becomes red 44 and green 1, since 300 = 256 + 44. The opaque code replaces
            // whatever was drawn in that corner.
            const auto colour = juce::Colour (FrameCode::encode (i));
            for (int y = 0; y < block; ++y)
                for (int x = 0; x < block; ++x)
                    image.setPixelAt (x, i * pic.frameHeight + y, colour);
        }
    }
    return image;
}
}
