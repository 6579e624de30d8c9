/*
 * Fills the constant value-label lists during static initialisation. Helper functions make plain
 * text lists, and numbered turns them into labels whose index is their position. Empty texts hold
 * the unused positions, so an index means the same in a list with gaps as in the full one.
 */
#include "TcM5000Labels.h"

#include <cstdio>

namespace rkw
{
namespace
{
std::vector<ValueLabel> numbered (const std::vector<std::string>& texts)
{
    std::vector<ValueLabel> list;
    // The size is read before the push, so the first entry gets index 0.
    for (const auto& t : texts)
        list.push_back ({ t, static_cast<int> (list.size()) });
    return list;
}

std::string decibels (double level)
{
    char text[16];
    std::snprintf (text, sizeof (text), "%.1f dB", level);
    return text;
}

// Entry 0 is "Off"; 1 to 20 rise in 3 dB steps from -97 dB, 21 to 100 in
// half-decibel steps up to 0 dB.
std::vector<std::string> levelTexts()
{
    std::vector<std::string> t { "Off" };
    // k = 1 gives -97.0 dB and k = 20 gives -40.0 dB, where the finer steps take over: k = 21 is
    // -39.5 dB and k = 100 is 0.0 dB.
    for (int k = 1; k <= 20; ++k)
        t.push_back (decibels (-100.0 + 3.0 * k));
    for (int k = 21; k <= 100; ++k)
        t.push_back (decibels (-40.0 + (k - 20) / 2.0));
    return t;
}

// Must stay above the lists at the end: these objects are initialised in order of definition, and
// two of those lists are built from this one.
const std::vector<std::string> upperFrequencies { "500 Hz",   "630 Hz",   "800 Hz",   "1.00 kHz", "1.25 kHz", "1.60 kHz",
                                                  "2.00 kHz", "2.50 kHz", "3.15 kHz", "4.00 kHz", "5.00 kHz", "6.30 kHz",
                                                  "8.00 kHz", "10.0 kHz", "12.5 kHz", "16.0 kHz", "Flat" };

std::vector<std::string> hiCutTexts()
{
    // Fourteen empty texts stand where xOverTexts has 20 Hz to 400 Hz, so 500 Hz is index 14 in
    // both.
    std::vector<std::string> t (14);
    t.insert (t.end(), upperFrequencies.begin(), upperFrequencies.end());
    return t;
}

std::vector<std::string> xOverTexts()
{
    std::vector<std::string> t { "20 Hz",  "25 Hz",  "32 Hz",  "40 Hz",  "50  Hz", "63 Hz",  "80 Hz",
                                 "100 Hz", "125 Hz", "160 Hz", "200 Hz", "250 Hz", "315 Hz", "400 Hz" };
    t.insert (t.end(), upperFrequencies.begin(), upperFrequencies.end());
    return t;
}

std::vector<std::string> attackTexts()
{
    auto t = levelTexts();
    // Blanks "Off" and -97.0 to -43.0 dB; the first text left is -40.0 dB at index 20.
    for (std::size_t k = 0; k < 20; ++k)
        t[k].clear();
    return t;
}
}

const std::vector<ValueLabel> tcM5000LevelLabels = numbered (levelTexts());
const std::vector<ValueLabel> tcM5000ShapeLabels = numbered ({ "Hall", "Fan", "Prism", "Horseshoe", "Club", "Small" });
const std::vector<ValueLabel> tcM5000SizeLabels = numbered ({ "0.040", "0.050", "0.063", "0.080", "0.100", "0.125", "0.160",
                                                              "0.200", "0.250", "0.316", "0.400", "0.500", "0.630", "0.800",
                                                              "1.000", "1.250", "1.600", "2.000", "2.500", "3.160", "4.000" });
const std::vector<ValueLabel> tcM5000HiCutLabels = numbered (hiCutTexts());
const std::vector<ValueLabel> tcM5000XOverLabels = numbered (xOverTexts());
const std::vector<ValueLabel> tcM5000AttackLabels = numbered (attackTexts());
const std::vector<ValueLabel> tcM5000OffOnLabels = numbered ({ "Off", "On" });
} // namespace rkw
