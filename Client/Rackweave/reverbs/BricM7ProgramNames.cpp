/*
 * Holds the BRIC_M7 bank and program names as blank-filled strings and converts between a flat
 * program index and a bank with a position inside it. The two lists run in parallel: entry b of
 * bricM7Banks names the bank whose programs are entry b of bricM7ProgramNames. No offsets are
 * stored; the functions at the end add up the list sizes on each call, so inserting, removing or
 * moving a name shifts the index of the programs after it. The lists are filled during static
 * initialization, so initializers of globals in other source files must not rely on them or on
 * these functions.
 */
#include "BricM7ProgramNames.h"

namespace rkw
{
namespace
{
// Fills up with blanks on the right and never shortens: "Halls" at width 8 gains three blanks,
// while a text already at or over the width comes back unchanged. A name longer than its width
// constant would therefore break the fixed width without any error. The text is taken by value, so
// the caller's string is not touched.
std::string padded (std::string text, std::size_t width)
{
    // The size test must come before the subtraction: both operands are unsigned, so a text longer
    // than the width would wrap round to a huge blank count.
    if (text.size() < width)
        text.append (width - text.size(), ' ');
    return text;
}

// Pads a whole bank's list in one go, keeping the order given, since that order decides the
// program indices. The pointers must not be null, because each one is turned into a std::string.
std::vector<std::string> padded (std::initializer_list<const char*> names, std::size_t width)
{
    std::vector<std::string> list;
    // The call resolves to the single-string overload, because a const char* converts to
    // std::string but not to an initializer_list; it is not recursion.
    for (const char* n : names)
        list.push_back (padded (n, width));
    return list;
}
} // namespace

// Alphabetical, as the unit orders them.
const std::vector<std::string> bricM7Banks = padded ({
    "Ambience", "Chambers", "Halls", "Halls 2", "Interior", "NonLin",
    "Plates", "Plates 2", "Rooms", "Rooms 2", "Spaces", "Spaces 2",
}, bricM7BankNameWidth);

// The unit's own spelling, irregular case and double blank included.
const std::vector<std::vector<std::string>> bricM7ProgramNames {
    padded ({ "Large Ambience", "Med Ambience", "Small Ambience", "Large & Dark", "Medium & Dark", "Small & Dark",
              "Large & Bright", "Med & Bright", "Small & Bright", "Deep Ambience", "Long Ambience", "Clear Ambience",
              "Heavy Ambience", "Bass  XXL", "Percussion Air" }, bricM7ProgramNameWidth),
    padded ({ "Large Chamber", "Medium Chamber", "Small Chamber", "Large & Dark", "Small & Dark", "Large & Bright",
              "Small & Bright", "Kick Chamber", "Snare Chamber", "Vocal Chamber", "A&M Chamber", "CD Chamber",
              "Old Chamber", "Deep Chamber", "Amb Chamber A", "Amb Chamber B", "Sunset Chamber", "A&M Chamber B",
              "Stone Chamber", "Tiled Chamber", "Fat Chamber", "Echo Chamber" }, bricM7ProgramNameWidth),
    padded ({ "Large Hall", "Medium Hall", "Small Hall", "Large & Near", "Medium & Near", "Small & Near",
              "Large & Dark", "Large & Deep", "Medium & Deep", "Concert Hall", "Gold Hall", "Tormels Hall",
              "Dense Hall", "Clear Hall", "Brass Hall", "Amsterdam Hall", "Berliner Hall", "Boston Hall A",
              "Boston Hall B", "Chicago Hall", "Vienna Hall", "Worcester Hall", "The ArchDuke", "Troy Hall",
              "Saint Sylvain", "Mechanics Hall", "Saint Gerold", "Quarv Hall A", "Quarv Hall B", "Reflect Hall A",
              "Reflect Hall B", "Piano Hall" }, bricM7ProgramNameWidth),
    padded ({ "Large Hall", "Large & Stage", "Medium Hall", "Med & Stage", "Small Hall", "Small & Stage",
              "Large Church", "Small Church", "Jazz Hall", "West Hall", "Concert A", "Concert B", "Live Hall",
              "Koncert Piano" }, bricM7ProgramNameWidth),
    padded ({ "Adjacent Floor", "Adjacent Room", "Backstage", "Bedroom", "Small Tunnel", "Closet", "Deep Well",
              "Dining Room", "Factory Floor", "Gym Bleachers", "Kitchen", "Locker Room", "Parking Garage",
              "Small Office" }, bricM7ProgramNameWidth),
    padded ({ "Nonlin A", "Nonlin B", "Nonlin C", "Nonlin D" }, bricM7ProgramNameWidth),
    padded ({ "Bright Plate", "Dark Plate", "London Plate", "Snare Plate A", "Snare Plate B", "Vocal Plate",
              "Old Plate", "Rich Plate", "Gold Plate", "Dense Plate", "Silver Plate", "Percussion", "Echo Plate",
              "CD Plate A", "CD Plate B", "Large Plate", "Small Plate", "Fat Plate", "Crystal Plate", "Sun Plate A",
              "Sun Plate B", "Sun Plate C", "Vocal Plate B", "Repro Plate" }, bricM7ProgramNameWidth),
    padded ({ "Plate A", "Small Plate", "Snare Plate", "Dark Plate", "Rich Plate A", "Rich Plate B", "Thin Plate",
              "Vocal Plate A", "Vocal Plate B", "Drum Plate", "Large Plate", "Fat Plate", "Alpha Plate",
              "Vocal Shimmer" }, bricM7ProgramNameWidth),
    padded ({ "Studio A", "Studio B Close", "Studio B Far", "Studio C", "Studio D", "Studio E", "Deep Stone",
              "Music Room", "Heavy Room", "Large Wooden", "Small Wooden", "Large Tiled", "Medium Tiled",
              "Small Tiled", "Drum & Chamber", "Brellix Room", "Small Vox Room", "Glass Room", "Percussion",
              "Marble Foyer", "Large Q room", "Small Q Room", "Large Red Room", "Red Room", "Blue Room",
              "Large Room", "Small Room", "Front Room", "Center Room", "Back Room", "Studio K", "Yorvs Room",
              "Corn Room", "Oakland Room", "SF Perf Room", "Long Wood Room" }, bricM7ProgramNameWidth),
    padded ({ "Music Club", "Large Room", "Med Room", "Small Room", "Lg Wood Room", "Sm Wood Room",
              "Large Chamber", "Small Chamber", "Bright Chamber", "Tiled Room", "Fat Chamber", "Studio 1",
              "Studio 2", "Studio 3", "Studio 4", "Guitar Room", "Marble Room", "Deep Chamber", "Dark Chamber",
              "Vocal Chamber", "Wide Room", "Lush Room" }, bricM7ProgramNameWidth),
    padded ({ "North Church", "East Church", "South Church", "West Church", "Cinema Room", "Scoring Stage",
              "Bath house", "Car Park", "Arena", "Redwood Valley", "Tanglewood", "Academy Yard", "Hillside",
              "Cavern", "Stone Quarry", "Europa", "Gated Space", "Reflect Chapel", "Reflect Church" }, bricM7ProgramNameWidth),
    padded ({ "Open Space", "Med Space", "Small Space", "Vox Ambience", "Big Bottom", "Cathedral", "Grand Stage",
              "Lush Church", "Grand Church", "Concert Wave", "Long Vox Space", "Dark Warm Room", "Live Room",
              "Shimmering Sky", "Oak Ballroom", "lce House", "lce Beads", "Music Forest", "Waving Bloom",
              "Brick Chamber" }, bricM7ProgramNameWidth),
};

// Counted from the lists rather than kept as a constant, so it follows a change to the names by
// itself. The program table in BricM7ProgramTable.cpp does not: its rows have to be kept in step
// by hand or by its script.
int bricM7ProgramCount()
{
    int count = 0;
    for (const auto& bank : bricM7ProgramNames)
        count += static_cast<int> (bank.size());
    return count;
}

// Adds the sizes of the banks that come before the given one. For bank 2 (Halls) that is 15
// Ambience plus 22 Chambers programs, which gives 37. It is the inverse of bricM7BankPositionOf
// for position 0.
int bricM7FirstProgramIndex (int bank)
{
    int index = 0;
    // Both ends are tolerated instead of reported: a bank of 0 or below skips the loop and gives
    // 0, and a bank of 12 or above stops after the last list and gives 236, one past the last
    // valid program index. The second test also keeps the subscript inside the vector.
    for (int b = 0; b < bank && b < static_cast<int> (bricM7ProgramNames.size()); ++b)
        index += static_cast<int> (bricM7ProgramNames[static_cast<std::size_t> (b)].size());
    return index;
}

// Walks the banks in order while keeping the index at which the current one starts. Index 40 is
// not below 15 or 37 but is below 69, so it falls in bank 2, which starts at 37, at position 3:
// "Large & Near". Adding the position to bricM7FirstProgramIndex of the bank gives the index back.
std::optional<BricM7BankPosition> bricM7BankPositionOf (int programIndex)
{
    // Without this test a negative index would pass the comparison for bank 0 and come back as a
    // negative position.
    if (programIndex < 0)
        return std::nullopt;
    int first = 0;
    for (std::size_t b = 0; b < bricM7ProgramNames.size(); ++b)
    {
        const int size = static_cast<int> (bricM7ProgramNames[b].size());
        // Testing the upper end is enough, because the earlier rounds have already ruled out every
        // index below first. An empty bank could never match here and would simply be passed over.
        if (programIndex < first + size)
            return BricM7BankPosition { static_cast<int> (b), programIndex - first };
        // Must come after the test, so that first is still the start of the current bank when the
        // position is worked out.
        first += size;
    }
    // Reached when the index is at or past the total, 236 being the first such value.
    return std::nullopt;
}
} // namespace rkw
