#include "EquipmentPanels.h"

#include "API_5500.h"
#include "BB_HG2.h"
#include "DBX_165A.h"
#include "EL_DIST.h"
#include "LG_AR1.h"
#include "LTL_SB.h"
#include "MA_MAPA.h"
#include "MA_VAMU.h"
#include "PU_EQP1A.h"
#include "PanelFactory.h"
#include "SM_C2.h"
#include "SSL_4000.h"
#include "SSL_GCOMP.h"
#include "UA_1176.h"
#include "UA_LA2A.h"
#include "WA_EQPWA.h"

namespace
{
// One row per panel class: adding a class is adding its row.
const PanelFactory::Row equipmentRows[] = {
    { "API_5500", &PanelFactory::make<API_5500> },
    { "BB_HG2", &PanelFactory::make<BB_HG2> },
    { "DBX_165A", &PanelFactory::make<DBX_165A> },
    { "EL_DIST", &PanelFactory::make<EL_DIST> },
    { "LG_AR1", &PanelFactory::make<LG_AR1> },
    { "LTL_SB", &PanelFactory::make<LTL_SB> },
    { "MA_MAPA", &PanelFactory::make<MA_MAPA> },
    { "MA_VAMU", &PanelFactory::make<MA_VAMU> },
    { "PU_EQP1A", &PanelFactory::make<PU_EQP1A> },
    { "SM_C2", &PanelFactory::make<SM_C2> },
    { "SSL_4000", &PanelFactory::make<SSL_4000> },
    { "SSL_GCOMP", &PanelFactory::make<SSL_GCOMP> },
    { "UA_1176", &PanelFactory::make<UA_1176> },
    { "UA_LA2A", &PanelFactory::make<UA_LA2A> },
    { "WA_EQPWA", &PanelFactory::make<WA_EQPWA> },
};
}

void EquipmentPanels::install()
{
    PanelFactory::install (std::begin (equipmentRows), std::end (equipmentRows));
}
