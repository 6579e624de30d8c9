#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rack server's splash text, shown in a framed box over the editor. It
// holds nothing up: the tabs, "Disconnect" and the window stay usable while
// it shows, and its "Close" button puts it away until the server sends
// another text. A lost connection drops it.
class ServerMessageBox : public juce::Component
{
public:
    static constexpr int boxWidth = 400;
    static constexpr int boxHeight = 200;

    ServerMessageBox();

    // The server's current text, on every status tick: a new text shows the
    // box, an empty one hides it; the text the user closed stays closed.
    void follow (const juce::String& text);
    // On "server disconnected": hidden, and the next text shows again.
    void drop();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getMessage() const { return message; }
    juce::TextButton& getCloseButton() { return closeButton; }

private:
    juce::Label titleLabel;
    juce::TextButton closeButton { "Close" };
    // Wrapped to the box's full width, which a label does not do.
    juce::String message;
    juce::Rectangle<int> messageArea;
    juce::String followedText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerMessageBox)
};
