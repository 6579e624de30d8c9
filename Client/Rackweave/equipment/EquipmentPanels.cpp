/*
 * Ties the text name of each equipment panel class to a PanelFactory function template
 * instantiated for that class, and hands the whole table to the factory in one call. The table
 * holds only names and function addresses, so building it constructs no panel. Control enters
 * through install, which passes the rows on; this code keeps no other state. RND_SUM is the one
 * row made through makeWithStripBoxes, because its panel also works with boxes belonging to the
 * calling strip. A new panel needs both its header among the includes and its row in the table,
 * since a row cannot name an undeclared class.
 */
#include "EquipmentPanels.h"

#include "AD_HAM2.h"
#include "ALT_1567A.h"
#include "ALT_RS124.h"
#include "API_2500P.h"
#include "API_5500.h"
#include "AS_BCOMP.h"
#include "AS_ECOMP.h"
#include "AS_XL305R.h"
#include "AV_VT737SP.h"
#include "BB_HG2.h"
#include "BIN_603M.h"
#include "BM_LIM2.h"
#include "CHAND_CB.h"
#include "CHAND_LTD2.h"
#include "CH_KOMP.h"
#include "CS_HEDD.h"
#include "DANG_BAX.h"
#include "DA_COMP2.h"
#include "DA_FET3.h"
#include "DBX_165A.h"
#include "DUNM_CON.h"
#include "DUNM_TRANS.h"
#include "EAR_825Q.h"
#include "ELY_ALPHA.h"
#include "ELY_XFILT.h"
#include "ELY_XMAX.h"
#include "EL_DIST.h"
#include "ETEC_DK.h"
#include "FA_TMEQ.h"
#include "FR_315.h"
#include "GR_MAQ2NV.h"
#include "GT_GLORY.h"
#include "GYRAF_G24.h"
#include "HA_ZULU.h"
#include "HD_BG2.h"
#include "IA_LH95.h"
#include "IC_EE.h"
#include "LG_AR1.h"
#include "LOOP_SA.h"
#include "LTL_SB.h"
#include "MAAG_K.h"
#include "MAS_MEA2.h"
#include "MAS_MLA2.h"
#include "MA_ELOPP.h"
#include "MA_MAPA.h"
#include "MA_VAMSTR.h"
#include "MA_VAMU.h"
#include "MA_VAMU_V9.h"
#include "NEVE_1057.h"
#include "NEVE_1058.h"
#include "NEVE_1064.h"
#include "NEVE_2057.h"
#include "NEVE_33609N.h"
#include "OVER_3706.h"
#include "PDL1.h"
#include "PU_EQP1A.h"
#include "PYE_LIM.h"
#include "PanelFactory.h"
#include "RND_5254.h"
#include "RND_542.h"
#include "RND_MBC.h"
#include "RND_MBP.h"
#include "RND_MBT.h"
#include "RND_NEWT.h"
#include "RND_OPFET.h"
#include "RND_SUM.h"
#include "SM_C2.h"
#include "SPL_VIT.h"
#include "SSL_4000.h"
#include "SSL_BUSPLUS.h"
#include "SSL_FUSION.h"
#include "SSL_GCOMP.h"
#include "STR_1660.h"
#include "TC_CV.h"
#include "TEG_CREME.h"
#include "TEG_MAG2.h"
#include "TELE_M15.h"
#include "TT_CL1B.h"
#include "UA_1176.h"
#include "UA_2_1176.h"
#include "UA_LA2A.h"
#include "WA_EQPWA.h"
#include "WA_T805.h"
#include "WESA_NG.h"

namespace
{
// One row per panel class: adding a class is adding its row.
const PanelFactory::Row equipmentRows[] = {
    { "AD_HAM2", &PanelFactory::make<AD_HAM2> },
    { "ALT_1567A", &PanelFactory::make<ALT_1567A> },
    { "ALT_RS124", &PanelFactory::make<ALT_RS124> },
    { "API_2500P", &PanelFactory::make<API_2500P> },
    { "API_5500", &PanelFactory::make<API_5500> },
    { "AS_BCOMP", &PanelFactory::make<AS_BCOMP> },
    { "AS_ECOMP", &PanelFactory::make<AS_ECOMP> },
    { "AS_XL305R", &PanelFactory::make<AS_XL305R> },
    { "AV_VT737SP", &PanelFactory::make<AV_VT737SP> },
    { "BB_HG2", &PanelFactory::make<BB_HG2> },
    { "BIN_603M", &PanelFactory::make<BIN_603M> },
    { "BM_LIM2", &PanelFactory::make<BM_LIM2> },
    { "CHAND_CB", &PanelFactory::make<CHAND_CB> },
    { "CHAND_LTD2", &PanelFactory::make<CHAND_LTD2> },
    { "CH_KOMP", &PanelFactory::make<CH_KOMP> },
    { "CS_HEDD", &PanelFactory::make<CS_HEDD> },
    { "DANG_BAX", &PanelFactory::make<DANG_BAX> },
    { "DA_COMP2", &PanelFactory::make<DA_COMP2> },
    { "DA_FET3", &PanelFactory::make<DA_FET3> },
    { "DBX_165A", &PanelFactory::make<DBX_165A> },
    { "DUNM_CON", &PanelFactory::make<DUNM_CON> },
    { "DUNM_TRANS", &PanelFactory::make<DUNM_TRANS> },
    { "EAR_825Q", &PanelFactory::make<EAR_825Q> },
    { "ELY_ALPHA", &PanelFactory::make<ELY_ALPHA> },
    { "ELY_XFILT", &PanelFactory::make<ELY_XFILT> },
    { "ELY_XMAX", &PanelFactory::make<ELY_XMAX> },
    { "EL_DIST", &PanelFactory::make<EL_DIST> },
    { "ETEC_DK", &PanelFactory::make<ETEC_DK> },
    { "FA_TMEQ", &PanelFactory::make<FA_TMEQ> },
    { "FR_315", &PanelFactory::make<FR_315> },
    { "GR_MAQ2NV", &PanelFactory::make<GR_MAQ2NV> },
    { "GT_GLORY", &PanelFactory::make<GT_GLORY> },
    { "GYRAF_G24", &PanelFactory::make<GYRAF_G24> },
    { "HA_ZULU", &PanelFactory::make<HA_ZULU> },
    { "HD_BG2", &PanelFactory::make<HD_BG2> },
    { "IA_LH95", &PanelFactory::make<IA_LH95> },
    { "IC_EE", &PanelFactory::make<IC_EE> },
    { "LG_AR1", &PanelFactory::make<LG_AR1> },
    { "LOOP_SA", &PanelFactory::make<LOOP_SA> },
    { "LTL_SB", &PanelFactory::make<LTL_SB> },
    { "MAAG_K", &PanelFactory::make<MAAG_K> },
    { "MAS_MEA2", &PanelFactory::make<MAS_MEA2> },
    { "MAS_MLA2", &PanelFactory::make<MAS_MLA2> },
    { "MA_ELOPP", &PanelFactory::make<MA_ELOPP> },
    { "MA_MAPA", &PanelFactory::make<MA_MAPA> },
    { "MA_VAMSTR", &PanelFactory::make<MA_VAMSTR> },
    { "MA_VAMU", &PanelFactory::make<MA_VAMU> },
    { "MA_VAMU_V9", &PanelFactory::make<MA_VAMU_V9> },
    { "NEVE_1057", &PanelFactory::make<NEVE_1057> },
    { "NEVE_1058", &PanelFactory::make<NEVE_1058> },
    { "NEVE_1064", &PanelFactory::make<NEVE_1064> },
    { "NEVE_2057", &PanelFactory::make<NEVE_2057> },
    { "NEVE_33609N", &PanelFactory::make<NEVE_33609N> },
    { "OVER_3706", &PanelFactory::make<OVER_3706> },
    { "PDL1", &PanelFactory::make<PDL1> },
    { "PU_EQP1A", &PanelFactory::make<PU_EQP1A> },
    { "PYE_LIM", &PanelFactory::make<PYE_LIM> },
    { "RND_5254", &PanelFactory::make<RND_5254> },
    { "RND_542", &PanelFactory::make<RND_542> },
    { "RND_MBC", &PanelFactory::make<RND_MBC> },
    { "RND_MBP", &PanelFactory::make<RND_MBP> },
    { "RND_MBT", &PanelFactory::make<RND_MBT> },
    { "RND_NEWT", &PanelFactory::make<RND_NEWT> },
    { "RND_OPFET", &PanelFactory::make<RND_OPFET> },
    // The summing mixer drives the calling strip's link and mid/side boxes.
    { "RND_SUM", &PanelFactory::makeWithStripBoxes<RND_SUM> },
    { "SM_C2", &PanelFactory::make<SM_C2> },
    { "SPL_VIT", &PanelFactory::make<SPL_VIT> },
    { "SSL_4000", &PanelFactory::make<SSL_4000> },
    { "SSL_BUSPLUS", &PanelFactory::make<SSL_BUSPLUS> },
    { "SSL_FUSION", &PanelFactory::make<SSL_FUSION> },
    { "SSL_GCOMP", &PanelFactory::make<SSL_GCOMP> },
    { "STR_1660", &PanelFactory::make<STR_1660> },
    { "TC_CV", &PanelFactory::make<TC_CV> },
    { "TEG_CREME", &PanelFactory::make<TEG_CREME> },
    { "TEG_MAG2", &PanelFactory::make<TEG_MAG2> },
    { "TELE_M15", &PanelFactory::make<TELE_M15> },
    { "TT_CL1B", &PanelFactory::make<TT_CL1B> },
    { "UA_1176", &PanelFactory::make<UA_1176> },
    { "UA_2_1176", &PanelFactory::make<UA_2_1176> },
    { "UA_LA2A", &PanelFactory::make<UA_LA2A> },
    { "WA_EQPWA", &PanelFactory::make<WA_EQPWA> },
    { "WA_T805", &PanelFactory::make<WA_T805> },
    { "WESA_NG", &PanelFactory::make<WESA_NG> },
};
}

// Registration is an explicit call rather than a side effect of static objects in each panel's own
// source file, so it does not hang on the order in which those files are initialised. Call it from
// running start-up code, not from another file's static initialiser, which might run before the
// table is ready. The compiler does not compare a row's text with its class: a row pairing
// "ELY_XMAX" with make<ELY_XFILT> would still build, so both halves must be changed together when
// a class is renamed or a row is copied.
void EquipmentPanels::install()
{
    // The two pointers form a half-open range: the first row is included and the end pointer lies
    // one past the last, so it must not be read. Both come from the array itself, whose length the
    // compiler takes from its initialiser, so an added or removed row changes the range with no
    // count to update. With three rows, for instance, the end would be begin + 3 and the last row
    // read begin + 2. The array has static storage, so its rows stay at the same addresses after
    // this function returns; moving it into a local variable would end that guarantee.
    PanelFactory::install (std::begin (equipmentRows), std::end (equipmentRows));
}
