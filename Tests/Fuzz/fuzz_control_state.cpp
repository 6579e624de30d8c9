// libFuzzer harness for a unit's saved controls (a preset or a restored
// chain) as the control manager loads them. Byte 0 picks the unit; the rest
// is the XML text of the element whose "PARAM" children are loaded. Every
// parameter stays a finite value in 0..1, and loading what the manager then
// saves changes nothing.
#include "BoundedXml.h"
#include "ControlMgr.h"
#include "FuzzEnvironment.h"
#include "MainProcessor.h"
#include "Utf8Text.h"

#include <cmath>

using rkw::fuzz::FuzzEnvironment;

namespace
{
// Units with parameters: stepped, continuous and switched controls.
const char* const units[] = { "API_5500_1", "BRIC_M7_1", "API_2500P_1", "AS_BCOMP_1", "CHAND_LTD2_2" };

struct Rig
{
    Rig() : processor (options())
    {
        for (const char* name : units)
        {
            ClientAudio::equip_info info;
            info.set_equip_id (int (managers.size()) + 1);
            info.set_short_name (name);
            info.set_model (juce::String (name).upToLastOccurrenceOf ("_", false, false).toStdString());
            managers.push_back (std::make_unique<ControlMgr> (processor.getSession(), std::make_shared<rkw::Equip> (info, false)));
        }
    }

    static rkw::SessionOptions options()
    {
        rkw::SessionOptions o;
        o.rackReleaseWaitMs = 0;
        return o;
    }

    MainProcessor processor;
    std::vector<std::unique_ptr<ControlMgr>> managers;
};

std::vector<float> valuesOf (const ControlMgr& mgr)
{
    std::vector<float> values;
    for (auto* p : mgr.getParams())
        values.push_back (p != nullptr ? p->getValue() : -1.0f);
    return values;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Rig rig;
    if (size == 0)
        return 0;
    auto& mgr = *rig.managers[data[0] % rig.managers.size()];
    FuzzEnvironment::require (! mgr.getParams().empty(), "the unit has parameters");

    // Read the way the files and states that hold such elements are read.
    const auto text = rkw::Utf8Text::fromBytes (data + 1, size - 1);
    const auto element = rkw::BoundedXml::parse (text);
    mgr.loadState (element.get());
    for (const float v : valuesOf (mgr))
        FuzzEnvironment::require (std::isfinite (v) && v >= 0.0f && v <= 1.0f, "a loaded parameter is a finite value in 0..1");

    juce::XmlElement saved ("Preset");
    mgr.saveState (saved);
    const auto before = valuesOf (mgr);
    mgr.loadState (&saved);
    FuzzEnvironment::require (valuesOf (mgr) == before, "loading saved controls changes nothing");
    mgr.loadState (nullptr);
    FuzzEnvironment::require (valuesOf (mgr) == before, "re-sending the controls changes nothing");
    FuzzEnvironment::require (! mgr.hasPendingChanges(), "a load leaves no batch pending");

    // The next input starts from the defaults.
    juce::XmlElement defaults ("Preset");
    const auto& params = mgr.getParams();
    for (std::size_t i = 0; i < params.size(); ++i)
    {
        if (params[i] == nullptr)
            continue;
        auto* entry = defaults.createNewChildElement ("PARAM");
        entry->setAttribute ("id", int (i));
        entry->setAttribute ("value", double (params[i]->getDefaultValue()));
    }
    mgr.loadState (&defaults);
    FuzzEnvironment::dispatchMessages();
    return 0;
}
