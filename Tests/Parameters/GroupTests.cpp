/*
 * Checks that the processor's parameters come group by group in a fixed order, with fixed counts,
 * kinds, ranges and defaults. A table of instance names and sizes drives the first test, which
 * walks the registry's lists and the host's flat parameter list side by side with one running
 * index. Later tests cut the flat list into stretches, compare second instances with their
 * sources, and look up the controls of two units by full name. The fixture shares one processor
 * that its tests just read; the test that moves values builds its own.
 */
#include "TestProcessors.h"

#include <gtest/gtest.h>

#include <set>

using rkw::AudioParameter;
using rkw::BareProcessor;
using namespace rkw::test;

namespace
{
// Row order matters as much as the contents: the first test expects the parameters of one row to
// start right where those of the row before end. A group added in the middle must be entered at
// its place here, and the totals and index bounds further down shift with it.
struct GroupCount
{
    // The instance name used as lookup key, which can differ from the prefix shown to the host:
    // CS_HEDD_1 holds parameters named "CS_HEDD: Tape" and the like.
    const char* group;
    std::size_t count;
};

// Every group in creation order with the number of its parameters.
const GroupCount groupCounts[] = {
        { "AD_HAM2_1", 18 }, { "ALT_1567A_1", 5 }, { "ALT_RS124_1", 3 }, { "ALT_RS124_2", 3 },
        { "API_5500_1", 22 }, { "AV_VT737SP_1", 26 }, { "BB_HG2_1", 11 }, { "BRIC_M7_1", 23 },
        { "CHAND_LTD2_1", 6 }, { "CHAND_LTD2_2", 6 }, { "CS_HEDD_1", 3 }, { "DA_COMP2_1", 12 },
        { "DA_FET3_1", 15 }, { "DANG_BAX_1", 9 }, { "DBX_165A_1", 7 }, { "EAR_825Q_1", 22 },
        { "EL_DIST_1", 9 }, { "EL_DIST_2", 9 }, { "ELY_ALPHA_1", 45 }, { "ETEC_DK_1", 8 },
        { "FA_TMEQ_1", 49 }, { "FR_315_1", 41 }, { "GR_MAQ2NV_1", 27 }, { "GT_GLORY_1", 11 },
        { "GYRAF_G24_1", 16 }, { "HD_BG2_1", 8 }, { "HD_BG2_2", 8 }, { "IA_LH95_1", 12 },
        { "IC_EE_1", 2 }, { "DUNM_CON_1", 13 }, { "DUNM_TRANS_1", 2 }, { "LTL_SB_1", 13 },
        { "MA_MAPA_1", 48 }, { "MA_MAPA_2", 48 }, { "MA_VAMSTR_1", 16 }, { "MA_VAMU_V9_1", 16 },
        { "MA_VAMU_1", 15 }, { "MAAG_K_1", 21 }, { "MAAG_K_2", 21 }, { "MAS_MEA2_1", 28 },
        { "MAS_MLA2_1", 15 }, { "NEVE_1057_1", 7 }, { "NEVE_1057_2", 7 }, { "NEVE_1058_1", 5 },
        { "NEVE_1058_2", 5 }, { "NEVE_1064_1", 7 }, { "NEVE_1064_2", 7 }, { "NEVE_2057_1", 5 },
        { "NEVE_2057_2", 5 }, { "NEVE_33609N_1", 24 }, { "OVER_3706_1", 8 }, { "PU_EQP1A_1", 8 },
        { "PU_EQP1A_2", 8 }, { "PYE_LIM_1", 9 }, { "RND_MBC_1", 15 }, { "RND_MBP_1", 34 },
        { "RND_MBP_2", 34 }, { "RND_MBP_3", 34 }, { "RND_MBT_1", 25 }, { "SM_C2_1", 6 },
        { "SPL_VIT_1", 15 }, { "SSL_BUSPLUS_1", 55 }, { "SSL_FUSION_1", 20 }, { "SSL_GCOMP_1", 9 },
        { "SSL_4000_1", 46 }, { "STR_1660_1", 12 }, { "TC_CV_1", 16 }, { "TT_CL1B_1", 7 },
        { "UA_1176_1", 12 }, { "UA_1176_2", 12 }, { "UA_LA2A_1", 5 }, { "WA_EQPWA_1", 8 },
        { "TC_M5000_1", 24 }, { "RND_SUM_1", 35 }, { "ELY_XFILT_1", 14 }, { "TEG_CREME_1", 11 },
        { "TEG_MAG2_1", 7 }, { "RND_NEWT_1", 19 }, { "RND_NEWT_2", 19 }, { "HA_ZULU_1", 10 },
        { "RND_5254_1", 20 }, { "PDL1_1", 55 }, { "RND_SUM_2", 35 }, { "RND_MBC_2", 15 },
        { "MA_ELOPP_1", 10 }, { "SSL_FUSION_2", 20 }, { "AS_BCOMP_1", 7 }, { "TEG_CREME_2", 11 },
        { "AS_XL305R_1", 16 }, { "RND_MBT_2", 25 }, { "TELE_M15_1", 3 }, { "RND_542_2", 14 },
        { "WESA_NG_1", 23 }, { "ELY_XMAX_1", 14 }, { "UA_2_1176_1", 13 }, { "UA_LA2A_2", 5 },
        { "BM_LIM2_1", 33 }, { "AS_BCOMP_2", 7 }, { "AS_ECOMP_1", 12 }, { "RND_OPFET_1", 23 },
        { "RND_OPFET_2", 23 }, { "LOOP_SA_1", 12 }, { "API_2500P_1", 16 }, { "CHAND_CB_1", 36 },
        { "WA_T805_1", 8 }, { "BIN_603M_1", 10 },
};

// Builds the full parameter set once for the suite instead of once per test. The price is that a
// test using the shared processor must leave its values alone, or the outcome of the others would
// depend on the order they run in.
class Groups : public ::testing::Test
{
protected:
    // GoogleTest calls this once before the first test of the suite and the matching teardown once
    // after the last, so the pointer is valid inside each test body and null outside the suite's
    // run.
    static void SetUpTestSuite() { processor = new BareProcessor(); }
    static void TearDownTestSuite() { delete processor; processor = nullptr; }

    static BareProcessor* processor;
};

BareProcessor* Groups::processor = nullptr;

// Drops the group prefix so that controls of different instances can be compared: "MA_MAPA_2: Hi
// Gain R" and "MA_MAPA_1: Hi Gain R" both give "Hi Gain R". The cut is at the first ": ", and a
// name without that separator gives an empty string. The large length passed to getName keeps it
// from shortening the name.
juce::String controlName (const juce::RangedAudioParameter& p)
{
    return p.getName (1000).fromFirstOccurrenceOf (": ", false, false);
}
}

TEST_F (Groups, EachGroupHasItsCountAndTheGroupsFollowEachOtherInCreationOrder)
{
    const auto& registry = processor->registry;
    const auto params = allParameters (*processor);
    std::set<juce::String> seen;
    // Runs on across the groups and is never reset, so a missing or extra parameter in one group
    // shifts the expected position of everything after it.
    int index = 0;

    for (const auto& g : groupCounts)
    {
        const auto& list = registry.instanceParams (g.group);
        EXPECT_EQ (list.size(), g.count) << g.group;
        // The insertion fails if a name occurs twice in the table, which would otherwise count the
        // same list twice.
        EXPECT_TRUE (seen.insert (g.group).second) << g.group;

        // A group's parameters are created together, in control order, and
        // the processor numbers them in that order.
        for (std::size_t i = 0; i < list.size(); ++i, ++index)
        {
            // Stops the test before the next line would read past the end of the flat list.
            ASSERT_LT (index, static_cast<int> (params.size()));
            EXPECT_EQ (list[i], params[static_cast<std::size_t> (index)]) << g.group << " control " << i;
            // The host's own number is checked as well as the position in the list, because saved
            // automation can refer to parameters by index.
            EXPECT_EQ (list[i]->getParameterIndex(), index) << g.group << " control " << i;
            EXPECT_TRUE (list[i]->getName (1000).startsWith (AudioParameter::prefixFor (g.group) + ": "));
        }
    }

    EXPECT_EQ (index, 1767);
    EXPECT_EQ (seen.size(), 106u);
    // The loop above visits just the groups in the table; equal sizes show that the registry holds
    // no further group.
    EXPECT_EQ (registry.instances().size(), seen.size());

    std::set<juce::String> modelCodes;
    for (const auto& g : groupCounts)
        modelCodes.insert (juce::String (g.group).upToLastOccurrenceOf ("_", false, false));
    // Cutting at the last underscore removes the instance number and keeps inner ones: UA_2_1176_1
    // gives UA_2_1176, while UA_1176_1 and UA_1176_2 both give UA_1176. The 106 groups minus 83
    // codes leave 23 repeat instances: the 22 copies paired in a later test and RND_MBP_2, which
    // has a test of its own.
    EXPECT_EQ (modelCodes.size(), 83u);
}

TEST_F (Groups, EachStretchOfGroupsHasItsIntegerAndFloatCounts)
{
    // Both indices are inclusive, so ints plus floats must equal lastIndex - firstIndex + 1. The
    // first stretch runs from 0 to 125, which is 126 parameters, 90 integers and 36 floats.
    struct Stretch
    {
        const char* firstName;
        const char* lastName;
        int firstIndex, lastIndex, ints, floats;
    };
    // The stretches leave no gap and do not overlap: each starts one past the end of the one
    // before, from 0 to 1766. Splitting the totals this way narrows down where a changed kind or a
    // shifted parameter sits.
    const Stretch stretches[] = {
        { "AD_HAM2_1: In/Out L", "CS_HEDD: Tape", 0, 125, 90, 36 },
        { "DA_COMP2_1: Comp Left", "FR_315_1: Med Right", 126, 351, 151, 75 },
        { "GR_MAQ2NV_1: Bypass L", "MA_VAMU_1: Bypass Right", 352, 606, 174, 81 },
        { "MAAG_K_1: Input Atten", "RND_MBC_1: releaseRight", 607, 811, 134, 71 },
        { "RND_MBP_1: Gain Left", "SSL_GCOMP_1: Fade Rate", 812, 1043, 122, 110 },
        { "SSL_4000_1: OutputLevel L", "RND_NEWT_2: Texture", 1044, 1290, 104, 143 },
        { "HA_ZULU_1: Deck Left", "RND_542_2: Tape Effect R", 1291, 1531, 99, 142 },
        { "WESA_NG_1: Threshold L", "BIN_603M_1: EQ", 1532, 1766, 142, 93 },
    };

    const auto params = allParameters (*processor);
    // Must hold before the loop, which indexes the list directly up to 1766.
    ASSERT_EQ (params.size(), 1767u);

    for (const auto& s : stretches)
    {
        EXPECT_EQ (params[static_cast<std::size_t> (s.firstIndex)]->getName (100), s.firstName);
        EXPECT_EQ (params[static_cast<std::size_t> (s.lastIndex)]->getName (100), s.lastName);

        int ints = 0, floats = 0;
        for (int i = s.firstIndex; i <= s.lastIndex; ++i)
            (isInt (*params[static_cast<std::size_t> (i)]) ? ints : floats)++;

        EXPECT_EQ (ints, s.ints) << s.firstName;
        EXPECT_EQ (floats, s.floats) << s.firstName;
    }

    // Over the whole set: the integers, the floats from whole-number bounds and
    // the floats with a range of their own, which all belong to one limiter.
    int ints = 0, fromBounds = 0, fromRange = 0;
    for (auto* p : params)
    {
        const auto& range = p->getNormalisableRange();

        if (isInt (*p))
        {
            ++ints;
            continue;
        }

        // The step tells the two kinds of float apart. Floats made from bounds carry exactly
        // 0.01f, so comparing without a tolerance is fine; the limiter's seven own ranges use
        // steps of 0.1 or 1.
        if (range.interval == 0.01f)
        {
            ++fromBounds;
            EXPECT_EQ (range.start, std::floor (range.start)) << p->getName (100);
            EXPECT_EQ (range.end, std::floor (range.end)) << p->getName (100);
        }
        else
        {
            ++fromRange;
            EXPECT_TRUE (p->getName (100).startsWith ("BM_LIM2_1: ")) << p->getName (100);
        }
    }

    // These agree with the stretches: their integer counts add up to 1016 and their float counts
    // to 751, which is 744 plus 7.
    EXPECT_EQ (ints, 1016);
    EXPECT_EQ (fromBounds, 744);
    EXPECT_EQ (fromRange, 7);
}

TEST_F (Groups, LaterInstancesRepeatTheirSourceRowsAsParametersOfTheirOwn)
{
    // Each pair is copy first, source second. No name is both a copy and a source, so moving one
    // copy cannot disturb the source of a later pair.
    const std::pair<const char*, const char*> copies[] = {
        { "ALT_RS124_2", "ALT_RS124_1" }, { "CHAND_LTD2_2", "CHAND_LTD2_1" }, { "EL_DIST_2", "EL_DIST_1" },
        { "HD_BG2_2", "HD_BG2_1" }, { "MA_MAPA_2", "MA_MAPA_1" }, { "MAAG_K_2", "MAAG_K_1" },
        { "NEVE_1057_2", "NEVE_1057_1" }, { "NEVE_1058_2", "NEVE_1058_1" }, { "NEVE_1064_2", "NEVE_1064_1" },
        { "NEVE_2057_2", "NEVE_2057_1" }, { "PU_EQP1A_2", "PU_EQP1A_1" }, { "RND_MBP_3", "RND_MBP_2" },
        { "UA_1176_2", "UA_1176_1" }, { "RND_NEWT_2", "RND_NEWT_1" }, { "RND_SUM_2", "RND_SUM_1" },
        { "RND_MBC_2", "RND_MBC_1" }, { "SSL_FUSION_2", "SSL_FUSION_1" }, { "TEG_CREME_2", "TEG_CREME_1" },
        { "RND_MBT_2", "RND_MBT_1" }, { "UA_LA2A_2", "UA_LA2A_1" }, { "AS_BCOMP_2", "AS_BCOMP_1" },
        { "RND_OPFET_2", "RND_OPFET_1" },
    };

    // A fresh processor of its own, since this test moves values.
    BareProcessor fresh;
    const auto& registry = fresh.registry;

    for (const auto& [copyName, sourceName] : copies)
    {
        const auto& copy = registry.instanceParams (copyName);
        const auto& source = registry.instanceParams (sourceName);
        // An unknown name yields an empty list, and two empty lists would pass the size check and
        // skip the loop without testing anything.
        ASSERT_FALSE (source.empty()) << sourceName;
        ASSERT_EQ (copy.size(), source.size()) << copyName;

        for (std::size_t i = 0; i < copy.size(); ++i)
        {
            const auto& a = *copy[i];
            const auto& b = *source[i];
            const auto where = juce::String (copyName) + " control " + juce::String (static_cast<int> (i));

            EXPECT_NE (&a, &b) << where;
            EXPECT_NE (a.paramID, b.paramID) << where;
            // Rebuilds the identifier from the instance name, which works because none of these
            // copies has a shortened prefix. For EL_DIST_2 and "Ratio" it gives
            // "EL_DIST_2:_Ratio".
            EXPECT_EQ (a.paramID, juce::String (copyName) + ":_" + controlName (a).replaceCharacter (' ', '_')) << where;
            EXPECT_EQ (controlName (a), controlName (b)) << where;
            EXPECT_EQ (isInt (a), isInt (b)) << where;
            EXPECT_EQ (a.getNormalisableRange().start, b.getNormalisableRange().start) << where;
            EXPECT_EQ (a.getNormalisableRange().end, b.getNormalisableRange().end) << where;
            EXPECT_EQ (a.getNormalisableRange().interval, b.getNormalisableRange().interval) << where;
            EXPECT_EQ (a.getDefaultValue(), b.getDefaultValue()) << where;
        }

        // Moving every parameter of the copy leaves the source where it was.
        for (auto* p : copy)
            p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.0f : 1.0f);

        // The loop above sent each copy to the end of the range farther from its default: a
        // default of 0.52 goes to 0, one of exactly 0.5 goes to 1. Each value therefore moves by
        // at least half the range, and both ends are legal values, so snapping cannot bring it
        // back to the default.
        for (auto* p : source)
            EXPECT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (100);

        for (auto* p : copy)
            EXPECT_NE (p->getValue(), p->getDefaultValue()) << p->getName (100);
    }
}

// RND_MBP_2 cannot stand in the table of copies because its Link starts at 0 where the first
// instance starts at 1. RND_MBP_3 repeats the second instance, not the first.
TEST_F (Groups, TheMiddleMultibandInstanceDiffersFromTheFirstOnlyInLink)
{
    const auto& first = processor->registry.instanceParams ("RND_MBP_1");
    const auto& second = processor->registry.instanceParams ("RND_MBP_2");
    ASSERT_EQ (first.size(), 34u);
    ASSERT_EQ (second.size(), 34u);

    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (controlName (*first[i]), controlName (*second[i])) << i;
        EXPECT_EQ (first[i]->getNormalisableRange().end, second[i]->getNormalisableRange().end) << i;

        if (controlName (*first[i]) == "Link")
        {
            // Pins the place of the one differing control, so that a reordered table is noticed
            // too.
            EXPECT_EQ (i, 12u);
            EXPECT_EQ (plainDefault (*first[i]), 1.0f);
            EXPECT_EQ (plainDefault (*second[i]), 0.0f);
        }
        else
        {
            EXPECT_EQ (first[i]->getDefaultValue(), second[i]->getDefaultValue()) << i;
        }
    }
}

TEST_F (Groups, ReverbUnitsFindEveryParameterByItsFullName)
{
    // Bounds and default are in the control's own units, not normalised. The rows are in control
    // order, since the check also uses the row number as position in the group's list.
    struct Row { const char* control; float minimum, maximum, defaultValue; };

    // The reverb panels address these by name; the ranges are the parameters'
    // own, which hosts' saved automation relies on.
    const Row bricM7[] = {
        { "Input Gain", 0, 10, 2 }, { "Modulation", 0, 11, 0 }, { "Diffusion", 0, 10, 3 },
        { "Density", 0, 10, 3 }, { "VLF", 0, 20, 10 }, { "Size", 0, 30, 15 }, { "Rolloff", 0, 70, 29 },
        { "Early Rolloff", 0, 70, 40 }, { "Early Select", 0, 31, 12 }, { "Erly Rvb Mix", 0, 40, 30 },
        { "Delay Level", 0, 15, 0 }, { "Delay Mod", 0, 11, 0 }, { "HF RT Mult", 0, 16, 13 },
        { "HF RT Xover", 0, 36, 20 }, { "LF RT Mult", 0, 56, 14 }, { "LF RT Xover", 0, 26, 13 },
        { "Wet Mix    ", 0, 67, 67 }, { "Dry Mix    ", 0, 67, 0 }, { "Reverb Time", 0, 136, 12 },
        { "Pre Delay", 0, 85, 5 }, { "Delay Time", 0, 112, 0 }, { "Audio Format", 0, 2, 0 },
        { "Factory Preset", 0, 235, 0 },
    };
    // Several ranges here do not start at zero, so plain and normalised values differ by more than
    // a factor: Decay has 42 on 3 to 600, which is 39/597 normalised.
    const Row tcM5000[] = {
        { "Mix", 0, 100, 25 }, { "In Level", 0, 100, 100 }, { "Out Level", 0, 100, 100 },
        { "Decay", 3, 600, 42 }, { "X Low", 1, 250, 70 }, { "X High", 1, 250, 18 }, { "Diffuse", 1, 25, 11 },
        { "Shape", 0, 5, 1 }, { "X Size", 0, 20, 15 }, { "Pre Delay", 0, 2000, 44 }, { "Rev Feed", 0, 1000, 0 },
        { "Hi Cut", 14, 30, 14 }, { "Att", 20, 100, 40 }, { "Lo XOver", 0, 30, 8 }, { "Hi XOver", 0, 30, 26 },
        { "Init Level", 0, 100, 100 }, { "Rev Level", 0, 100, 100 }, { "R Width", 0, 100, 100 },
        { "I-XFeed", 0, 1, 0 }, { "Rev Diff", 0, 100, 0 }, { "Buildup", 0, 100, 0 }, { "I Attack", 0, 100, 66 },
        { "I Decay", 0, 100, 23 }, { "Factory Preset", 1, 319, 1 },
    };

    // The ASSERT macros return from this lambda alone, so a failure in one unit still lets the
    // other be checked. They also need a function returning void, which is why the lambda returns
    // nothing.
    const auto check = [this] (const char* group, const Row* rows, std::size_t count)
    {
        const auto& list = processor->registry.instanceParams (group);
        ASSERT_EQ (list.size(), count) << group;

        for (std::size_t i = 0; i < count; ++i)
        {
            const auto name = juce::String (group) + ": " + rows[i].control;
            auto* p = parameterNamed (*processor, name);
            ASSERT_NE (p, nullptr) << name;
            // Finding the parameter by name and by position must lead to the same object, which
            // ties the names to the control order.
            EXPECT_EQ (p, list[i]) << name;
            EXPECT_TRUE (isInt (*p)) << name;
            EXPECT_EQ (p->getNormalisableRange().start, rows[i].minimum) << name;
            EXPECT_EQ (p->getNormalisableRange().end, rows[i].maximum) << name;
            EXPECT_EQ (plainDefault (*p), rows[i].defaultValue) << name;
        }
    };

    check ("BRIC_M7_1", bricM7, std::size (bricM7));
    check ("TC_M5000_1", tcM5000, std::size (tcM5000));
}
