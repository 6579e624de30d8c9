/*
 * Covers a window with a modal question and reports one button index. showAlert() and showChoice()
 * both go through showOverlayDialog(), which finds the outermost component, puts a new dialog on
 * it and makes it modal. A click, dismiss() or the loss of that component ends it; the "done" flag
 * lets just the first of these answer. The dialog then deletes itself in a later message, so
 * callers keep no ownership. A separate table of hosts lets detached components find their window.
 */
#include "OverlayDialog.h"

#include <algorithm>
#include <map>

namespace
{
const juce::Colour amber (0xfffdc714);

std::map<juce::Component*, juce::Component::SafePointer<juce::Component>>& overlayHosts()
{
    // Keys are bare addresses, used for lookup only, so an entry should be erased before its
    // component dies and the address is reused. A deleted host reads as null.
    static std::map<juce::Component*, juce::Component::SafePointer<juce::Component>> hosts;
    return hosts;
}

// The parent, or for a detached component its host: the chain a dialog's
// window and keys follow.
juce::Component* overlayParentOf (juce::Component* c)
{
    if (auto* p = c->getParentComponent())
        return p;
    auto& hosts = overlayHosts();
    auto it = hosts.find (c);
    // A component named as its own host ends the chain here instead of looping.
    if (it == hosts.end() || it->second.getComponent() == c)
        return nullptr;
    return it->second.getComponent();
}

// The end of that chain, so that the dialog lands in the window the user sees.
juce::Component* topLevelOf (juce::Component* c)
{
    // The limit ends the walk if hosts form a circle. Normally, detached content leads to its
    // host, then through the host's parents to the outermost one.
    for (int steps = 0; steps < 10000; ++steps)
    {
        auto* next = overlayParentOf (c);
        if (next == nullptr)
            break;
        c = next;
    }
    return c;
}
}

void setOverlayHost (juce::Component& content, juce::Component* host)
{
    if (host == nullptr)
        overlayHosts().erase (&content);
    else
        overlayHosts()[&content] = host;
}

std::vector<OverlayDialog*>& openOverlayDialogs()
{
    static std::vector<OverlayDialog*> dialogs;
    return dialogs;
}

OverlayDialog::OverlayDialog (const juce::String& title, const juce::String& message,
                              const juce::StringArray& buttonLabels, Callback cb, juce::Component* parentComponent,
                              int width, int height)
    : callback (std::move (cb)), parent (parentComponent), boxWidth (width), boxHeight (height)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f));
    titleLabel.setColour (juce::Label::textColourId, amber);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setFont (juce::Font (14.0f));
    messageLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
    messageLabel.setJustificationType (juce::Justification::topLeft);
    // Long messages wrap at full width instead of being squeezed.
    messageLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (messageLabel);

    // The veil itself takes clicks, so they do not reach the components beneath it.
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    for (auto& label : buttonLabels)
    {
        auto button = std::make_unique<juce::TextButton> (label);
        // Buttons never take the focus, so Return and Escape arrive at keyPressed() of the dialog.
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        button->addListener (this);
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
    openOverlayDialogs().push_back (this);
}

OverlayDialog::~OverlayDialog()
{
    auto& all = openOverlayDialogs();
    if (auto it = std::find (all.begin(), all.end(), this); it != all.end())
        all.erase (it);
    if (auto* top = topLevel.getComponent())
        top->removeComponentListener (this);
    for (auto& b : buttons)
        b->removeListener (this);
}

juce::Rectangle<int> OverlayDialog::getBoxBounds() const
{
    // In an 800 x 600 window a 400 x 160 box lands at (200, 220).
    return { getWidth() / 2 - boxWidth / 2, getHeight() / 2 - boxHeight / 2, boxWidth, boxHeight };
}

void OverlayDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x8c000000));
    const auto box = getBoxBounds();
    juce::DropShadow (juce::Colours::black, 16, { 0, 10 }).drawForRectangle (g, box);
    if (background.isValid())
        g.drawImage (background, box.toFloat(), juce::RectanglePlacement::stretchToFit);
    else
    {
        g.setColour (juce::Colour (0xff555555));
        g.fillRect (box);
    }
    g.setColour (amber.withAlpha ((juce::uint8) 0x99));
    g.drawRect (box.toFloat(), 1.0f);
}

void OverlayDialog::resized()
{
    const auto box = getBoxBounds();
    auto inner = juce::Rectangle<int> (box.getX() + 18, box.getY() + 18, std::max (0, box.getWidth() - 36),
                                       std::max (0, box.getHeight() - 36));
    titleLabel.setBounds (inner.removeFromTop (28));
    inner.removeFromTop (4);
    auto row = inner.removeFromBottom (30);
    inner.removeFromBottom (10);
    messageLabel.setBounds (inner);

    const int n = int (buttons.size());
    // Buttons are 90 wide with gaps of 10, aligned right. With the row ending at 582, two buttons
    // start at 392 and 492, and the last ends at 582.
    int x = row.getRight() - (100 * (n - 1) + 90);
    for (auto& b : buttons)
    {
        b->setBounds (x, row.getY(), 90, 30);
        x += 100;
    }
}

bool OverlayDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // With Shift, Ctrl or Alt held, Return and Escape are not answers and go on to the parent
    // chain.
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    if (plain && ! buttons.empty())
    {
        if (key.getKeyCode() == juce::KeyPress::returnKey)
        {
            buttons.front()->triggerClick();
            return true;
        }
        if (key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            // The last button counts as the refusal, matching lastIndex(); with a single button
            // both keys choose it.
            buttons.back()->triggerClick();
            return true;
        }
    }
    // Keys the window itself handles (the space bar of the standalone
    // program) keep working while a dialog is open.
    for (auto* c = parent.getComponent(); c != nullptr; c = overlayParentOf (c))
        if (c != this && c->keyPressed (key))
            return true;
    return false;
}

void OverlayDialog::buttonClicked (juce::Button* button)
{
    auto it = std::find_if (buttons.begin(), buttons.end(), [button] (auto& b) { return b.get() == button; });
    if (it == buttons.end() || done)
        return;
    // Set at once, since the answer is delivered later and a second click or a dismiss() could
    // come in between.
    done = true;
    const int index = int (it - buttons.begin());
    auto cb = std::move (callback);
    callback = nullptr;
    // The callback travels in the message, so it is called even if the dialog is gone by then. It
    // may also destroy the dialog, hence the safe pointer is read only after it.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OverlayDialog> (this), index, cb] {
        if (cb)
            cb (index);
        if (auto* d = safe.getComponent())
        {
            d->exitModalState (index);
            delete d;
        }
    });
}

void OverlayDialog::componentBeingDeleted (juce::Component&)
{
    if (done)
        return;
    done = true;
    if (callback)
    {
        // Moved out before the call, so the callback cannot run twice. It is answered at once
        // here, with the last button's index: 1 for a choice, which showChoice() reports as false.
        auto cb = std::move (callback);
        callback = nullptr;
        cb (lastIndex());
    }
    // Deletion waits for a later message because this runs inside the dying component's listener
    // call.
    postDeletion();
}

void OverlayDialog::dismiss()
{
    if (done)
        return;
    done = true;
    if (callback)
    {
        auto cb = std::move (callback);
        callback = nullptr;
        cb (lastIndex());
    }
    // Asks about any place in the modal stack, so a dialog beneath another modal one is ended too.
    if (isCurrentlyModal (false))
        exitModalState (0);
    postDeletion();
}

void OverlayDialog::postDeletion()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OverlayDialog> (this)] {
        // Deleting null does nothing, so a dialog destroyed in the meantime is no problem.
        delete safe.getComponent();
    });
}

void showOverlayDialog (juce::Component* parent, const juce::String& title, const juce::String& message,
                        const juce::StringArray& buttonLabels, OverlayDialog::Callback callback, int width, int height)
{
    if (parent == nullptr)
        return;
    auto* top = topLevelOf (parent);
    auto* dialog = new OverlayDialog (title, message, buttonLabels, std::move (callback), parent, width, height);
    top->addAndMakeVisible (dialog);
    dialog->setBounds (0, 0, top->getWidth(), top->getHeight());
    dialog->toFront (true);
    dialog->topLevel = top;
    top->addComponentListener (dialog);
    // No focus yet, no modal callback, and no automatic deletion, because the dialog deletes
    // itself.
    dialog->enterModalState (false, nullptr, false);
    // The focus is taken one message later, and only if the dialog still exists and is on screen.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OverlayDialog> (dialog)] {
        if (auto* d = safe.getComponent())
            if (d->isShowing() || d->isOnDesktop())
                d->grabKeyboardFocus();
    });
}

void showAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                std::function<void (int)> callback)
{
    showOverlayDialog (parent, title, message, { "OK" }, std::move (callback), 400, 160);
}

void showChoice (juce::Component* parent, const juce::String& title, const juce::String& message,
                 const juce::String& firstLabel, const juce::String& secondLabel, std::function<void (bool)> callback,
                 int width, int height)
{
    OverlayDialog::Callback asIndex;
    // An empty callback stays empty: wrapped, it would pass the later null test and throw when
    // called.
    if (callback)
        asIndex = [cb = std::move (callback)] (int index) { cb (index == 0); };
    showOverlayDialog (parent, title, message, { firstLabel, secondLabel }, std::move (asIndex), width, height);
}
