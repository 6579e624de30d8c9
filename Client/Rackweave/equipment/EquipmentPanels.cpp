#include "EquipmentPanels.h"

#include "PanelFactory.h"
#include "UA_1176.h"

namespace
{
// One row per panel class: adding a class is adding its row.
const PanelFactory::Row equipmentRows[] = {
    { "UA_1176", &PanelFactory::make<UA_1176> },
};
}

void EquipmentPanels::install()
{
    PanelFactory::install (std::begin (equipmentRows), std::end (equipmentRows));
}
