#pragma once

#include "MyLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The limiter panel's look: the framework's default V4 look with transparent
// button and combo-box backgrounds, dark grey menus, and the editor's tabs.
class BMLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BMLookAndFeel();
    ~BMLookAndFeel() override;

    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;

private:
    MyLookAndFeel tabs;
};
