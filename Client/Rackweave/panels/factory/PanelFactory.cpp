/*
 * Maps a unit's model code to a function that builds its panel. modelCodes fixes the order, rowOf
 * turns a code into an index, and the table in creators holds one function pointer per index, or
 * null where no class is installed. The table starts with the background-only rows and install
 * overwrites entries in it, so create sees whatever was installed before the call.
 */
#include "PanelFactory.h"

#include "LogText.h"
#include "ParameterIndexOutOfRange.h"
#include "Session.h"

#include "ANT_GAL.h"
#include "ANT_LOOP.h"
#include "ANT_ORION.h"
#include "DOL_A361.h"
#include "EU_LOOP.h"
#include "FR_LOOP.h"
#include "LYNX_LOOP.h"
#include "MY_ADDA.h"
#include "PAC_MICRO.h"
#include "WAVES_L2.h"

#include <stdexcept>

namespace
{
// The units that have no controls show only their front plate; they belong
// to this library, so their rows are always there.
const PanelFactory::Row backgroundOnlyRows[] = {
    { "LYNX_LOOP", &PanelFactory::makeBackgroundOnly<LYNX_LOOP> },
    { "ANT_LOOP", &PanelFactory::makeBackgroundOnly<ANT_LOOP> },
    { "ANT_ORION", &PanelFactory::makeBackgroundOnly<ANT_ORION> },
    { "ANT_GAL", &PanelFactory::makeBackgroundOnly<ANT_GAL> },
    { "EU_LOOP", &PanelFactory::makeBackgroundOnly<EU_LOOP> },
    { "FR_LOOP", &PanelFactory::makeBackgroundOnly<FR_LOOP> },
    { "MY_ADDA", &PanelFactory::makeBackgroundOnly<MY_ADDA> },
    { "WAVES_L2", &PanelFactory::makeBackgroundOnly<WAVES_L2> },
    { "PAC_MICRO", &PanelFactory::makeBackgroundOnly<PAC_MICRO> },
    { "DOL_A361", &PanelFactory::makeBackgroundOnly<DOL_A361> },
};
}

// The table in creators uses the same indices, so the two match by position alone. numModels has
// to change with the list: one code too many does not compile, one too few leaves a null pointer
// at the end.
const std::array<const char*, PanelFactory::numModels>& PanelFactory::modelCodes()
{
    static const std::array<const char*, numModels> codes {
        "LYNX_LOOP", "ANT_LOOP", "ANT_ORION", "ANT_GAL", "SSL_GCOMP", "SSL_4000", "SM_C2", "LG_AR1",
        "API_5500", "BB_HG2", "EL_DIST", "MA_VAMU", "PU_EQP1A", "UA_1176", "UA_LA2A", "WA_EQPWA",
        "LTL_SB", "SSL_FUSION", "NEVE_33609N", "HD_BG2", "CH_KOMP", "DA_FET3", "DA_COMP2", "IA_LH95",
        "ALT_1567A", "ALT_RS124", "CHAND_LTD2", "NEVE_1057", "NEVE_1058", "NEVE_1064", "NEVE_2057", "PYE_LIM",
        "EU_LOOP", "TT_CL1B", "FR_LOOP", "STR_1660", "SPL_VIT", "DBX_165A", "RND_MBP", "BRIC_M7",
        "MA_MAPA", "DUNM_CON", "MA_VAMSTR", "ETEC_DK", "MAAG_K", "DANG_BAX", "DUNM_TRANS", "GT_GLORY",
        "OVER_3706", "ELY_ALPHA", "RND_MBC", "GYRAF_G24", "SSL_BUSPLUS", "FR_315", "FA_TMEQ", "TC_CV",
        "CS_HEDD", "MY_ADDA", "WAVES_L2", "PAC_MICRO", "MA_VAMU_V9", "AV_VT737SP", "DOL_A361", "TC_M5000",
        "AD_HAM2", "EAR_825Q", "GR_MAQ2NV", "IC_EE", "MAS_MEA2", "MAS_MLA2", "RND_MBT", "RND_SUM",
        "ELY_XFILT", "TEG_CREME", "TEG_MAG2", "RND_NEWT", "HA_ZULU", "RND_5254", "PDL1", "MA_ELOPP",
        "AS_BCOMP", "AS_XL305R", "TELE_M15", "RND_542", "WESA_NG", "ELY_XMAX", "UA_2_1176", "BM_LIM2",
        "AS_ECOMP", "RND_OPFET", "LOOP_SA", "API_2500P", "CHAND_CB", "WA_T805", "BIN_603M",
    };
    return codes;
}

int PanelFactory::rowOf (const juce::String& code)
{
    const auto& codes = modelCodes();
    for (size_t i = 0; i < codes.size(); ++i)
        if (code == codes[i])
            return (int) i;
    return -1;
}

std::array<PanelFactory::Creator, PanelFactory::numModels>& PanelFactory::creators()
{
    // Filled on first use, before install can write to it, so an installed row for a
    // background-only code replaces the default.
    static std::array<Creator, numModels> table = [] {
        std::array<Creator, numModels> t {};
        // The codes in backgroundOnlyRows must be in modelCodes, since the index from rowOf is
        // used here without a test for -1.
        for (const auto& row : backgroundOnlyRows)
            t[(size_t) rowOf (row.code)] = row.create;
        return t;
    }();
    return table;
}

// Takes the half-open range from first up to, but not including, last. Rows are stored one by one,
// so when an unknown code throws, the rows before it stay installed.
void PanelFactory::install (const Row* first, const Row* last)
{
    auto& table = creators();
    for (auto* row = first; row != last; ++row)
    {
        const int i = rowOf (row->code);
        if (i < 0)
            throw std::logic_error (std::string ("panel factory: no model code ") + row->code);
        table[(size_t) i] = row->create;
    }
}

bool PanelFactory::hasClassFor (const juce::String& code)
{
    const int i = rowOf (code);
    return i >= 0 && creators()[(size_t) i] != nullptr;
}

std::unique_ptr<EquipComp> PanelFactory::create (rkw::Session& session, std::shared_ptr<rkw::Equip> equip,
                                                 juce::ComboBox* linkBox, juce::ComboBox* midSideBox)
{
    if (equip == nullptr)
        return nullptr;
    // Fetched before the move: once equip has been moved into the PanelArgs, this pointer is null
    // and can no longer give the instance name.
    const auto& params = session.instanceParams (equip->getInstanceName());
    return create ({ session, std::move (equip), params, linkBox, midSideBox });
}

std::unique_ptr<EquipComp> PanelFactory::create (const PanelArgs& args)
{
    if (args.equip == nullptr)
        return nullptr;
    const int i = rowOf (args.equip->getModel());
    if (i < 0)
        return nullptr;
    const auto make = creators()[(size_t) i];
    // A known code whose class is not installed ends here without a log entry, just as an unknown
    // code does above.
    if (make == nullptr)
        return nullptr;
    try
    {
        return make (args);
    }
    catch (const ParameterIndexOutOfRange& e)
    {
        // The slot stays without a panel; the caller never sees the failure.
        // Any other error is a fault of the panel's own and is left to surface.
        juce::Logger::writeToLog (juce::String (" ERROR, panel factory, no panel for ") + modelCodes()[(size_t) i] + ": "
                                  + rkw::LogText::ofException (e));
        return nullptr;
    }
}
