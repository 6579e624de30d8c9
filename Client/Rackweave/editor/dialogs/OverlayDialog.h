#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// A question or alert drawn over the whole top-level component that holds the
// component asking: a translucent veil, a framed box with a title, a message
// and a row of buttons. It is modal inside that window and answers once,
// asynchronously, with the index of the chosen button.
class OverlayDialog : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ComponentListener
{
public:
    using Callback = std::function<void (int)>;

    OverlayDialog (const juce::String& title, const juce::String& message, const juce::StringArray& buttonLabels,
                   Callback callback, juce::Component* parent, int width, int height);
    ~OverlayDialog() override;

    // Ends the dialog from outside: the callback, when still due, receives
    // the last button's index at once; the dialog goes on the next message.
    void dismiss();

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void componentBeingDeleted (juce::Component&) override;

    juce::Rectangle<int> getBoxBounds() const;
    juce::Component* getTopLevel() const { return topLevel.getComponent(); }
    const std::vector<std::unique_ptr<juce::TextButton>>& getButtons() const { return buttons; }
    const juce::Label& getTitleLabel() const { return titleLabel; }
    const juce::Label& getMessageLabel() const { return messageLabel; }

private:
    friend void showOverlayDialog (juce::Component*, const juce::String&, const juce::String&, const juce::StringArray&,
                                   Callback, int, int);

    int lastIndex() const { return buttons.empty() ? 0 : int (buttons.size()) - 1; }
    void postDeletion();

    juce::Label titleLabel, messageLabel;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    Callback callback;
    juce::Component::SafePointer<juce::Component> parent;
    juce::Component::SafePointer<juce::Component> topLevel;
    int boxWidth = 400, boxHeight = 160;
    juce::Image background;
    bool done = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayDialog)
};

// Every dialog that exists, in creation order (message thread only).
std::vector<OverlayDialog*>& openOverlayDialogs();

// Names the component whose window a detached component's dialogs cover: a
// tab's content is out of the window while another tab is shown, and a
// question it asks then must still appear over the window that holds it.
// A null host forgets the entry.
void setOverlayHost (juce::Component& content, juce::Component* host);

// The general form: the callback receives the result index; nothing happens
// (and nothing is called) without a parent.
void showOverlayDialog (juce::Component* parent, const juce::String& title, const juce::String& message,
                        const juce::StringArray& buttonLabels, OverlayDialog::Callback callback, int width, int height);

// One "OK" button in a 400 x 160 box; the callback receives 0.
void showAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                std::function<void (int)> callback);

// Two buttons; the callback receives true for the first one.
void showChoice (juce::Component* parent, const juce::String& title, const juce::String& message,
                 const juce::String& firstLabel, const juce::String& secondLabel, std::function<void (bool)> callback,
                 int width = 400, int height = 160);
