#pragma once

// The radio-group ids of a panel's button groups. Fixed and never 0 (0 means
// "no group" to the framework), so two groups of one panel never share an id
// and every run builds the same groups.
class RadioGroupIds
{
public:
    static constexpr int first = 0x524B0001;
    static constexpr int maxGroups = 0x10000;

    // The id of the panel's group number n (0 for its first group); numbers
    // outside 0..maxGroups-1 are limited to that range.
    static int forGroup (int n);
};
