#pragma once

// One widget of a panel's sheet. A panel's sheet is a table of these in
// creation order; PanelSheet builds, adds and places them.
struct PanelSheetRow
{
    enum Kind
    {
        sliderContinuous,   // knob over a film strip, frame follows the whole range
        sliderDiscrete,     // stepped knob dragged by the mouse
        switchDiscrete,     // stepped switch advanced by clicks
        switchCustom,       // two-state button from a two-state image
        textButton,         // bound text button, size from the row
        comboBox,           // bound choice box, size from the row
        indicator,          // meter or lamp over a film strip (bound when control >= 0)
        led,                // lamp from a two-state image
        rgbIndicator,       // lamp of a reported colour, size from the row (a disc when square)
        sliderTextBox       // bound numeric field, size from the row
    };

    Kind kind;
    int control;            // index in the unit's parameter list, -1 for none
    int meter;              // index in the unit's meter readings, -1 for none
    const char* picture;    // relative to the equipment images folder, "" for none
    int frames;             // film-strip frames, 0 for two-state or no picture
    int x;
    int y;
    int width = 0;          // only for kinds whose size is not the picture's
    int height = 0;
    bool visible = true;    // a hidden widget is still built and bound
};
