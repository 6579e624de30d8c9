#include "ParamEntry.h"

#include "NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// The whole text must be the number; blanks around it are allowed.
bool parseInteger (const juce::String& text, long long& result)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    result = std::strtoll (trimmed.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == 0;
}

// Read in the "C" locale: std::strtod would follow a host's decimal comma.
bool parseReal (const juce::String& text, double& result)
{
    const auto number = rkw::NumberText::parse (text);
    if (! number)
        return false;
    result = *number;
    return true;
}
}

ParamEntry ParamEntry::read (const juce::XmlElement& element, int numControls)
{
    ParamEntry entry;

    long long id = 0;
    // Without an id the entry names no control: applying it to control 0
    // would change a value the document never mentioned.
    if (! element.hasAttribute ("id"))
    {
        entry.problem = "id missing";
        return entry;
    }
    if (! parseInteger (element.getStringAttribute ("id"), id))
    {
        entry.problem = "id not a number: " + element.getStringAttribute ("id").substring (0, 40);
        return entry;
    }
    if (id < 0 || id >= numControls)
    {
        entry.problem = "id out of range: " + juce::String (id);
        return entry;
    }
    entry.index = (int) id;

    double value = 0.0;
    if (element.hasAttribute ("value") && ! parseReal (element.getStringAttribute ("value"), value))
    {
        entry.problem = "value not a number, id: " + juce::String (id);
        return entry;
    }
    // Checked before the narrowing: beyond the float range it would be infinite.
    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
    {
        entry.problem = "value not finite, id: " + juce::String (id);
        return entry;
    }
    entry.value = juce::jlimit (0.0f, 1.0f, (float) value);
    return entry;
}
