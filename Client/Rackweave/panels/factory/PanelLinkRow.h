#pragma once

// One left/right pair of a two-channel panel, by the control indices of its
// two controls.
struct PanelLinkRow
{
    enum Kind
    {
        slider,
        button
    };

    Kind kind;
    int left;
    int right;
};
