#include "EquipmentPanels.h"

#include "ALT_1567A.h"
#include "ALT_RS124.h"
#include "API_5500.h"
#include "BM_LIM2.h"
#include "CHAND_LTD2.h"
#include "CH_KOMP.h"
#include "DANG_BAX.h"
#include "DA_COMP2.h"
#include "DA_FET3.h"
#include "DBX_165A.h"
#include "DUNM_CON.h"
#include "DUNM_TRANS.h"
#include "ETEC_DK.h"
#include "GT_GLORY.h"
#include "HD_BG2.h"
#include "IA_LH95.h"
#include "LG_AR1.h"
#include "MA_MAPA.h"
#include "MA_VAMSTR.h"
#include "MA_VAMU.h"
#include "NEVE_1057.h"
#include "NEVE_1058.h"
#include "NEVE_1064.h"
#include "NEVE_2057.h"
#include "NEVE_33609N.h"
#include "PU_EQP1A.h"
#include "PYE_LIM.h"
#include "PanelFactory.h"
#include "SM_C2.h"
#include "SPL_VIT.h"
#include "SSL_GCOMP.h"
#include "STR_1660.h"
#include "TT_CL1B.h"
#include "UA_1176.h"
#include "UA_LA2A.h"
#include "WA_EQPWA.h"

namespace
{
// One row per panel class: adding a class is adding its row.
const PanelFactory::Row equipmentRows[] = {
    { "ALT_1567A", &PanelFactory::make<ALT_1567A> },
    { "ALT_RS124", &PanelFactory::make<ALT_RS124> },
    { "API_5500", &PanelFactory::make<API_5500> },
    { "BM_LIM2", &PanelFactory::make<BM_LIM2> },
    { "CHAND_LTD2", &PanelFactory::make<CHAND_LTD2> },
    { "CH_KOMP", &PanelFactory::make<CH_KOMP> },
    { "DANG_BAX", &PanelFactory::make<DANG_BAX> },
    { "DA_COMP2", &PanelFactory::make<DA_COMP2> },
    { "DA_FET3", &PanelFactory::make<DA_FET3> },
    { "DBX_165A", &PanelFactory::make<DBX_165A> },
    { "DUNM_CON", &PanelFactory::make<DUNM_CON> },
    { "DUNM_TRANS", &PanelFactory::make<DUNM_TRANS> },
    { "ETEC_DK", &PanelFactory::make<ETEC_DK> },
    { "GT_GLORY", &PanelFactory::make<GT_GLORY> },
    { "HD_BG2", &PanelFactory::make<HD_BG2> },
    { "IA_LH95", &PanelFactory::make<IA_LH95> },
    { "LG_AR1", &PanelFactory::make<LG_AR1> },
    { "MA_MAPA", &PanelFactory::make<MA_MAPA> },
    { "MA_VAMSTR", &PanelFactory::make<MA_VAMSTR> },
    { "MA_VAMU", &PanelFactory::make<MA_VAMU> },
    { "NEVE_1057", &PanelFactory::make<NEVE_1057> },
    { "NEVE_1058", &PanelFactory::make<NEVE_1058> },
    { "NEVE_1064", &PanelFactory::make<NEVE_1064> },
    { "NEVE_2057", &PanelFactory::make<NEVE_2057> },
    { "NEVE_33609N", &PanelFactory::make<NEVE_33609N> },
    { "PU_EQP1A", &PanelFactory::make<PU_EQP1A> },
    { "PYE_LIM", &PanelFactory::make<PYE_LIM> },
    { "SM_C2", &PanelFactory::make<SM_C2> },
    { "SPL_VIT", &PanelFactory::make<SPL_VIT> },
    { "SSL_GCOMP", &PanelFactory::make<SSL_GCOMP> },
    { "STR_1660", &PanelFactory::make<STR_1660> },
    { "TT_CL1B", &PanelFactory::make<TT_CL1B> },
    { "UA_1176", &PanelFactory::make<UA_1176> },
    { "UA_LA2A", &PanelFactory::make<UA_LA2A> },
    { "WA_EQPWA", &PanelFactory::make<WA_EQPWA> },
};
}

void EquipmentPanels::install()
{
    PanelFactory::install (std::begin (equipmentRows), std::end (equipmentRows));
}
