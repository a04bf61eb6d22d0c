/*
 * Paints the panels, wells, screens, lamps and screws of the editor from layered gradients. The
 * larger shapes follow one pattern: clamp the rectangle to a non-negative size, save the graphics
 * state, then paint from back to front, so the order of the fills matters. Clips and colours set
 * on the way are undone when the saved state goes out of scope. Metal surfaces share one generated
 * streak texture, which drawBrushedPanel tiles and drawPanelCard and drawHeaderBar reuse.
 */
#include "editor/DrawingHelpers.h"

#include "editor/Palette.h"

#include <cmath>

namespace vrig
{

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

juce::Colour black (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); }
juce::Colour white (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8) alpha); }

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    // Callers may pass a corner already reduced by a rim, such as corner - 2, which can fall below
    // zero.
    p.addRoundedRectangle (r, juce::jmax (0.0f, corner));
    return p;
}

// Insetting a tiny component can give a negative width or height; this turns it into an empty
// rectangle at the same position.
juce::Rectangle<float> nonNegative (juce::Rectangle<float> r)
{
    return r.withWidth (juce::jmax (0.0f, r.getWidth())).withHeight (juce::jmax (0.0f, r.getHeight()));
}

// Each row gets a base brightness, two slow waves along its length and fine noise per pixel. The
// result is a transparent overlay of white and black, so it can tint a panel of any colour.
juce::Image makeBrushedTexture()
{
    constexpr int width = 512, height = 256;
    // A software image keeps its pixels in ordinary memory, which suits setting them one by one.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // The fixed seed gives the same texture in every run. Adding, removing or reordering random
    // calls below changes the whole pattern.
    juce::Random random (1728237);
    float prev = 0.0f;

    for (int y = 0; y < height; ++y)
    {
        // Carrying over 0.3 of the previous row makes neighbouring rows alike. With a draw of 0.9
        // and a previous row of 0.2, this is 0.32 + 0.06 = 0.38.
        const auto row = (random.nextFloat() - 0.5f) * 0.8f + prev * 0.3f;
        prev = row;
        const auto scratch = random.nextFloat();
        // About 3 % of rows become bright scratches. prev was stored before this, so a scratch
        // does not brighten the next row.
        const auto t = row + (scratch < 0.03f ? 0.45f : 0.0f);
        const auto phase1 = random.nextFloat() * twoPi;
        const auto phase2 = random.nextFloat() * twoPi;
        // Whole numbers of cycles, 1 to 3 here and 5 to 11 below, let both waves meet at the left
        // and right edges when the image is tiled.
        const auto freq1 = (float) (random.nextInt (3) + 1);
        const auto freq2 = (float) (random.nextInt (7) + 5);

        for (int x = 0; x < width; ++x)
        {
            const auto u = (float) x / (float) width * twoPi;
            auto e = t + 0.12f * std::sin (u * freq1 + phase1) + 0.08f * std::sin (u * freq2 + phase2)
                + (random.nextFloat() - 0.5f) * 0.12f;
            juce::Colour pixel;

            if (e < -1.0f)
            {
                pixel = juce::Colours::black.withAlpha (0.32f);
            }
            else
            {
                // The cap holds white at alpha 0.11. The sign picks the colour: 0.5 gives white at
                // 0.055, -0.5 gives black at 0.16.
                e = juce::jmin (e, 1.0f);
                pixel = e >= 0.0f ? juce::Colours::white.withAlpha (0.11f * e)
                                  : juce::Colours::black.withAlpha (0.32f * -e);
            }

            image.setPixelAt (x, y, pixel);
        }
    }

    return image;
}
} // namespace

juce::Font boldFont (float height, float kerning)
{
    juce::Font font (height, juce::Font::bold);
    font.setExtraKerningFactor (kerning);
    return font;
}

const juce::Image& brushedTexture()
{
    // Built on the first call; C++ makes other threads wait for it, and the reference stays valid
    // until the program exits.
    static const juce::Image texture = makeBrushedTexture();
    return texture;
}

void drawBrushedPanel (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, float corner)
{
    r = nonNegative (r);
    juce::Graphics::ScopedSaveState saved (g);
    // This clip gives the plain rectangle fills below their rounded corners.
    g.reduceClipRegion (roundedRect (r, corner));

    g.setGradientFill (
        { base.brighter (0.12f), r.getX(), r.getY(), base.darker (0.3f), r.getX(), r.getBottom(), false });
    g.fillRect (r);

    // Anchored by position so neighbouring panels show different streaks.
    g.setTiledImageFill (brushedTexture(), 7 * (int) std::floor (r.getX()), 3 * (int) std::floor (r.getY()), 0.45f);
    // A panel at (10.5, 20) anchors the tile at (70, 60), so its streaks shift relative to its own
    // corner.
    g.fillRect (r);

    // A faint diagonal band of light, clear at both corners and strongest 45 % of the way.
    juce::ColourGradient sheen (juce::Colours::transparentWhite, r.getTopLeft(), juce::Colours::transparentWhite,
                                r.getBottomRight(), false);
    sheen.addColour (0.30, white (6));
    sheen.addColour (0.45, white (14));
    sheen.addColour (0.62, white (5));
    g.setGradientFill (sheen);
    g.fillRect (r);
}

void drawPanelCard (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    r = nonNegative (r);
    juce::Graphics::ScopedSaveState saved (g);

    g.setColour (black (140));
    // The shadow goes first, since the panel covers most of it. It shows 2 pixels below r, so the
    // caller must leave that room.
    g.fillRoundedRectangle (r.translated (0.0f, 1.5f).expanded (0.5f), corner + 0.5f);

    drawBrushedPanel (g, r, Palette::panel, corner);

    // Light at the top and dark at the bottom makes the card look raised.
    juce::ColourGradient bevel (white (51), 0.0f, r.getY(), black (128), 0.0f, r.getBottom(), false);
    bevel.addColour (0.12, white (13));
    bevel.addColour (0.85, black (38));
    g.setGradientFill (bevel);
    // Inset by half the stroke width, so the outer edge of the line falls on r.
    g.drawRoundedRectangle (nonNegative (r.reduced (0.75f)), corner, 1.5f);

    g.setColour (black (217));
    g.drawRoundedRectangle (r.expanded (0.25f), corner + 0.25f, 0.8f);
}

void drawInsetWell (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    r = nonNegative (r);
    juce::Graphics::ScopedSaveState saved (g);

    g.setColour (juce::Colour (0xff040405));
    g.fillRoundedRectangle (r, corner);

    {
        // The clip is limited to this block; the highlight below is drawn without it.
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (roundedRect (r, corner));
        g.setGradientFill (
            { black (204), 0.0f, r.getY(), juce::Colours::transparentBlack, 0.0f, r.getY() + 5.0f, false });
        // The shade fades out over 5 pixels; a lower well is filled only to its own height.
        g.fillRect (r.withHeight (juce::jmin (5.0f, r.getHeight())));
    }

    g.setColour (white (23));
    // Starts and ends one corner radius in, where the bottom edge is straight.
    g.drawLine (r.getX() + corner, r.getBottom() - 0.5f, r.getRight() - corner, r.getBottom() - 0.5f, 1.0f);
}

void drawScreen (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    r = nonNegative (r);
    juce::Graphics::ScopedSaveState saved (g);

    // This gradient remains visible only as a 2-pixel rim, because the inner face is painted over
    // the rest.
    g.setGradientFill (
        { juce::Colour (0xff030304), 0.0f, r.getY(), juce::Colour (0xff1c1d20), 0.0f, r.getBottom(), false });
    g.fillRoundedRectangle (r, corner);

    const auto face = Palette::well.interpolatedWith (Palette::orange, 0.025f);
    const auto inner = nonNegative (r.reduced (2.0f));
    g.setGradientFill (
        { face.brighter (0.25f), 0.0f, inner.getY(), face, 0.0f, inner.getY() + 0.6f * inner.getHeight(), false });
    g.fillRoundedRectangle (inner, juce::jmax (1.0f, corner - 2.0f));

    // Scan lines every 3 pixels.
    g.reduceClipRegion (roundedRect (inner, corner - 2.0f));
    g.setColour (black (46));

    // An inner face from 0 to 10 gets lines at 1, 4 and 7; an empty one gets none.
    for (auto y = inner.getY() + 1.0f; y < inner.getBottom(); y += 3.0f)
        g.fillRect (inner.getX(), y, inner.getWidth(), 1.0f);
}

// Goes over finished content, so the shades and glare are translucent; the opaque frame stays near
// the edge.
void drawScreenBezel (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    r = nonNegative (r);
    juce::Graphics::ScopedSaveState saved (g);
    const auto inner = nonNegative (r.reduced (2.0f));

    {
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (roundedRect (inner, corner - 2.0f));

        const auto top = r.getY() + 2.0f;
        g.setGradientFill ({ black (153), 0.0f, top, juce::Colours::transparentBlack, 0.0f, top + 9.0f, false });
        // The shades have fixed depths of 9 and 6 pixels, and a very small display would make the
        // other side negative.
        g.fillRect (nonNegative ({ r.getX() + 2.0f, top, r.getWidth() - 4.0f, 9.0f }));

        const auto left = r.getX() + 2.0f, right = r.getRight() - 2.0f;
        g.setGradientFill ({ black (89), left, 0.0f, juce::Colours::transparentBlack, left + 6.0f, 0.0f, false });
        g.fillRect (nonNegative ({ left, top, 6.0f, r.getHeight() - 4.0f }));
        g.setGradientFill ({ black (89), right, 0.0f, juce::Colours::transparentBlack, right - 6.0f, 0.0f, false });
        g.fillRect (nonNegative ({ right - 6.0f, top, 6.0f, r.getHeight() - 4.0f }));

        juce::ColourGradient glare (
            white (18), inner.getTopLeft(), juce::Colours::transparentWhite,
            { inner.getX() + 0.55f * inner.getWidth(), inner.getY() + 0.9f * inner.getHeight() }, false);
        // Falling from alpha 6 to 0 between 0.48 and 0.5 gives the reflection a nearly hard
        // diagonal edge.
        glare.addColour (0.48, white (6));
        glare.addColour (0.5, juce::Colours::transparentWhite);
        g.setGradientFill (glare);
        g.fillRect (inner);
    }

    g.setColour (juce::Colour (0xff050506));
    // The 2-pixel stroke covers 0.25 to 2.25 pixels inside r, just over the seam where the inner
    // face starts at 2.
    g.drawRoundedRectangle (
        nonNegative ({ r.getX() + 1.25f, r.getY() + 1.25f, r.getWidth() - 2.5f, r.getHeight() - 2.5f }),
        juce::jmax (0.0f, corner - 1.0f), 2.0f);

    g.setColour (white (26));
    g.drawLine (r.getX() + corner, r.getBottom() - 0.5f, r.getRight() - corner, r.getBottom() - 0.5f, 1.0f);
    g.setColour (black (204));
    g.drawLine (r.getX() + corner, r.getY() + 0.5f, r.getRight() - corner, r.getY() + 0.5f, 1.0f);
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool lit)
{
    juce::Graphics::ScopedSaveState saved (g);
    const auto c = r.getCentre();
    // The lamp's radius is half the shorter side, so a wide rectangle still gets a round lamp in
    // its centre.
    const auto q = juce::jmin (r.getWidth(), r.getHeight()) * 0.5f;

    if (q <= 0.0f)
        return;

    const auto circle = [c] (float radius) {
        return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c);
    };

    if (lit)
    {
        // The glow reaches beyond r: a 10-pixel lamp has a radius of 5 and a glow of radius 12.
        g.setGradientFill ({ colour.withAlpha ((juce::uint8) 115), c, colour.withAlpha ((juce::uint8) 0),
                             c.translated (2.4f * q, 0.0f), true });
        g.fillEllipse (circle (2.4f * q));
    }

    g.setColour (juce::Colour (0xff060607));
    g.fillEllipse (circle (q + 1.0f));

    // An unlit lamp keeps its hue, with half the saturation and much darker.
    if (! lit)
        colour = colour.withSaturation (juce::jmin (1.0f, colour.getSaturation() * 0.5f)).darker (2.2f);

    const auto hi = lit ? colour.brighter (0.9f) : colour.brighter (0.4f);
    const auto lo = lit ? colour.darker (0.15f) : colour.darker (0.4f);
    g.setGradientFill ({ hi, c.x - 0.3f * q, c.y - 0.35f * q, lo, c.x + q, c.y + q, true });
    g.fillEllipse (circle (q));

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.6f : 0.18f));
    g.fillEllipse (juce::Rectangle<float> (0.7f * q, 0.5f * q).withCentre ({ c.x - 0.3f * q, c.y - 0.4f * q }));
}

void drawScrew (juce::Graphics& g, juce::Point<float> p, float r)
{
    juce::Graphics::ScopedSaveState saved (g);
    // Leaves a dark collar of 1.2 pixels around the head: radius 4 gives a diameter of 10.4.
    const auto d = 2.0f * r + 2.4f;

    g.setColour (black (178));
    g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (p));
    g.setColour (white (18));
    g.drawEllipse (juce::Rectangle<float> (d, d).withCentre (p.translated (0.0f, 0.6f)), 0.6f);

    juce::ColourGradient head (juce::Colour (0xff9a9da2), p.x - 0.45f * r, p.y - 0.55f * r, juce::Colour (0xff222326),
                               p.x + 0.6f * r, p.y + 0.9f * r, true);
    head.addColour (0.55, juce::Colour (0xff4c4f54));
    g.setGradientFill (head);
    g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (p));

    // Each screw's slot is turned differently.
    const auto a = std::fmod (0.71f * p.y + 0.37f * p.x, juce::MathConstants<float>::pi);
    // The angle stays below pi, as a slot looks the same after half a turn. A screw at (10, 20)
    // gives 17.9, which leaves about 2.19 radians. Being tied to position, it stays put between
    // repaints.
    const juce::Point<float> offset { 0.78f * r * std::cos (a), 0.78f * r * std::sin (a) };
    g.setColour (juce::Colour (0xff0d0d0e));
    g.drawLine ({ p - offset, p + offset }, juce::jmax (1.0f, 0.34f * r));
    g.setColour (white (46));
    // A thin light line just below the slot suggests its lit lower edge.
    g.drawLine ({ (p - offset).translated (0.0f, 0.22f * r), (p + offset).translated (0.0f, 0.22f * r) }, 0.5f);
}

void drawHeaderBar (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    juce::Graphics::ScopedSaveState saved (g);
    const auto b = bounds.toFloat();

    // Fills the whole clip region, not just the bounds.
    g.fillAll (Palette::background);
    drawBrushedPanel (g, b, Palette::background.brighter (0.04f), 0.0f);
    drawBrushedPanel (g, b.withHeight (46.0f), Palette::panel.brighter (0.06f), 0.0f);

    g.setGradientFill ({ white (36), 0.0f, b.getY(), juce::Colours::transparentWhite, 0.0f, b.getY() + 6.0f, false });
    g.fillRect (b.withHeight (6.0f));

    g.setColour (black (230));
    // The dividing lines stack downwards: black from 45 to 47, orange to 48.5, then black to 49.5,
    // so the header reaches a little past its 46-pixel strip.
    g.fillRect (b.getX(), b.getY() + 45.0f, b.getWidth(), 2.0f);
    g.setColour (Palette::orange.withAlpha ((juce::uint8) 191));
    g.fillRect (b.getX(), b.getY() + 47.0f, b.getWidth(), 1.5f);
    g.setColour (black (153));
    g.fillRect (b.getX(), b.getY() + 48.5f, b.getWidth(), 1.0f);
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setColour (Palette::teal.withAlpha (0.85f));
    // The stroke is centred on the edge of r, so 0.75 pixels fall outside it.
    g.drawRoundedRectangle (nonNegative (r), corner, 1.5f);
}

} // namespace vrig
