#pragma once

// The panels of the MIDI-driven reverb units, as rows of the panel factory.
class ReverbPanels
{
public:
    // Installs every row; called once at start-up, before any title strip
    // asks the factory for a panel. Calling it again changes nothing.
    static void install();
};
