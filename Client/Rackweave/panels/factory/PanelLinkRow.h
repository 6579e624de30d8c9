#pragma once

// One left/right pair of a two-channel panel, by widget number in the sheet.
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
