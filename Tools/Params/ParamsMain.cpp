// Lists every parameter of a freshly built processor, one line each, in the
// processor's order, so a reviewer can compare the parameters with their
// definitions.

#include "BareProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace
{
// Printed to standard output when asked for, and to standard error after an unknown argument.
const char* helpText =
    "usage: rackweave-params [--help]\n"
    "\n"
    "Builds the plug-in's parameters in a bare processor and prints one line\n"
    "per parameter, in the processor's order, fields separated by one tab:\n"
    "\n"
    "  index       the processor's parameter index, from 0\n"
    "  identifier  the parameter's identifier (its name, blanks as underscores)\n"
    "  name        the parameter's name in double quotes, blanks kept\n"
    "  kind        int or float\n"
    "  minimum     the start of the range, in the control's own units\n"
    "  maximum     the end of the range\n"
    "  step        the range's interval (1 for int)\n"
    "  default     the value a fresh parameter holds\n"
    "\n"
    "Numbers are printed with up to six significant digits, so 0.01 and 0.52\n"
    "read as written. The exit status is 0 on success.\n";

// Six digits hide the error of a float widened to double: 0.52f is about 0.51999998 and prints as
// 0.52. Large values switch to exponents, so 1234567 prints as 1.23457e+06.
std::string number (double v)
{
    std::ostringstream out;
    out << std::setprecision (6) << v;
    return out.str();
}
}

int main (int argc, char** argv)
{
    // Every path through the body returns, so the first argument alone decides: "--help x" prints
    // the help, "x --help" ends with 2. No processor is built for either.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            std::fputs (helpText, stdout);
            return 0;
        }

        std::fprintf (stderr, "rackweave-params: unknown argument '%s'\n\n%s", argv[i], helpText);
        return 2;
    }

    // Declared outside the try block so that JUCE outlives the processor.
    juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        rkw::BareProcessor processor;
        const auto& params = processor.getParameters();

        for (int index = 0; index < params.size(); ++index)
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[index]);

            // A parameter without a range is left out but keeps its index, so the printed indices
            // can have gaps.
            if (p == nullptr)
                continue;

            const auto& range = p->getNormalisableRange();
            const bool isInt = dynamic_cast<juce::AudioParameterInt*> (p) != nullptr;
            const auto interval = isInt ? 1.0f : range.interval;

            // The default is stored normalised and has to be mapped to the control's units: 0.5 on
            // a linear range from 0 to 10 prints as 5.
            std::cout << index << '\t' << p->paramID << '\t' << '"' << p->getName (1024) << '"' << '\t'
                      << (isInt ? "int" : "float") << '\t' << number (range.start) << '\t'
                      << number (range.end) << '\t' << number (interval) << '\t'
                      << number (range.convertFrom0to1 (p->getDefaultValue())) << '\n';
        }
    }
    catch (const std::exception& e)
    {
        // Lines already printed stay on standard output; the message goes to standard error.
        std::fprintf (stderr, "rackweave-params: %s\n", e.what());
        return 1;
    }

    // Reports failure if a write to standard output has failed by now.
    return std::cout.good() ? 0 : 1;
}
