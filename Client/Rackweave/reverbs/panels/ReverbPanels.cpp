/*
 * A static table pairs each panel name with its make function, and install passes the whole table
 * to the factory.
 */
#include "ReverbPanels.h"

#include "BRIC_M7.h"
#include "PanelFactory.h"
#include "TC_M5000.h"

namespace
{
// One row per panel class, sorted.
const PanelFactory::Row reverbRows[] = {
    { "BRIC_M7", &PanelFactory::make<BRIC_M7> },
    { "TC_M5000", &PanelFactory::make<TC_M5000> },
};
}

void ReverbPanels::install()
{
    PanelFactory::install (std::begin (reverbRows), std::end (reverbRows));
}
