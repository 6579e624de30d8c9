// Hosts store VST3 automation and parameter values under 32-bit ids that the
// JUCE VST3 wrapper derives from each parameter's identifier. Those ids must
// be unique and must not land on the ids the wrapper keeps for itself, or a
// host would address the wrong parameter.

#include "TestProcessors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

// Either setting renumbers every parameter in hosts' saved projects.
#if defined(JUCE_FORCE_USE_LEGACY_PARAM_IDS) && JUCE_FORCE_USE_LEGACY_PARAM_IDS != 0
 #error "JUCE_FORCE_USE_LEGACY_PARAM_IDS must stay at its default, 0"
#endif
#if defined(JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS) && JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS != 1
 #error "JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS must stay at its default, 1"
#endif

namespace
{
// The wrapper's derivation with both settings at their defaults: the 32-bit
// string hash of the identifier (h = 31 * h + code point, over the Unicode
// code points), with the top bit cleared for Studio One.
std::uint32_t vst3ParamId (const juce::String& identifier)
{
    std::uint32_t hash = 0;

    for (auto p = identifier.getCharPointer(); ! p.isEmpty();)
        hash = 31u * hash + static_cast<std::uint32_t> (p.getAndAdvance());

    return hash & 0x7fffffffu;
}

// Ids the wrapper uses for itself: the program parameter, its own bypass
// parameter and the 16 x 130 parameters that emulate MIDI controllers.
constexpr std::uint32_t programId = 0x70727374;        // 'prst'
constexpr std::uint32_t bypassId = 0x62797073;         // 'byps'
constexpr std::uint32_t midiControllerFirst = 0x6d636d00; // 'mdm*'
constexpr std::uint32_t midiControllerCount = 16 * 130;
}

TEST (Vst3ParameterIds, DerivationMatchesTheFrameworksHash)
{
    const struct { const char* identifier; std::uint32_t expected; } pinned[] = {
        { "", 0u },
        { "a", 97u },
        { "ab", 97u * 31u + 98u },
    };

    for (const auto& c : pinned)
        EXPECT_EQ (vst3ParamId (c.identifier), c.expected) << c.identifier;

    rkw::BareProcessor processor;
    for (auto* p : rkw::test::allParameters (processor))
        EXPECT_EQ (vst3ParamId (p->paramID), static_cast<std::uint32_t> (p->paramID.hashCode()) & 0x7fffffffu)
            << p->paramID;
}

TEST (Vst3ParameterIds, AreUniqueAndAvoidTheWrappersOwnIds)
{
    rkw::BareProcessor processor;
    std::map<std::uint32_t, juce::String> seen;

    for (auto* p : rkw::test::allParameters (processor))
    {
        const auto id = vst3ParamId (p->paramID);

        const auto [where, inserted] = seen.emplace (id, p->paramID);
        EXPECT_TRUE (inserted) << p->paramID << " and " << where->second << " share " << id;

        EXPECT_NE (id, programId) << p->paramID;
        EXPECT_NE (id, bypassId) << p->paramID;
        EXPECT_FALSE (id >= midiControllerFirst && id - midiControllerFirst < midiControllerCount) << p->paramID;
    }

    EXPECT_EQ (seen.size(), 1767u);
}
