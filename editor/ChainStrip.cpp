/*
 * Presents the signal chain as a row of tiles and lets the player switch stages, open their pages
 * and reorder the four pedals. The member order holds the pedal kind in each slot; rebuildTiles()
 * joins it with the fixed tables, and most other code works on tile indices, a pedal's index being
 * its slot plus firstPedalTile(). A mouse gesture lives in pressedTile, dragging and dropSlot from
 * mouseDown() to mouseUp(), and refreshOrder() takes no new order while a tile is held. Mouse and
 * keys share movePedal(), toggleStage() and openStage().
 */
#include "editor/ChainStrip.h"

#include "cabinet/CabinetTables.h"
#include "editor/DrawingHelpers.h"
#include "editor/Palette.h"
#include "engine/AmpModels.h"
#include "shell/ChoiceLists.h"
#include "shell/RigmontProcessor.h"

#include <limits>

namespace vrig
{
namespace
{
constexpr float tileGap = 12.0f;
// In pixels: a horizontal movement shorter than this still counts as a click.
constexpr int dragThreshold = 5;
constexpr int numPedals = 4;

// One row of the tables below. An empty enableParam marks a stage that cannot be switched off, and
// group is an index into groupNames.
struct TileDefinition
{
    const char* key;
    const char* label;
    const char* spokenName;
    const char* enableParam;
    // Held by address and read only when a tile is made, so these tables don't depend on the
    // palette being initialised before them.
    const juce::Colour* colour;
    int page;
    int group;
};

// The fixed tiles; the four pedal tiles go between the first and the second.
const TileDefinition inputTile { "input", "INPUT", "Input", "", &Palette::dimText, 0, 0 };

// The index here is the pedal kind stored in the chain order, and tileInfo() switches on the same
// numbers, so the rows must not be rearranged on their own.
const TileDefinition pedalTiles[numPedals] {
    { "p0", "GATE", "Gate", "gateOn", &Palette::teal, 0, 1 },
    { "p1", "COMP", "Compressor", "compOn", &Palette::blue, 0, 1 },
    { "p2", "DRIVE", "Drive", "drvOn", &Palette::yellow, 0, 1 },
    { "p3", "BOOST", "Boost", "bstOn", &Palette::red, 0, 1 },
};

// Listed in the order shown. Tiles of one group must stay next to each other, because a bracket
// runs from the group's leftmost tile to its rightmost.
const TileDefinition rigTiles[] {
    { "amp", "AMP", "Amp", "ampOn", &Palette::amber, 1, 2 },
    { "geq", "GEQ", "Graphic EQ", "geqOn", &Palette::amber, 1, 3 },
    { "mod", "MOD", "Modulation", "modOn", &Palette::blue, 3, 3 },
    { "delay", "DELAY", "Delay", "dlyOn", &Palette::yellow, 3, 3 },
    { "cab", "CAB", "Cabinet", "cabOn", &Palette::teal, 2, 4 },
    { "eq", "EQ", "Post EQ", "eqOn", &Palette::amber, 2, 5 },
    { "doubler", "DOUBLE", "Doubler", "dblOn", &Palette::violet, 3, 5 },
    { "reverb", "REVERB", "Reverb", "revOn", &Palette::teal, 3, 5 },
    { "output", "OUTPUT", "Output", "", &Palette::dimText, 0, 6 },
};

// Indexed by group. The first and last are blank because paintBrackets() draws groups 1 to 5 only.
const char* const groupNames[] { "", "PEDALS (drag to reorder)", "HEAD", "FX LOOP", "SPEAKER", "POST FX", "" };

ChainStrip::Tile makeTile (const TileDefinition& definition, int pedalKind)
{
    ChainStrip::Tile tile;
    tile.key = definition.key;
    tile.label = definition.label;
    tile.enableParam = definition.enableParam;
    tile.colour = *definition.colour;
    tile.page = definition.page;
    // The value -1 marks a tile that is no pedal; dragging, firstPedalTile() and tileInfo() all go
    // by it.
    tile.pedalKind = pedalKind;
    tile.group = definition.group;
    return tile;
}

juce::String spokenNameOf (const juce::String& key)
{
    if (key == inputTile.key)
        return inputTile.spokenName;
    for (auto& definition : pedalTiles)
        if (key == definition.key)
            return definition.spokenName;
    for (auto& definition : rigTiles)
        if (key == definition.key)
            return definition.spokenName;
    return key;
}

// A published reduction in dB, positive meaning the level went down.
juce::String reductionText (float reduction)
{
    // Below the threshold the text would round to zero, so no sign is put before it: 0.04 reads
    // "0.0 dB", 3.2 reads "-3.2 dB".
    return juce::String (reduction > 0.05f ? "-" : "") + juce::String (std::abs (reduction), 1) + " dB";
}

juce::String pick (const juce::StringArray& names, float value)
{
    // A choice parameter arrives as a float, so it is rounded and then held within the list: with
    // three names, 7 picks the last. The list must not be empty.
    return names[juce::jlimit (0, names.size() - 1, juce::roundToInt (value))];
}

// The tiles are not components of their own, so a screen reader gets the focused tile's
// description as the value of the whole strip. It cannot be edited, hence the empty setter.
class StripValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit StripValue (ChainStrip& s) : strip (s) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return strip.describeTile (strip.getFocusedTile()); }
    void setValueAsString (const juce::String&) override {}

private:
    ChainStrip& strip;
};

// The press and toggle actions ask for the focused tile when they run, not when the handler is
// built, so they follow the focus as it moves.
class StripAccessibility : public juce::AccessibilityHandler
{
public:
    explicit StripAccessibility (ChainStrip& s)
        : AccessibilityHandler (
            s, juce::AccessibilityRole::group,
            juce::AccessibilityActions()
                .addAction (juce::AccessibilityActionType::press, [&s] { s.openStage (s.getFocusedTile()); })
                .addAction (juce::AccessibilityActionType::toggle, [&s] { s.toggleStage (s.getFocusedTile()); }),
            Interfaces { std::make_unique<StripValue> (s) }),
          strip (s)
    {}

    juce::String getDescription() const override { return strip.describeChain(); }
    juce::String getHelp() const override
    {
        return "Left and Right pick a stage, Ctrl+Left and Ctrl+Right move a pedal, "
               "Space switches the stage on or off, Return opens its controls";
    }

private:
    ChainStrip& strip;
};
} // namespace

ChainStrip::ChainStrip (RigmontProcessor& p) : processor (p), parameters (p.getParameterState())
{
    setComponentID ("ChainStrip");
    setTitle ("Signal chain");
    setTooltip ("Click a stage to edit it, click its dot to switch it on/off, drag the pedals to change their order");
    // A click gives the strip the keys, so Ctrl+Left/Right then move the
    // pedal just clicked (FocusOutline keeps the click from leaving a ring).
    setWantsKeyboardFocus (true);

    // The order has to be set before the tiles are built from it. The strip has no size yet, so
    // they have zero width until resized() lays them out.
    order = processor.getChainOrder();
    rebuildTiles();
}

ChainStrip::~ChainStrip() = default;

//==============================================================================
void ChainStrip::rebuildTiles()
{
    tiles.clear();
    tiles.push_back (makeTile (inputTile, -1));
    // The clamp keeps the table lookup in range.
    for (auto kind : order)
        tiles.push_back (makeTile (pedalTiles[juce::jlimit (0, numPedals - 1, (int) kind)], (int) kind));
    for (auto& definition : rigTiles)
        tiles.push_back (makeTile (definition, -1));

    // The new tiles have no bounds yet, so every rebuild has to end with a layout.
    layoutTiles();
}

void ChainStrip::layoutTiles()
{
    const auto n = (float) tiles.size();
    // With 14 tiles there are 13 gaps, 156 pixels in all. A strip 996 wide leaves 840, or 60 for
    // each tile, and the second tile starts at 72. A strip narrower than its gaps gives tiles of
    // width 0.
    const auto tileWidth = juce::jmax (0.0f, ((float) getWidth() - tileGap * (n - 1.0f)) / n);
    // The 10 pixels kept free at the bottom hold the group brackets and their names.
    const auto tileHeight = (float) juce::jmax (0, getHeight() - 10);

    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i].bounds = { (float) i * (tileWidth + tileGap), 0.0f, tileWidth, tileHeight };
}

void ChainStrip::resized() { layoutTiles(); }

void ChainStrip::setOrder (const ChainOrder& newOrder)
{
    // An order that isn't valid is replaced by the default one, so the tiles are built only from a
    // usable order here.
    const auto valid = isValidChainOrder (newOrder) ? newOrder : defaultChainOrder;
    if (valid == order)
        return;

    // The keyboard focus stays on the same stage wherever it moved to.
    const auto focusedKey =
        juce::isPositiveAndBelow (focusedTile, (int) tiles.size()) ? tiles[(size_t) focusedTile].key : juce::String();
    order = valid;
    rebuildTiles();
    // The focus is stored as an index, so after the rebuild it is looked up again by key. If the
    // key isn't found it goes to the first tile.
    focusedTile = juce::jmax (0, findTile (focusedKey));
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void ChainStrip::refreshOrder()
{
    // A rebuild during a press could put another pedal under the held index, so the processor's
    // order waits until the tile is released.
    if (pressedTile < 0)
        setOrder (processor.getChainOrder());
    repaint();
}

//==============================================================================
int ChainStrip::findTile (const juce::String& key) const
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].key == key)
            return (int) i;
    return -1;
}

int ChainStrip::firstPedalTile() const
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].pedalKind >= 0)
            return (int) i;
    return -1;
}

int ChainStrip::tileAt (juce::Point<float> position) const
{
    // The gaps between tiles and the bracket row below them belong to no tile and give -1.
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].bounds.contains (position))
            return (int) i;
    return -1;
}

juce::Rectangle<float> ChainStrip::lampHitBox (const Tile& tile)
{
    // Larger than the lamp so that it is easier to hit: the lamp is drawn 9 pixels square at (8,
    // 9) within the tile, and this box reaches 5 pixels beyond it on every side.
    return { tile.bounds.getX() + 3.0f, tile.bounds.getY() + 4.0f, 19.0f, 19.0f };
}

bool ChainStrip::isTileOn (int index) const
{
    if (! juce::isPositiveAndBelow (index, (int) tiles.size()))
        return false;
    const auto& param = tiles[(size_t) index].enableParam;
    if (param.isEmpty())
        return true;
    // A switch the parameter set does not have cannot turn the stage off.
    auto* value = parameters.getRawParameterValue (param);
    return value == nullptr || value->load() > 0.5f;
}

juce::String ChainStrip::tileInfo (int index) const
{
    if (! juce::isPositiveAndBelow (index, (int) tiles.size()))
        return {};

    const auto value = [this] (const char* id) {
        // A parameter that does not exist reads as 0 here.
        auto* raw = parameters.getRawParameterValue (id);
        return raw != nullptr ? raw->load() : 0.0f;
    };

    const auto& tile = tiles[(size_t) index];
    switch (tile.pedalKind)
    {
        // The gate and compressor show their live reduction from the processor; the drive and
        // boost show a setting.
        case 0: return reductionText (processor.getGateReductionDb());
        case 1: return reductionText (processor.getCompReductionDb());
        case 2: return pick (driveTypeChoices(), value ("drvType")).toUpperCase();
        case 3: return "+" + juce::String (value ("bstGain"), 1) + " dB";
        default: break;
    }

    const auto& key = tile.key;
    if (key == "input")
        return juce::String (value ("inGain"), 1) + " dB";
    if (key == "output")
        return value ("limOn") > 0.5f ? "LIM " + reductionText (processor.getLimiterReductionDb())
                                      : juce::String ("LIM OFF");
    if (key == "amp")
    {
        // The capture is named only if it is selected as the source and one is loaded. Otherwise
        // the amp model is shown, even with the source set to capture.
        if (value ("ampSource") > 0.5f)
            if (const auto capture = processor.getCaptureInfo(); capture.name.isNotEmpty())
                return "CAPTURE  " + capture.name;
        return juce::String (value ("ampGain"), 1) + "  "
            + ampModelInfo (juce::roundToInt (value ("ampModel"))).shortName;
    }
    if (key == "cab")
    {
        // The same rule as for the amp: without a loaded impulse in slot 0 the cabinet model is
        // shown.
        if (value ("micASource") > 0.5f && processor.getImpulseName (0).isNotEmpty())
            return "IR FILE";
        return cabinetModel (juce::roundToInt (value ("cabModel"))).shortName;
    }
    if (key == "mod")
        return pick ({ "CHORUS", "FLANGER", "PHASER" }, value ("modMode"));
    if (key == "delay")
        return juce::String (juce::roundToInt (value ("dlyTime"))) + " ms";
    if (key == "reverb")
        return pick ({ "PLATE", "ROOM", "HALL", "CHAMBER" }, value ("revType"));
    return {};
}

//==============================================================================
void ChainStrip::movePedal (int fromSlot, int toSlot)
{
    if (! juce::isPositiveAndBelow (fromSlot, numPedals) || ! juce::isPositiveAndBelow (toSlot, numPedals)
        || fromSlot == toSlot)
        return;

    // toSlot is where the pedal ends up, counted after it has been taken out. Moving slot 0 to 2
    // in 0, 1, 2, 3 first leaves 1, 2, 3 and then gives 1, 2, 0, 3.
    std::vector<int32_t> kinds (order.begin(), order.end());
    const auto moved = kinds[(size_t) fromSlot];
    kinds.erase (kinds.begin() + fromSlot);
    kinds.insert (kinds.begin() + toSlot, moved);
    std::copy (kinds.begin(), kinds.end(), order.begin());

    processor.getEditHistory().record ("Pedal Order", [&] { processor.setChainOrder (order); });
    // The tiles still show the old order until this. The focus index is not adjusted here; both
    // callers set it after the move.
    rebuildTiles();

    if (onOrderChanged != nullptr)
        onOrderChanged();

    announce (spokenNameOf (pedalTiles[moved].key) + " moved to pedal " + juce::String (toSlot + 1) + " of 4");
    repaint();
}

bool ChainStrip::toggleStage (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) tiles.size()))
        return false;

    const auto& tile = tiles[(size_t) index];
    auto* parameter = tile.enableParam.isNotEmpty() ? parameters.getParameter (tile.enableParam) : nullptr;
    // A stage without a switch, or with one the parameter set lacks, reports false and changes
    // nothing.
    if (parameter == nullptr)
        return false;

    // Compared in the parameter's own range and converted back to 0..1 for the host. The begin and
    // end calls around the change let the host record it as one gesture.
    const auto wasOn = parameter->convertFrom0to1 (parameter->getValue()) > 0.5f;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (wasOn ? 0.0f : 1.0f));
    parameter->endChangeGesture();

    announce (spokenNameOf (tile.key) + (wasOn ? " off" : " on"));
    repaint();
    return true;
}

void ChainStrip::openStage (int index)
{
    if (juce::isPositiveAndBelow (index, (int) tiles.size()) && onStageClicked != nullptr)
        onStageClicked (tiles[(size_t) index].page, tiles[(size_t) index].key);
}

//==============================================================================
void ChainStrip::mouseMove (const juce::MouseEvent& e)
{
    const auto tile = tileAt (e.position);
    // Without this the strip would be repainted for every pixel the mouse moves within a tile.
    if (tile == hoverTile)
        return;

    hoverTile = tile;
    const auto overPedal = tile >= 0 && tiles[(size_t) tile].pedalKind >= 0;
    setMouseCursor (overPedal ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void ChainStrip::mouseExit (const juce::MouseEvent&)
{
    // Otherwise the last tile under the mouse keeps its hover tint.
    if (hoverTile >= 0)
    {
        hoverTile = -1;
        repaint();
    }
}

void ChainStrip::mouseDown (const juce::MouseEvent& e)
{
    pressedTile = -1;
    dragging = false;

    const auto tile = tileAt (e.position);
    if (tile < 0)
        return;

    // The keys act on the tile last clicked.
    setFocusedTile (tile);
    // A click on the lamp switches the stage and returns before pressedTile is set, so the drag
    // and release that follow neither move the pedal nor open its page.
    if (tiles[(size_t) tile].enableParam.isNotEmpty() && lampHitBox (tiles[(size_t) tile]).contains (e.position))
    {
        toggleStage (tile);
        return;
    }

    pressedTile = tile;
    // Keeps the tile under the pointer where it was grabbed: taken at x = 92 on a tile starting at
    // 72, the offset is 20, and a pointer at 150 draws the tile at 130.
    grabOffset = e.position.x - tiles[(size_t) tile].bounds.getX();
    // Set on the press as well, so the held tile is painted in its own place until a drag begins.
    dragX = e.position.x;
    repaint();
}

void ChainStrip::mouseDrag (const juce::MouseEvent& e)
{
    // Only pedals can be dragged. Another tile never sets dragging, so its release counts as a
    // click.
    if (pressedTile < 0 || tiles[(size_t) pressedTile].pedalKind < 0)
        return;

    // The threshold applies only to the start; once dragging, the pedal follows the pointer back
    // through its starting point.
    if (! dragging && std::abs (e.getDistanceFromDragStartX()) < dragThreshold)
        return;

    dragging = true;
    dragX = e.position.x;
    dropSlot = landingSlot (dragX);
    repaint();
}

// Taken out of its slot, the held pedal can go back there (anywhere from
// the gap before its place to the gap after it) or into any other gap
// between, before or after the other three. It lands in the one nearest the
// pointer, on a tie the one farther along the way it is being dragged: past
// the middle of a neighbour it swaps with it.
int ChainStrip::landingSlot (float x) const
{
    const int first = firstPedalTile();
    const int from = pressedTile - first;
    // No pedal is held, so there is no slot; mouseUp() ignores a negative one.
    if (first < 0 || ! juce::isPositiveAndBelow (from, numPedals))
        return -1;

    // With tiles 60 wide, the first pedal at 72 to 132 has a home range of 66 to 138, and the gap
    // after the second pedal is centred at 210. Both are 36 away from x = 174, the middle of the
    // second pedal, so from there on slot 1 wins.
    const auto home = tiles[(size_t) pressedTile].bounds.getHorizontalRange().expanded (tileGap * 0.5f);
    int best = from;
    float bestDistance = std::numeric_limits<float>::max();
    for (int slot = 0; slot < numPedals; ++slot)
    {
        const float distance = slot == from
            ? (home.contains (x) ? 0.0f : juce::jmin (std::abs (x - home.getStart()), std::abs (x - home.getEnd())))
            : std::abs (x - landingX (slot));
        // Decides a tie in favour of the slot farther from home. The 0.01 tolerance below keeps
        // rounding in the distances from deciding it instead.
        const bool farther = std::abs (slot - from) > std::abs (best - from);
        if (distance < bestDistance - 0.01f || (std::abs (distance - bestDistance) <= 0.01f && farther))
        {
            best = slot;
            bestDistance = distance;
        }
    }
    return best;
}

// Where the held pedal goes when it lands in a slot: the middle of the gap
// between its new neighbours, or the middle of its own hole.
float ChainStrip::landingX (int slot) const
{
    const int first = firstPedalTile();
    const int from = pressedTile - first;
    // These are the resting places: the held tile is painted elsewhere during a drag, but no
    // bounds change until it is dropped.
    const auto pedal = [this, first] (int s) { return tiles[(size_t) (first + s)].bounds; };
    if (slot == from)
        return pedal (slot).getCentreX();
    // Moving right it lands after the pedal now in that slot, moving left before it.
    return slot > from ? pedal (slot).getRight() + tileGap * 0.5f : pedal (slot).getX() - tileGap * 0.5f;
}

void ChainStrip::mouseUp (const juce::MouseEvent&)
{
    if (pressedTile >= 0)
    {
        // Copied first, because the members are cleared before any callback below can run.
        const auto pressed = pressedTile, drop = dropSlot;
        const auto wasDragging = dragging;
        const auto first = firstPedalTile();

        // Idle again before anyone hears of it, so the order can follow at once.
        pressedTile = dropSlot = -1;
        dragging = false;

        // A drag released over its own slot takes neither branch: the order stays and no page
        // opens.
        if (wasDragging && drop >= 0 && drop != pressed - first)
        {
            movePedal (pressed - first, drop);
            // The tiles are rebuilt by now, and the moved pedal sits at this index.
            focusedTile = first + drop;
        }
        else if (! wasDragging)
        {
            focusedTile = pressed;
            openStage (pressed);
        }
    }

    pressedTile = dropSlot = -1;
    dragging = false;
    repaint();
}

//==============================================================================
void ChainStrip::setFocusedTile (int index)
{
    // The clamp makes the arrow keys stop at either end instead of wrapping.
    index = juce::jlimit (0, (int) tiles.size() - 1, index);
    if (index == focusedTile)
        return;

    focusedTile = index;
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

bool ChainStrip::keyPressed (const juce::KeyPress& key)
{
    // An unused key returns false, so the components further up can still handle it.
    if (! handleKey (key))
        return false;
    // The player is on the keys now: show where they act.
    focusOutline.keyUsed();
    repaint();
    return true;
}

bool ChainStrip::handleKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const auto step = code == juce::KeyPress::leftKey ? -1 : (code == juce::KeyPress::rightKey ? 1 : 0);

    // The command modifier is Ctrl on Windows and Linux. These keys count as used even when the
    // pedal is already at the end, or the focused tile is no pedal, so they are not passed on.
    if (step != 0 && (mods.isCommandDown() || mods.isAltDown()))
    {
        // Moves the focused pedal one slot; the focus stays on it.
        const auto first = firstPedalTile();
        const auto slot = focusedTile - first;
        if (juce::isPositiveAndBelow (slot, numPedals) && juce::isPositiveAndBelow (slot + step, numPedals))
        {
            movePedal (slot, slot + step);
            // movePedal() leaves the focus index on the old slot, so it is moved here to stay with
            // the pedal.
            setFocusedTile (first + slot + step);
        }
        return true;
    }

    // Arrows with Shift alone match neither branch and are left to others.
    if (step != 0 && ! mods.isAnyModifierKeyDown())
    {
        setFocusedTile (focusedTile + step);
        return true;
    }

    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        setFocusedTile (code == juce::KeyPress::homeKey ? 0 : (int) tiles.size() - 1);
        return true;
    }

    if (code == juce::KeyPress::spaceKey)
    {
        // Counts as used even on a stage without a switch, such as the input.
        toggleStage (focusedTile);
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        openStage (focusedTile);
        return true;
    }

    return false;
}

void ChainStrip::focusGained (FocusChangeType cause)
{
    focusOutline.focusGained (cause);
    repaint();
}

void ChainStrip::focusLost (FocusChangeType) { repaint(); }

juce::String ChainStrip::describeTile (int index) const
{
    if (! juce::isPositiveAndBelow (index, (int) tiles.size()))
        return {};

    const auto& tile = tiles[(size_t) index];
    const auto on = isTileOn (index);
    // Builds a text such as "Gate, on, pedal 1 of 4, -3.2 dB". The pedal number is its present
    // slot, not its kind.
    auto text = spokenNameOf (tile.key);

    if (tile.enableParam.isNotEmpty())
        text << (on ? ", on" : ", off");
    if (tile.pedalKind >= 0)
        text << ", pedal " << (index - firstPedalTile() + 1) << " of 4";
    // A stage that is off leaves out its setting, as its tile does. The double spaces that
    // tileInfo() uses to set parts apart on the tile are closed up for speech.
    if (on)
        if (auto info = tileInfo (index).replace ("  ", " "); info.isNotEmpty())
            text << ", " << info;
    return text;
}

juce::String ChainStrip::describeChain() const
{
    juce::StringArray stages;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        auto stage = spokenNameOf (tiles[i].key);
        // A stage without a switch is given by name alone, as in "Input, Gate on, Compressor off".
        if (tiles[i].enableParam.isNotEmpty())
            stage << (isTileOn ((int) i) ? " on" : " off");
        stages.add (stage);
    }
    return stages.joinIntoString (", ");
}

void ChainStrip::announce (const juce::String& text)
{
    // There may be no handler, in which case nothing is announced. The event reports the strip's
    // new value, while the announcement speaks what was just done.
    if (auto* handler = getAccessibilityHandler())
    {
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
        juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::medium);
    }
}

std::unique_ptr<juce::AccessibilityHandler> ChainStrip::createAccessibilityHandler()
{
    return std::make_unique<StripAccessibility> (*this);
}

//==============================================================================
void ChainStrip::paint (juce::Graphics& g)
{
    if (tiles.empty())
        return;
    if (tiles.front().bounds.getWidth() <= 0.0f)
        layoutTiles();

    // Drawn before the tiles, so a dragged pedal covers the arrows and brackets it passes over.
    paintConnectors (g);
    paintBrackets (g);

    // The held tile goes last so it slides over its neighbours, not under them.
    for (size_t i = 0; i < tiles.size(); ++i)
        if ((int) i != pressedTile)
            paintTile (g, (int) i);
    if (pressedTile >= 0)
        paintTile (g, pressedTile);

    // Comes after the tiles so that the held one cannot hide it.
    paintDropMarker (g);
}

void ChainStrip::paintConnectors (juce::Graphics& g) const
{
    g.setColour (Palette::dimText.withAlpha ((juce::uint8) 153));
    // Written as i + 1 < size because there is one arrow fewer than tiles, and the unsigned size
    // minus one would wrap round if the list were empty.
    for (size_t i = 0; i + 1 < tiles.size(); ++i)
    {
        const auto& b = tiles[i].bounds;
        const auto centre = b.getRight() + tileGap * 0.5f;
        const auto mid = b.getCentreY();
        juce::Path chevron;
        chevron.startNewSubPath (centre - 3.0f, mid - 4.0f);
        chevron.lineTo (centre + 1.5f, mid);
        chevron.lineTo (centre - 3.0f, mid + 4.0f);
        g.strokePath (chevron, juce::PathStrokeType (1.4f));
    }
}

void ChainStrip::paintBrackets (juce::Graphics& g) const
{
    const auto font = boldFont (8.5f, 0.0f);
    const auto y = (float) getHeight() - 4.0f;

    for (int group = 1; group <= 5; ++group)
    {
        float left = 0.0f, right = 0.0f;
        bool found = false;
        for (auto& tile : tiles)
        {
            if (tile.group != group)
                continue;
            // The first tile found sets both edges and later ones widen them, so the zeros above
            // never count as a position.
            left = found ? juce::jmin (left, tile.bounds.getX()) : tile.bounds.getX();
            right = found ? juce::jmax (right, tile.bounds.getRight()) : tile.bounds.getRight();
            found = true;
        }
        if (! found)
            continue;

        g.setColour (Palette::outline);
        g.fillRect (left + 2.0f, y - 0.5f, juce::jmax (0.0f, right - left - 4.0f), 1.0f);
        g.fillRect (left + 1.5f, y - 3.0f, 1.0f, 3.0f);
        g.fillRect (right - 2.5f, y - 3.0f, 1.0f, 3.0f);

        const juce::String name (groupNames[group]);
        const auto plateWidth = font.getStringWidthFloat (name) + 10.0f;
        const auto plate = juce::Rectangle<float> (plateWidth, 10.0f).withCentre ({ (left + right) * 0.5f, y });
        // The plate in the background colour interrupts the bracket line, so it must be filled
        // after the line and before the name.
        g.setColour (Palette::background);
        g.fillRect (plate);
        g.setColour (Palette::dimText);
        g.setFont (font);
        g.drawText (name, plate, juce::Justification::centred, false);
    }
}

void ChainStrip::paintTile (juce::Graphics& g, int index) const
{
    const auto& tile = tiles[(size_t) index];
    const auto pressed = index == pressedTile;
    // Only the held tile is drawn away from its bounds, at the pointer less the grab offset.
    const auto x = pressed ? dragX - grabOffset : tile.bounds.getX();
    const auto y = tile.bounds.getY(), w = tile.bounds.getWidth(), h = tile.bounds.getHeight();
    const auto on = isTileOn (index);
    const auto hasLamp = tile.enableParam.isNotEmpty();
    const juce::Rectangle<float> card { x + 0.5f, y + 1.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 3.0f) };

    // One cached card per tile index, resized to match before it is indexed below.
    if (tileCards.size() != tiles.size())
        tileCards.resize (tiles.size());
    // The cache compares whole-pixel areas, so a shift within a pixel has to show in the key.
    // Counted in 64ths, x = 60.25 gives 3856 and x = 60.5 gives 3872, and the card is redrawn.
    const auto cardKey = ((juce::int64) juce::roundToInt (card.getX() * 64.0f) << 32)
        ^ ((juce::int64) juce::roundToInt (card.getY() * 64.0f) << 16)
        ^ (juce::int64) juce::roundToInt (card.getWidth() * 64.0f + card.getHeight() * 4096.0f);
    tileCards[(size_t) index].draw (g, card.getSmallestIntegerContainer().expanded (3), cardKey,
                                    [card] (juce::Graphics& cg) { drawPanelCard (cg, card, 4.0f); });

    if (pressed || index == hoverTile)
    {
        g.setColour (juce::Colours::white.withAlpha (pressed ? 0.08f : 0.04f));
        g.fillRoundedRectangle (card, 4.0f);
    }

    if (on)
    {
        g.setColour (tile.colour.withAlpha ((juce::uint8) 217));
        g.fillRect (x + 8.0f, y + h - 6.0f, juce::jmax (0.0f, w - 16.0f), 2.0f);
    }

    if (hasLamp)
        drawLed (g, { x + 8.0f, y + 9.0f, 9.0f, 9.0f }, tile.colour, on);

    // Leaves 3 pixels after the lamp, which ends at 17. Without a lamp the caption is centred
    // instead.
    const auto captionLeft = x + (hasLamp ? 20.0f : 6.0f);
    g.setFont (boldFont (11.0f, 0.06f));
    g.setColour (on ? Palette::orange : Palette::dimText);
    g.drawText (tile.label,
                juce::Rectangle<float> (captionLeft, y + 1.0f, juce::jmax (0.0f, x + w - captionLeft), 24.0f),
                hasLamp ? juce::Justification::centredLeft : juce::Justification::centred, true);

    g.setFont (juce::Font (9.5f));
    if (on)
        g.setColour (tile.colour.withAlpha ((juce::uint8) 230));
    else
        g.setColour (Palette::dimText.withAlpha ((juce::uint8) 153));
    g.drawFittedText (
        on ? tileInfo (index) : juce::String ("off"),
        juce::Rectangle<float> (x + 4.0f, y + 20.0f, juce::jmax (0.0f, w - 8.0f), juce::jmax (0.0f, h - 25.0f))
            .toNearestInt(),
        juce::Justification::centred, 1);

    // Every tile is painted by this one component, so the ring is drawn here, round the focused
    // tile and only while the outline is meant to show.
    if (index == focusedTile && focusOutline.shows (*this))
        drawFocusRing (g, card.expanded (1.0f), 5.0f);
}

std::optional<float> ChainStrip::getDropMarkerX() const
{
    // Back into its own hole the drop changes nothing, and nothing is marked.
    if (! dragging || dropSlot < 0 || dropSlot == pressedTile - firstPedalTile())
        return {};
    return landingX (dropSlot);
}

void ChainStrip::paintDropMarker (juce::Graphics& g) const
{
    if (const auto x = getDropMarkerX())
    {
        g.setColour (Palette::teal);
        g.fillRoundedRectangle (*x - 1.5f, 2.0f, 3.0f, tiles.front().bounds.getHeight() - 4.0f, 1.5f);
    }
}

bool ChainStrip::repaintIfChanged()
{
    // Collects the order, switches and values the tiles show into one text and compares it with
    // the last, for example "2,0,1,3," followed by "1-3.2 dB|" for a gate that is on. Reductions
    // are rounded to 0.1 dB in it, so smaller movements cause no repaint. Hover, focus and
    // dragging are absent because their handlers repaint by themselves.
    juce::String state;
    for (auto key : order)
        state << (int) key << ',';
    for (int i = 0; i < (int) tiles.size(); ++i)
        state << (isTileOn (i) ? '1' : '0') << tileInfo (i) << '|';

    if (state == shownState)
        return false;
    shownState = state;
    repaint();
    return true;
}

} // namespace vrig
