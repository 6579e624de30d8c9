#pragma once

// The equipment panel classes of this library, as rows of the panel factory.
class EquipmentPanels
{
public:
    // Installs every row; called once at start-up, before any title strip
    // asks the factory for a panel. Calling it again changes nothing.
    static void install();
};
