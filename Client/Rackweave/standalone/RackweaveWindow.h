#pragma once

#include "RackweavePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The standalone program's only window: the processor's editor, and an
// "Output Device..." button in the title bar. It owns the plug-in holder, so
// creating the window starts the audio and deleting it stops it, and it keeps
// its screen position in the program's settings.
class RackweaveWindow : public juce::DocumentWindow,
                        private juce::Button::Listener
{
public:
    using PluginInOuts = RackweavePluginHolder::PluginInOuts;

    RackweaveWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                     const juce::String& preferredDefaultDeviceName,
                     const juce::Array<PluginInOuts>& channelConfiguration);
    ~RackweaveWindow() override;

    void closeButtonPressed() override;
    void resized() override;

    virtual RackweavePluginHolder* getPluginHolder() { return pluginHolder.get(); }
    juce::TextButton& getOutputDeviceButton() { return outputDeviceButton; }

    // Where a window of size w x h goes for a stored position (x, y), -100
    // meaning none: kept inside the user area of the display that holds most of
    // it, or centred on the primary display.
    static juce::Point<int> placementFor (int storedX, int storedY, int w, int h);

    // The window's size around an editor that cannot be resized (at the
    // origin); empty for a resizable editor or none.
    juce::Rectangle<int> getSizeToHoldEditor();

private:
    class MainContentComponent;
    class DecoratorConstrainer;

    void buttonClicked (juce::Button*) override;

    juce::TextButton outputDeviceButton { "Output Device..." };
    std::unique_ptr<RackweavePluginHolder> pluginHolder;
    std::unique_ptr<DecoratorConstrainer> decoratorConstrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackweaveWindow)
};
