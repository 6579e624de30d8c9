/*
 * Checks the parameter registry from its finished contents down to how it is built. The fixture
 * tests read one shared processor: they compare names, identifiers, instance lists, ranges and
 * defaults with fixed tables. Tests that move values create a processor of their own, so the
 * shared one stays at its defaults. The construction tests pass small hand-made tables to a
 * registry on an empty store and check which are refused, what the error names and how many
 * parameters were added by then.
 */
#include "TestProcessors.h"

#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>

using rkw::AudioParameter;
using rkw::BareProcessor;
using namespace rkw::test;

namespace
{
// Shares one processor across the suite, as building the whole set for each test would be
// wasteful. One test compares current values with defaults, so tests on this fixture must not move
// a parameter.
class Registry : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = new BareProcessor(); }
    static void TearDownTestSuite() { delete processor; processor = nullptr; }

    static BareProcessor* processor;
    // Hands out a const reference, which limits the fixture's tests to lookups that leave the
    // registry unchanged.
    const AudioParameter& registry() const { return processor->registry; }
};

BareProcessor* Registry::processor = nullptr;
}

TEST_F (Registry, FreshProcessorHasEveryParameterFirstAndLastInPlace)
{
    const auto params = allParameters (*processor);
    ASSERT_EQ (params.size(), 1767u);

    // The first and last entries show a blank in the name becoming an underscore in the
    // identifier, while the slash and the colon stay.
    EXPECT_EQ (params.front()->getName (100), "AD_HAM2_1: In/Out L");
    EXPECT_EQ (params.front()->paramID, "AD_HAM2_1:_In/Out_L");
    EXPECT_EQ (params.back()->getName (100), "BIN_603M_1: EQ");
    EXPECT_EQ (params.back()->paramID, "BIN_603M_1:_EQ");

    EXPECT_EQ (registry().instances().size(), 106u);

    // Adding up the list sizes compares the registry's grouping with the host's flat count, so a
    // parameter created but not listed would show up as a shortfall.
    std::size_t listed = 0;
    for (const auto& [name, list] : registry().instances())
        listed += list.size();
    EXPECT_EQ (listed, 1767u);
}

// Walks the built-in table and the host's list in step, which checks the order of creation along
// with the names.
TEST_F (Registry, EveryNameAndIdentifierFollowsTheRules)
{
    std::set<juce::String> names, ids;
    // Moves on by one row per parameter and has no end test of its own, so the table must have at
    // least as many rows as there are parameters.
    const auto* row = rkw::ParameterTable::begin();

    for (auto* p : allParameters (*processor))
    {
        ASSERT_NE (p, nullptr);
        const auto name = p->getName (1000);
        // The prefix comes from the group by way of prefixFor, not straight from the group's name:
        // SSL_BUSPLUS_1 shows as "SSL_BP", NEVE_33609N_1 as "NEVE_33609N".
        const auto expectedName = AudioParameter::prefixFor (row->group) + ": " + row->control;

        EXPECT_EQ (name, expectedName);
        EXPECT_EQ (p->paramID, name.replaceCharacter (' ', '_')) << name;
        // Some names use the limit up: "DBX_165A_1: Auto Attack/Release" has 10 characters of
        // group, 2 of separator and 19 of control, 31 in total. A longer group or control name
        // there would fail.
        EXPECT_LE (name.length(), 31) << name;
        // One hint is shared by the whole set. JUCE takes the hint into account when it orders
        // Audio Unit parameters, so a parameter with a different one could change its place there.
        EXPECT_EQ (p->getVersionHint(), 524807) << name;
        EXPECT_TRUE (p->isAutomatable()) << name;
        EXPECT_FALSE (p->isMetaParameter()) << name;
        EXPECT_EQ (p->getLabel(), juce::String()) << name;
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter) << name;
        // The identifier must lead back to this very object, since the store is how a parameter is
        // found by identifier.
        EXPECT_EQ (processor->store.getParameter (p->paramID), p) << name;

        names.insert (name);
        ids.insert (p->paramID);
        ++row;
    }

    EXPECT_EQ (names.size(), 1767u);
    // Checked apart from the names, because two names that differ just in a blank and an
    // underscore are distinct but would share an identifier.
    EXPECT_EQ (ids.size(), 1767u);
}

// One expected list: its size and, if index is not negative, the name of the entry at that
// position. The name is null in the rows that check the size alone.
struct ListCase
{
    const char* instance;
    std::size_t size;
    int index;             // -1: size only
    const char* name;
};

TEST_F (Registry, InstanceListsHoldTheirParametersInControlOrder)
{
    // The CS_HEDD, SSL_BP and NEVE_33609N rows near the end show that a displayed prefix is no
    // lookup key; the full instance name is. Case counts as well, so ad_ham2_1 finds nothing.
    const ListCase cases[] = {
        { "AD_HAM2_1", 18, 0, "AD_HAM2_1: In/Out L" },
        { "AD_HAM2_1", 18, 10, "AD_HAM2_1: High Cut R" },
        { "RND_MBP_3", 34, 12, "RND_MBP_3: Link" },
        { "CS_HEDD_1", 3, 0, "CS_HEDD: Triode" },
        { "CS_HEDD_1", 3, 1, "CS_HEDD: Pentode" },
        { "CS_HEDD_1", 3, 2, "CS_HEDD: Tape" },
        { "BRIC_M7_1", 23, 16, "BRIC_M7_1: Wet Mix    " },
        { "BRIC_M7_1", 23, 17, "BRIC_M7_1: Dry Mix    " },
        { "BRIC_M7_1", 23, 22, "BRIC_M7_1: Factory Preset" },
        { "EL_DIST_2", 9, 0, "EL_DIST_2: Ratio" },
        { "ELY_ALPHA_1", 45, 44, "ELY_ALPHA_1: Soft Clip On Right" },
        { "FA_TMEQ_1", 49, 48, "FA_TMEQ_1: Hi Cut Freq Right" },
        { "GR_MAQ2NV_1", 27, 18, "GR_MAQ2NV_1: High Pass R" },
        { "GR_MAQ2NV_1", 27, 26, "GR_MAQ2NV_1: High Freq R" },
        { "MA_MAPA_2", 48, 36, "MA_MAPA_2: Low Mid Freq R" },
        { "MA_VAMU_1", 15, 8, "MA_VAMU_1: Unused" },
        { "MA_VAMU_1", 15, 9, "MA_VAMU_1: Output Right" },
        { "NEVE_33609N_1", 24, 0, "NEVE_33609N: Limit Thresh L" },
        { "SSL_BUSPLUS_1", 55, 0, "SSL_BP: Low THD L" },
        { "SSL_BUSPLUS_1", 55, 54, "SSL_BP: Dist Mode R" },
        { "SSL_4000_1", 46, 45, "SSL_4000_1: Input Gain R" },
        { "RND_SUM_1", 35, 34, "RND_SUM_1: Stereo1" },
        { "TC_M5000_1", 24, 23, "TC_M5000_1: Factory Preset" },
        { "HA_ZULU_1", 10, 9, "HA_ZULU_1: Tape Right" },
        { "PDL1_1", 55, 54, "PDL1_1: Av Tap" },
        { "RND_542_2", 14, 13, "RND_542_2: Tape Effect R" },
        { "UA_2_1176_1", 13, 0, "UA_2_1176_1: Attack L" },
        { "UA_2_1176_1", 13, 12, "UA_2_1176_1: Ratio R" },
        { "CHAND_CB_1", 36, 35, "CHAND_CB_1: Low Pass R" },
        { "BM_LIM2_1", 33, 32, "BM_LIM2_1: Clipper Hard Clip" },
        // Names without a group: prefixes, panels without parameters,
        // parameterless units, missing instances.
        { "CS_HEDD", 0, -1, nullptr },
        { "SSL_BP", 0, -1, nullptr },
        { "NEVE_33609N", 0, -1, nullptr },
        { "LG_AR1_1", 0, -1, nullptr },
        { "CH_KOMP_1", 0, -1, nullptr },
        { "EU_LOOP_1", 0, -1, nullptr },
        { "RND_542_1", 0, -1, nullptr },
        { "UA_1176_3", 0, -1, nullptr },
        { "", 0, -1, nullptr },
        { "ad_ham2_1", 0, -1, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto& list = registry().instanceParams (c.instance);
        EXPECT_EQ (list.size(), c.size) << c.instance;

        // Skips rows without an index, whose name is null and must not be compared. The size test
        // keeps a list that came out too short from being read past its end; the expectation above
        // has reported that already.
        if (c.index >= 0 && static_cast<std::size_t> (c.index) < list.size())
        {
            // The comparison includes trailing blanks: "Wet Mix    " has four, and they belong to
            // the name.
            EXPECT_EQ (list[static_cast<std::size_t> (c.index)]->getName (100), c.name) << c.instance;
        }
    }
}

// Guards against a lookup that inserts what it does not find, as operator[] on a standard map
// does. Such a lookup would change the instance count and leave empty groups behind.
TEST_F (Registry, LookupOfAnUnknownNameNeverAddsAnEntry)
{
    const auto before = registry().instances().size();
    const auto& first = registry().instanceParams ("LG_AR1_1");
    const auto& second = registry().instanceParams ("NO_SUCH_9");

    EXPECT_TRUE (first.empty());
    // Equal addresses show that both unknown names are answered with one shared empty list rather
    // than an entry made for each.
    EXPECT_EQ (&first, &second);
    EXPECT_EQ (registry().instances().size(), before);
    EXPECT_EQ (registry().instances().count ("LG_AR1_1"), 0u);
    // Checked after the lookup on purpose: having asked for the list must not make the unit known.
    EXPECT_FALSE (registry().isKnownEquipment ("LG_AR1_1", "LG_AR1"));

    // A list reference taken once stays the same list.
    EXPECT_EQ (&registry().instanceParams ("AD_HAM2_1"), &registry().instanceParams ("AD_HAM2_1"));
}

// A unit is known if its instance has a parameter group or its model is on the list of models
// without parameters. The model alone is not enough otherwise: UA_1176_3 is unknown although two
// other instances of UA_1176 have groups.
TEST_F (Registry, KnownEquipmentByGroupOrParameterlessModel)
{
    struct Case { const char* instance; const char* model; bool known; };
    // For a model without parameters the instance number does not matter, so FR_LOOP_2 is known
    // without a FR_LOOP_1 being listed anywhere. RND_542 is the opposite: instance 2 has a group
    // and is known, instance 1 has none and is not.
    const Case cases[] = {
        { "LG_AR1_1", "LG_AR1", false },
        { "CH_KOMP_1", "CH_KOMP", false },
        { "EU_LOOP_1", "EU_LOOP", true },
        { "RND_542_1", "RND_542", false },
        { "RND_542_2", "RND_542", true },
        { "UA_1176_1", "UA_1176", true },
        { "UA_1176_2", "UA_1176", true },
        { "UA_1176_3", "UA_1176", false },
        { "UA_2_1176_1", "UA_2_1176", true },
        { "CS_HEDD_1", "CS_HEDD", true },
        { "CS_HEDD", "CS_HEDD", false },
        { "SSL_BUSPLUS_1", "SSL_BUSPLUS", true },
        { "ANT_GAL_1", "ANT_GAL", true },
        { "ANT_LOOP_1", "ANT_LOOP", true },
        { "ANT_ORION_1", "ANT_ORION", true },
        { "DOL_A361_1", "DOL_A361", true },
        { "FR_LOOP_2", "FR_LOOP", true },
        { "LYNX_LOOP_1", "LYNX_LOOP", true },
        { "MY_ADDA_1", "MY_ADDA", true },
        { "PAC_MICRO_1", "PAC_MICRO", true },
        { "WAVES_L2_1", "WAVES_L2", true },
        { "waves_l2_1", "waves_l2", false },
        { "", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (registry().isKnownEquipment (c.instance, c.model), c.known) << c.instance << " / " << c.model;

    // The ten are the models that the cases above accept although they have no group, from EU_LOOP
    // to WAVES_L2. Adding one means adding a case there and raising this number and the one in the
    // last test.
    EXPECT_EQ (registry().paramlessModels().size(), 10u);

    // The two ways of being known must not overlap: a model listed as having no parameters may not
    // have a group under either instance number.
    for (const auto& model : registry().paramlessModels())
    {
        EXPECT_TRUE (registry().instanceParams (model + "_1").empty()) << model;
        EXPECT_TRUE (registry().instanceParams (model + "_2").empty()) << model;
    }
}

// Goes from name to identifier and back through the store. Odd spellings in the table are
// deliberate test data: "Low Mid Gain R" and "LowMid Gain L" are different names, and tidying one
// would change its identifier, by which saved sessions find their values. The near misses at the
// end include one with three trailing underscores where four are needed, and a plain name used as
// identifier.
TEST_F (Registry, NamesKeepEverySymbolAndOnlyBlanksChangeInIdentifiers)
{
    struct Case { const char* name; const char* identifier; };
    const Case cases[] = {
        { "AD_HAM2_1: In/Out L", "AD_HAM2_1:_In/Out_L" },
        { "AV_VT737SP_1: EQ->Comp", "AV_VT737SP_1:_EQ->Comp" },
        { "BRIC_M7_1: Wet Mix    ", "BRIC_M7_1:_Wet_Mix____" },
        { "BRIC_M7_1: Dry Mix    ", "BRIC_M7_1:_Dry_Mix____" },
        { "BRIC_M7_1: Erly Rvb Mix", "BRIC_M7_1:_Erly_Rvb_Mix" },
        { "SSL_FUSION_1: X-Over", "SSL_FUSION_1:_X-Over" },
        { "CS_HEDD: Triode", "CS_HEDD:_Triode" },
        { "DBX_165A_1: Auto Attack/Release", "DBX_165A_1:_Auto_Attack/Release" },
        { "FA_TMEQ_1: Lo Mid B/C Left", "FA_TMEQ_1:_Lo_Mid_B/C_Left" },
        { "GR_MAQ2NV_1: Low Mid Gain R", "GR_MAQ2NV_1:_Low_Mid_Gain_R" },
        { "GR_MAQ2NV_1: LowMid Gain L", "GR_MAQ2NV_1:_LowMid_Gain_L" },
        { "MA_MAPA_1: Low Mid Freq R", "MA_MAPA_1:_Low_Mid_Freq_R" },
        { "MA_VAMSTR_1: link", "MA_VAMSTR_1:_link" },
        { "MA_VAMU_V9_1: SCHP L", "MA_VAMU_V9_1:_SCHP_L" },
        { "MA_VAMU_V9_1: SC HP R", "MA_VAMU_V9_1:_SC_HP_R" },
        { "NEVE_33609N: Stereo/Mono", "NEVE_33609N:_Stereo/Mono" },
        { "RND_MBC_1: releaseRight", "RND_MBC_1:_releaseRight" },
        { "SSL_BP: Threshhold L", "SSL_BP:_Threshhold_L" },
        { "SSL_BP: CH 1 In", "SSL_BP:_CH_1_In" },
        { "SSL_BP: CH2 In", "SSL_BP:_CH2_In" },
        { "SSL_4000_1: OutputLevel L", "SSL_4000_1:_OutputLevel_L" },
        { "SSL_4000_1: FLT DYN SC L", "SSL_4000_1:_FLT_DYN_SC_L" },
        { "TC_M5000_1: I-XFeed", "TC_M5000_1:_I-XFeed" },
        { "TEG_CREME_1: SC Lowcut", "TEG_CREME_1:_SC_Lowcut" },
        { "HA_ZULU_1: Enahance Left", "HA_ZULU_1:_Enahance_Left" },
        { "BM_LIM2_1: Color M/S Link", "BM_LIM2_1:_Color_M/S_Link" },
        { "UA_LA2A_2: Limit/Compress", "UA_LA2A_2:_Limit/Compress" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (AudioParameter::identifierFor (c.name), c.identifier);
        auto* p = processor->store.getParameter (c.identifier);
        ASSERT_NE (p, nullptr) << c.identifier;
        // Names are compared in full, so this also shows that the identifier did not lead to a
        // neighbour whose name differs in one character.
        EXPECT_EQ (p->getName (100), c.name);
    }

    // Near misses name nothing.
    for (const auto* missing : { "BRIC_M7_1:_Wet_Mix", "BRIC_M7_1:_Wet_Mix___", "CS_HEDD_1:_Triode",
                                 "SSL_BUSPLUS_1:_Low_THD_L", "NEVE_33609N_1:_Stereo/Mono",
                                 "SSL_BP:_Threshold_L", "AD_HAM2_1: In/Out L" })
        EXPECT_EQ (processor->store.getParameter (missing), nullptr) << missing;
}

// How many distinct plain values the parameter takes when a host sweeps its
// whole normalised range finely.
static int legalValueCount (const juce::RangedAudioParameter& p)
{
    // The sweep must be finer than the finest range, or values would be skipped and the count come
    // out low. The largest count expected below is 2500, which leaves about 20 points for each
    // value.
    constexpr int points = 50000;
    std::set<float> values;

    // Runs up to and including the last point, so both ends of the range are visited; without it
    // the maximum could be missed.
    for (int i = 0; i <= points; ++i)
        values.insert (p.convertFrom0to1 (static_cast<float> (i) / points));

    // The set compares floats exactly, which works because each legal value is computed the same
    // way whenever the sweep lands on it. A range of 0 to 11 in steps of 1 gives 12.
    return static_cast<int> (values.size());
}

// The expected shape of one parameter. The count of legal values follows from the rest as (maximum
// - minimum) / step + 1: -10 to 12 in steps of 0.1 is 220 steps and so 221 values.
struct RangeCase
{
    const char* name;
    bool isInt;
    float minimum, maximum, step;
    int legalValues;
    float plainDefault;
    // Equals (plainDefault - minimum) / (maximum - minimum), written as a fraction where it has no
    // short decimal: 120 on 50 to 220 is 70/170.
    float normalisedDefault;
};

TEST_F (Registry, KindsRangesStepsAndDefaults)
{
    // Kind and step are separate facts. "BM_LIM2_1: HPF Freq" moves in whole steps yet is a float
    // parameter, and the left and right Low Mid Gain of MAS_MEA2_1 share bounds and default but
    // not kind, giving 2001 values against 21.
    const RangeCase cases[] = {
        { "AD_HAM2_1: High Cut L", true, 0, 1, 1, 2, 1, 1 },
        { "AD_HAM2_1: High Cut R", true, 0, 1, 1, 2, 0, 0 },
        { "AD_HAM2_1: Low Freq L", true, 0, 11, 1, 12, 0, 0 },
        { "AD_HAM2_1: Low Gain L", false, 0, 1, 0.01f, 101, 0.5f, 0.5f },
        { "ALT_RS124_1: Attack/Release", false, 0, 9, 0.01f, 901, 0, 0 },
        { "ALT_RS124_2: Attack/Release", false, 0, 9, 0.01f, 901, 0, 0 },
        { "API_5500_1: Lo Gain Left", true, 0, 10, 1, 11, 5, 0.5f },
        { "API_5500_1: Range Left", true, 0, 2, 1, 3, 2, 1 },
        { "BRIC_M7_1: Modulation", true, 0, 11, 1, 12, 0, 0 },
        { "BRIC_M7_1: Reverb Time", true, 0, 136, 1, 137, 12, 12.0f / 136 },
        { "BRIC_M7_1: Wet Mix    ", true, 0, 67, 1, 68, 67, 1 },
        { "BRIC_M7_1: Factory Preset", true, 0, 235, 1, 236, 0, 0 },
        { "DA_FET3_1: Link", false, 0, 1, 0.01f, 101, 0.5f, 0.5f },
        { "DA_FET3_1: Gain Right", false, 0, 1, 0.01f, 101, 0.52f, 0.52f },
        { "DA_COMP2_1: Link", true, 0, 1, 1, 2, 1, 1 },
        { "ELY_ALPHA_1: SC Freq Left", false, 0, 1, 0.01f, 101, 0.22f, 0.22f },
        { "ELY_ALPHA_1: SC Freq Right", false, 0, 1, 0.01f, 101, 0, 0 },
        { "ELY_ALPHA_1: Mix Left", false, 0, 1, 0.01f, 101, 1, 1 },
        { "ETEC_DK_1: Level Left", true, 0, 11, 1, 12, 0, 0 },
        { "FA_TMEQ_1: Output Left", true, 0, 16, 1, 17, 13, 0.8125f },
        { "FA_TMEQ_1: Input Left", true, 0, 16, 1, 17, 8, 0.5f },
        { "GR_MAQ2NV_1: Low Gain L", true, 0, 23, 1, 24, 11, 11.0f / 23 },
        { "DUNM_CON_1: Gain 1 Left", true, 0, 22, 1, 23, 11, 0.5f },
        { "GT_GLORY_1: Meter Select", true, 0, 8, 1, 9, 4, 0.5f },
        { "GYRAF_G24_1: Threshold L", false, 0, 1, 0.01f, 101, 0.99f, 0.99f },
        { "GYRAF_G24_1: Output", false, 0, 1, 0.01f, 101, 0.85f, 0.85f },
        { "MA_VAMU_1: Output Left", false, 0, 1, 0.01f, 101, 0.55f, 0.55f },
        { "MAAG_K_1: Input Atten", false, 0, 1, 0.01f, 101, 1, 1 },
        { "MAAG_K_1: Makeup Gain", false, 0, 1, 0.01f, 101, 0, 0 },
        { "MAS_MEA2_1: Low Mid Gain L", false, 0, 20, 0.01f, 2001, 10, 0.5f },
        { "MAS_MEA2_1: Low Mid Gain R", true, 0, 20, 1, 21, 10, 0.5f },
        { "NEVE_33609N: Limit Thresh L", true, 0, 22, 1, 23, 15, 15.0f / 22 },
        { "RND_MBC_1: freqLeft", false, 0, 1, 0.01f, 101, 0.49f, 0.49f },
        { "RND_MBP_1: Link", true, 0, 1, 1, 2, 1, 1 },
        { "RND_MBP_2: Link", true, 0, 1, 1, 2, 0, 0 },
        { "RND_MBP_3: Link", true, 0, 1, 1, 2, 0, 0 },
        { "RND_MBT_1: Threshold", false, 0, 1, 0.01f, 101, 0.99f, 0.99f },
        { "SM_C2_1: Release Left", true, 0, 5, 1, 6, 4, 0.8f },
        { "SSL_BP: Ratio L", true, 0, 10, 1, 11, 0, 0 },
        { "SSL_BP: Dist L", true, 0, 8, 1, 9, 0, 0 },
        { "SSL_BP: CH 1 In", true, 0, 1, 1, 2, 1, 1 },
        { "SSL_GCOMP_1: Attack", true, 0, 5, 1, 6, 3, 0.6f },
        { "SSL_4000_1: OutputLevel L", false, 0, 1, 0.01f, 101, 1, 1 },
        { "TC_CV_1: Bias Left", false, 0, 1, 0.01f, 101, 0.25f, 0.25f },
        { "TC_CV_1: Bias Right", false, 0, 1, 0.01f, 101, 0.55f, 0.55f },
        { "TC_M5000_1: Decay", true, 3, 600, 1, 598, 42, 39.0f / 597 },
        { "TC_M5000_1: Hi Cut", true, 14, 30, 1, 17, 14, 0 },
        { "TC_M5000_1: In Level", true, 0, 100, 1, 101, 100, 1 },
        { "TC_M5000_1: Factory Preset", true, 1, 319, 1, 319, 1, 0 },
        { "HA_ZULU_1: Bias Left", true, 0, 11, 1, 12, 11, 1 },
        { "HA_ZULU_1: Enahance Left", true, 0, 10, 1, 11, 10, 1 },
        { "PDL1_1: Jul Tap", true, 50, 220, 1, 171, 120, 70.0f / 170 },
        { "PDL1_1: Av Tap", true, 50, 220, 1, 171, 120, 70.0f / 170 },
        { "PDL1_1: Pl Swell", false, 0, 1, 0.01f, 101, 0, 0 },
        { "RND_5254_1: Comp In", false, 0, 1, 0.01f, 101, 1, 1 },
        { "WESA_NG_1: Iron Pad L", true, 0, 14, 1, 15, 0, 0 },
        { "WESA_NG_1: Release L", true, 0, 7, 1, 8, 7, 1 },
        { "API_2500P_1: Link", true, 0, 6, 1, 7, 6, 1 },
        { "BM_LIM2_1: Input Gain", false, 0, 20, 0.1f, 201, 0, 0 },
        { "BM_LIM2_1: Output Gain", false, -10, 12, 0.1f, 221, 0, 10.0f / 22 },
        { "BM_LIM2_1: Attack", false, 0.1f, 250, 0.1f, 2500, 10, 9.9f / 249.9f },
        { "BM_LIM2_1: Width", false, -8, 8, 0.1f, 161, 0, 0.5f },
        { "BM_LIM2_1: HPF Freq", false, 0, 18, 1, 19, 4, 4.0f / 18 },
        { "BM_LIM2_1: GR Range Value", false, 0.1f, 10, 0.1f, 100, 5, 4.9f / 9.9f },
        { "BM_LIM2_1: Clipper Trim", false, -8, 8, 0.1f, 161, 0, 0.5f },
        { "BM_LIM2_1: Release", true, 1, 2000, 1, 2000, 100, 99.0f / 1999 },
        { "BM_LIM2_1: Clipper Mix", true, 1, 100, 1, 100, 20, 19.0f / 99 },
        { "BM_LIM2_1: OddA Mix", true, 0, 20, 1, 21, 20, 1 },
        { "BIN_603M_1: Playhead 2", true, 0, 1, 1, 2, 1, 1 },
        { "BIN_603M_1: Playhead 1", true, 0, 1, 1, 2, 0, 0 },
    };

    for (const auto& c : cases)
    {
        auto* p = parameterNamed (*processor, c.name);
        ASSERT_NE (p, nullptr) << c.name;
        const auto& range = p->getNormalisableRange();

        EXPECT_EQ (isInt (*p), c.isInt) << c.name;
        // Hosts offer positions, not a slider, for exactly the whole-number kinds.
        EXPECT_EQ (p->isDiscrete(), c.isInt) << c.name;
        // Looks at the actual class as well, so that a float with whole steps cannot pass for an
        // integer parameter or the other way round.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr, ! c.isInt) << c.name;
        EXPECT_FLOAT_EQ (range.start, c.minimum) << c.name;
        EXPECT_FLOAT_EQ (range.end, c.maximum) << c.name;
        EXPECT_FLOAT_EQ (range.interval, c.step) << c.name;
        // No skew means that normalised and plain values are related linearly, which the expected
        // normalised defaults depend on.
        EXPECT_FLOAT_EQ (range.skew, 1.0f) << c.name;
        EXPECT_FALSE (range.symmetricSkew) << c.name;
        EXPECT_EQ (legalValueCount (*p), c.legalValues) << c.name;
        // Checked for integers alone, because JUCE's float parameter reports a fixed large step
        // number that says nothing about its interval.
        if (c.isInt)
        {
            EXPECT_EQ (p->getNumSteps(), c.legalValues) << c.name;
        }
        EXPECT_NEAR (plainDefault (*p), c.plainDefault, 1e-5f) << c.name;
        EXPECT_NEAR (p->getDefaultValue(), c.normalisedDefault, 1e-5f) << c.name;
        // The current value, not the default: a new processor must start at its defaults. This is
        // the check that fails if another test moves a value on the shared processor.
        EXPECT_NEAR (plainValue (*p), c.plainDefault, 1e-5f) << c.name;
    }
}

// Sets values between two steps or outside the range and expects the nearest legal one.
TEST (RegistryValues, ValuesSnapToTheRangeOfTheirParameter)
{
    // With normalised set, input is a host position from 0 to 1; otherwise it is in the
    // parameter's own units. The expected value is in own units either way.
    struct Case { const char* name; bool normalised; float input; float expected; };
    // Steps count from the range's start, so Attack, which starts at 0.1, takes 0.14 to 0.1 and
    // 0.16 to 0.2. A tie goes up: 0.25 of HPF Freq's 0 to 18 is 4.5 and becomes 5. Decay input
    // outside 3 to 600 ends at the nearer bound.
    const Case cases[] = {
        { "BM_LIM2_1: Attack", false, 0.14f, 0.1f },
        { "BM_LIM2_1: Attack", false, 0.16f, 0.2f },
        { "BM_LIM2_1: Attack", true, 0.0f, 0.1f },
        { "BM_LIM2_1: GR Range Value", true, 0.0f, 0.1f },
        { "BM_LIM2_1: HPF Freq", true, 0.25f, 5.0f },
        { "BM_LIM2_1: HPF Freq", false, 7.4f, 7.0f },
        { "BM_LIM2_1: Output Gain", true, 1.0f, 12.0f },
        { "PDL1_1: Jul Tap", true, 0.0f, 50.0f },
        { "MAS_MEA2_1: Low Mid Gain L", true, 0.5f, 10.0f },
        { "MAS_MEA2_1: Low Mid Gain R", true, 0.5f, 10.0f },
        { "MAS_MEA2_1: Low Mid Gain L", false, 10.37f, 10.37f },
        { "MAS_MEA2_1: Low Mid Gain R", false, 10.37f, 10.0f },
        { "ALT_RS124_1: Attack/Release", false, 4.567f, 4.57f },
        { "TC_M5000_1: Decay", false, 700.0f, 600.0f },
        { "TC_M5000_1: Decay", false, -5.0f, 3.0f },
    };

    BareProcessor processor;

    for (const auto& c : cases)
    {
        auto* p = parameterNamed (processor, c.name);
        ASSERT_NE (p, nullptr) << c.name;
        // The host call takes normalised values, so plain input is converted first. JUCE's
        // conversion clamps and snaps before it normalises, which is what makes 700 a valid input
        // for Decay.
        p->setValueNotifyingHost (c.normalised ? c.input : p->convertTo0to1 (c.input));
        // The tolerance absorbs float rounding but is far below the smallest step of 0.01, so
        // landing on a neighbouring value still fails.
        EXPECT_NEAR (plainValue (*p), c.expected, 1e-4f) << c.name << " <- " << c.input;
    }
}

TEST (RegistryValues, SecondInstancesAndSharedControlNamesAreSeparateParameters)
{
    BareProcessor processor;
    // Most pairs are two instances of one model; DUNM_TRANS_1 and DUNM_CON_1 are different units
    // that both have a "Trans Left". No parameter occurs in two pairs, so one processor can serve
    // them all.
    const std::pair<const char*, const char*> pairs[] = {
        { "ALT_RS124_2: Volume", "ALT_RS124_1: Volume" },
        { "MA_MAPA_2: Hi Gain R", "MA_MAPA_1: Hi Gain R" },
        { "DUNM_TRANS_1: Trans Left", "DUNM_CON_1: Trans Left" },
        { "NEVE_1057_2: Gain", "NEVE_1057_1: Gain" },
        { "UA_1176_2: Ratio 4", "UA_1176_1: Ratio 4" },
        { "RND_SUM_2: Ch1 Level", "RND_SUM_1: Ch1 Level" },
        { "RND_OPFET_2: FET Threshold", "RND_OPFET_1: FET Threshold" },
        { "UA_LA2A_2: Gain", "UA_LA2A_1: Gain" },
        { "AS_BCOMP_2: Threshold", "AS_BCOMP_1: Threshold" },
    };

    for (const auto& [changed, other] : pairs)
    {
        auto* a = parameterNamed (processor, changed);
        auto* b = parameterNamed (processor, other);
        ASSERT_NE (a, nullptr) << changed;
        ASSERT_NE (b, nullptr) << other;
        const auto before = b->getValue();
        a->setValueNotifyingHost (a->getValue() > 0.5f ? 0.0f : 1.0f);
        // The value to differ from is the partner's, not the changed parameter's own earlier one.
        // A new pair therefore needs a partner that does not already sit at the end the other one
        // is moved to.
        EXPECT_NE (a->getValue(), before) << changed;
        EXPECT_EQ (b->getValue(), before) << other;
    }
}

namespace
{
// A table the registry must refuse, with what should be left behind. The rows are held in a vector
// because their number varies from case to case.
struct RefusalCase
{
    const char* what;
    std::vector<rkw::ParameterDefinition> rows;
    bool onFullStore;           // on top of the whole built-in set
    const char* identifier;     // named in the error
    // Parameters are added row by row and stay when a later row is refused, so this equals the
    // number of good rows before the faulty one.
    int addedBeforeRefusal;
};

using K = rkw::ParameterKind;
}

// Each table has one fault, and the message must name the identifier of the row where it is
// noticed, so that a mistake in a long table can be found.
TEST (RegistryConstruction, RefusesFaultyTablesNamingTheIdentifier)
{
    // "A B" and "A_B" are different names that both become T_1:_A_B, and a CS_HEDD_1 row collides
    // under its short prefix as CS_HEDD:_Tape. In the split group, T_1 has been closed by the T_2
    // row, so its return in the third row is refused after two parameters were added.
    const RefusalCase cases[] = {
        { "same identifier twice",
          { { "T_1", "Gain", K::integer, 0, 1, 1, 0 }, { "T_1", "Gain", K::floatFromBounds, 0, 1, 0.01f, 0 } },
          false, "T_1:_Gain", 1 },
        { "blank and underscore collide",
          { { "T_1", "A B", K::integer, 0, 1, 1, 0 }, { "T_1", "A_B", K::integer, 0, 1, 1, 0 } },
          false, "T_1:_A_B", 1 },
        { "identifier already in the store",
          { { "AD_HAM2_1", "In/Out L", K::integer, 0, 1, 1, 0 } },
          true, "AD_HAM2_1:_In/Out_L", 0 },
        { "prefix exception collides",
          { { "CS_HEDD_1", "Tape", K::integer, 0, 1, 1, 0 } },
          true, "CS_HEDD:_Tape", 0 },
        { "group split in two",
          { { "T_1", "A", K::integer, 0, 1, 1, 0 }, { "T_2", "A", K::integer, 0, 1, 1, 0 },
            { "T_1", "B", K::integer, 0, 1, 1, 0 } },
          false, "T_1:_B", 2 },
        { "default outside the range",
          { { "T_1", "A", K::integer, 0, 1, 1, 2 } }, false, "T_1:_A", 0 },
        { "empty range",
          { { "T_1", "A", K::floatFromBounds, 1, 1, 0.01f, 1 } }, false, "T_1:_A", 0 },
        { "fractional integer bounds",
          { { "T_1", "A", K::integer, 0, 1.5f, 1, 0 } }, false, "T_1:_A", 0 },
        { "range without a step",
          { { "T_1", "A", K::floatFromRange, 0, 1, 0, 0 } }, false, "T_1:_A", 0 },
    };

    for (const auto& c : cases)
    {
        // A new store for each case, since parameters added before a refusal remain and would
        // collide with the next case's T_1 rows.
        EmptyStoreProcessor processor;
        auto& store = processor.store;
        // Optional because just two cases need the built-in set, and declared out here so that it
        // lives on while the second registry is tried.
        std::optional<AudioParameter> builtIn;

        if (c.onFullStore)
            builtIn.emplace (store);

        // Taken after the built-in set went in, so that it is the baseline for both kinds of case.
        const auto before = store.processor.getParameters().size();

        // Written out instead of using EXPECT_THROW because the message has to be inspected.
        // Reaching the line after the constructor means that the table was accepted.
        try
        {
            AudioParameter registry (store, c.rows.data(), c.rows.data() + c.rows.size());
            ADD_FAILURE() << c.what << ": accepted";
        }
        catch (const std::logic_error& e)
        {
            EXPECT_NE (std::string (e.what()).find (c.identifier), std::string::npos) << c.what << ": " << e.what();
        }

        const auto params = store.processor.getParameters();
        // Shows that the faulty row itself added nothing and that the rows before it were not
        // taken back.
        EXPECT_EQ (params.size(), before + c.addedBeforeRefusal) << c.what;

        for (auto* p : params)
            EXPECT_NE (p, nullptr) << c.what;
    }
}

// JUCE expects parameters to be added before the store's state tree is assigned. The registry must
// refuse such a store before it adds its first parameter, which the count of zero confirms.
TEST (RegistryConstruction, RefusesAStoreThatAlreadyHasItsState)
{
    EmptyStoreProcessor processor;
    processor.store.state = juce::ValueTree ("Rackweave");

    EXPECT_THROW (AudioParameter registry (processor.store), std::logic_error);
    EXPECT_EQ (processor.getParameters().size(), 0);
}

TEST (RegistryConstruction, AcceptsAValidTableOfItsOwn)
{
    // One row of each kind. The middle one has a range of its own, -1 to 1 in steps of 0.5, so its
    // legal values are -1, -0.5, 0, 0.5 and 1, the five counted below.
    const rkw::ParameterDefinition rows[] = {
        { "T_1", "A B", K::integer, 0, 3, 1, 2 },
        { "T_1", "C", K::floatFromRange, -1, 1, 0.5f, 0.5f },
        { "CS_HEDD_1", "X", K::floatFromBounds, 0, 9, 0.01f, 4.5f },
    };

    // Declared before the registry, so it is destroyed after it and the store outlives the
    // registry that refers to it.
    EmptyStoreProcessor processor;
    AudioParameter registry (processor.store, std::begin (rows), std::end (rows));

    ASSERT_EQ (registry.instanceParams ("T_1").size(), 2u);
    EXPECT_EQ (registry.instanceParams ("T_1")[0]->paramID, "T_1:_A_B");
    // The short prefix applies to custom tables too: the group is looked up as CS_HEDD_1 but the
    // identifier starts with CS_HEDD.
    EXPECT_EQ (registry.instanceParams ("CS_HEDD_1").at (0)->paramID, "CS_HEDD:_X");
    EXPECT_EQ (legalValueCount (*registry.instanceParams ("T_1")[1]), 5);
    // Index 2 is one past the end of a list of two; at() reports that with an exception where
    // operator[] would be undefined.
    EXPECT_THROW ((void) registry.instanceParams ("T_1").at (2), std::out_of_range);
    // The models without parameters do not come from the rows passed in, so a custom table still
    // gets the same ten.
    EXPECT_EQ (registry.paramlessModels().size(), 10u);
}
