#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

// The stored ticks of a schedule filter: entry indices joined by ":".
class FilterTicks
{
public:
    // "2::4" gives 0, 2 and 4: each token's leading digits, 0 when none.
    static std::set<int> parse (const juce::String& text);
    static juce::String join (const std::set<int>& indices);

    // Ticks the entries whose indices the schedule element keeps under the
    // attribute (entries hold their tick box as `button`).
    template <typename Entries>
    static void restore (const juce::XmlElement* schedule, const char* attribute, Entries& entries)
    {
        if (schedule == nullptr)
            return;
        const auto ticked = parse (schedule->getStringAttribute (attribute));
        for (int i = 0; i < (int) entries.size(); ++i)
            if (ticked.count (i) > 0)
                entries[(size_t) i].button->setToggleState (true, juce::sendNotification);
    }

    // Keeps the indices of the ticked entries in the schedule element.
    template <typename Entries>
    static void store (juce::XmlElement* schedule, const char* attribute, const Entries& entries)
    {
        if (schedule == nullptr)
            return;
        std::set<int> ticked;
        for (int i = 0; i < (int) entries.size(); ++i)
            if (entries[(size_t) i].button->getToggleState())
                ticked.insert (i);
        schedule->setAttribute (attribute, join (ticked));
    }
};
