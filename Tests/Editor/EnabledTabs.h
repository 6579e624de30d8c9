#pragma once

#include "MainEditor.h"

namespace rkw::test
{
// The names of the editor's tabs whose buttons are enabled, in tab order.
inline juce::String enabledTabs (MainEditor& editor)
{
    juce::StringArray names;
    auto& bar = editor.getTabs().getTabbedButtonBar();
    for (int i = 0; i < bar.getNumTabs(); ++i)
        if (bar.getTabButton (i)->isEnabled())
            names.add (bar.getTabNames()[i]);
    return names.joinIntoString (" ");
}
}
