#include "EquipmentPanels.h"

#include "API_5500.h"
#include "PanelFactory.h"
#include "UA_1176.h"

namespace
{
// One row per panel class: adding a class is adding its row.
const PanelFactory::Row equipmentRows[] = {
    { "API_5500", &PanelFactory::make<API_5500> },
    { "UA_1176", &PanelFactory::make<UA_1176> },
};
}

void EquipmentPanels::install()
{
    PanelFactory::install (std::begin (equipmentRows), std::end (equipmentRows));
}
