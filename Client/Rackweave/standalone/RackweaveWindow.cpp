/*
 * Ties the standalone window to the processor's editor and keeps their sizes in step both ways.
 * When the editor moves or resizes, the content component takes on its size and the window
 * follows. When the window is resized, the content lays out the editor, and a flag stops the two
 * directions from feeding each other. Bounds that pass through the constrainer are first checked
 * against the editor's own limits, less the window's decoration. The plug-in holder has to exist
 * before the content is created and outlive it, because the content gets its editor from the
 * holder's processor.
 */
#include "RackweaveWindow.h"

// Shows the processor's editor and follows its size.
class RackweaveWindow::MainContentComponent : public juce::Component,
                                              private juce::ComponentListener
{
public:
    explicit MainContentComponent (RackweaveWindow& w) : owner (w)
    {
        auto* processor = owner.getPluginHolder()->processor.get();
        // A processor without an editor of its own gets JUCE's generic one, so there is normally
        // something to show.
        editor.reset (processor->hasEditor() ? processor->createEditorIfNeeded()
                                             : new juce::GenericAudioProcessorEditor (*processor));
        if (editor != nullptr)
        {
            editor->addComponentListener (this);
            // Sizes this component at once, so that it already has the editor's size when the
            // window fits itself around it.
            handleMovedOrResized();
            addAndMakeVisible (editor.get());
        }
    }

    // Stops listening first, so that the editor's destruction cannot call back into this object.
    // The processor has to hear of the deletion while the editor still exists, which is why the
    // plug-in holder must still be alive here.
    ~MainContentComponent() override
    {
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            owner.getPluginHolder()->processor->editorBeingDeleted (editor.get());
            editor = nullptr;
        }
    }

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

    void resized() override
    {
        if (editor == nullptr)
            return;
        // The editor's position is set before its transform applies, so the wanted corner is taken
        // back through the inverse. With a transform that shifts by (10, 0), the corner (0, 0)
        // becomes (-10, 0), and the transform then brings it back to 0.
        const auto topLeft = getLocalBounds().getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
        // An editor that cannot be resized keeps its layout whatever is asked of the window.
        if (preventResizingEditor || ! editor->isResizable())
        {
            editor->setTopLeftPosition (topLeft.roundToInt());
            return;
        }
        // Converts the content's area into the editor's own units: at a scale of 2, an 800 x 600
        // content gives a 400 x 300 editor.
        const auto bounds = editor->getLocalArea (this, getLocalBounds()).withPosition (topLeft.roundToInt());
        if (auto* c = editor->getConstrainer())
            c->setBoundsForComponent (editor.get(), bounds, false, false, false, false);
        else
            editor->setBounds (bounds);
    }

    juce::Rectangle<int> getSizeToContainEditor() const
    {
        // Measured in this component's units, so the editor's transform counts: 400 x 300 at a
        // scale of 2 gives 800 x 600.
        return editor != nullptr ? getLocalArea (editor.get(), editor->getLocalBounds()) : juce::Rectangle<int>();
    }

private:
    void handleMovedOrResized()
    {
        // setSize() runs resized() before it returns. With the flag set, resized() only positions
        // the editor, so a size the editor has just chosen is not changed again. The setter
        // restores the earlier value, so a nested call leaves the flag set for the outer one.
        const juce::ScopedValueSetter<bool> preventing (preventResizingEditor, true);
        const auto rect = getSizeToContainEditor();
        setSize (rect.getWidth(), rect.getHeight());
    }

    void componentMovedOrResized (juce::Component&, bool, bool) override { handleMovedOrResized(); }

    RackweaveWindow& owner;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool preventResizingEditor = false;
};

// Applies the editor's size limits to the window less its decoration.
class RackweaveWindow::DecoratorConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit DecoratorConstrainer (RackweaveWindow& w) : window (w) {}

    // Looked up on each call, so a change of the editor's constrainer takes effect at once. Null
    // when there is no content, no editor or no constrainer.
    juce::ComponentBoundsConstrainer* getWrappedConstrainer() const
    {
        auto* editor = contentComponent != nullptr ? contentComponent->getEditor() : nullptr;
        return editor != nullptr ? editor->getConstrainer() : nullptr;
    }

    // What surrounds the editor: the native frame, if the window has a peer that reports one, plus
    // the window's own border and title bar.
    juce::BorderSize<int> getAdditionalBorder() const
    {
        const auto nativeFrame = [&]() -> juce::BorderSize<int> {
            if (auto* peer = window.getPeer())
                if (const auto frame = peer->getFrameSizeIfPresent())
                    return *frame;
            return {};
        }();
        return nativeFrame.addedTo (window.getContentComponentBorder());
    }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                      bool stretchingBottom, bool stretchingRight) override
    {
        // An editor that cannot be resized has one size, and so has the window.
        if (const auto held = window.getSizeToHoldEditor(); ! held.isEmpty())
        {
            // Only the size is overridden, so the window can still be moved.
            bounds.setSize (held.getWidth(), held.getHeight());
            return;
        }
        auto* wrapped = getWrappedConstrainer();
        if (wrapped == nullptr)
        {
            juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft,
                                                           stretchingBottom, stretchingRight);
            return;
        }
        // The editor's limits apply to the area inside the border. With a border of 30 on top and
        // 1 on the other sides and a maximum of 800 x 600, a request for 900 x 700 shrinks to 898
        // x 669, is cut to 800 x 600 and grows back to 802 x 631.
        const auto border = getAdditionalBorder();
        const auto requested = bounds;
        border.subtractFrom (bounds);
        wrapped->checkBounds (bounds, border.subtractedFrom (previous), limits, stretchingTop, stretchingLeft,
                              stretchingBottom, stretchingRight);
        border.addTo (bounds);
        // Takes only the size from the wrapped constrainer, then pins the edge opposite the
        // dragged one. If the top is dragged while the bottom is at 400 and the height is held at
        // 200, y becomes 200 wherever the mouse is.
        bounds = bounds.withPosition (requested.getPosition());
        // The edge that is not being dragged stays where it was.
        if (stretchingTop && ! stretchingBottom)
            bounds = bounds.withBottomY (previous.getBottom());
        if (! stretchingTop && stretchingBottom)
            bounds = bounds.withY (previous.getY());
        if (stretchingLeft && ! stretchingRight)
            bounds = bounds.withRightX (previous.getRight());
        if (! stretchingLeft && stretchingRight)
            bounds = bounds.withX (previous.getX());
    }

    // Not owned. The window sets it once the content exists and clears it before the content is
    // deleted.
    MainContentComponent* contentComponent = nullptr;

private:
    RackweaveWindow& window;
};

RackweaveWindow::RackweaveWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                                  const juce::String& preferredDefaultDeviceName,
                                  const juce::Array<PluginInOuts>& channelConfiguration)
    : juce::DocumentWindow (title, backgroundColour,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      decoratorConstrainer (std::make_unique<DecoratorConstrainer> (*this))
{
    setUsingNativeTitleBar (false);
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    setConstrainer (decoratorConstrainer.get());
    // Called on Component explicitly, because ResizableWindow expects children to go into its
    // content component, and this button belongs in the title bar.
    juce::Component::addAndMakeVisible (outputDeviceButton);
    outputDeviceButton.addListener (this);
    outputDeviceButton.setTriggeredOnMouseDown (true);

    pluginHolder = std::make_unique<RackweavePluginHolder> (settings, preferredDefaultDeviceName, channelConfiguration);

    auto* content = new MainContentComponent (*this);
    decoratorConstrainer->contentComponent = content;
    // The window takes ownership, and the true makes it follow every later change of the content's
    // size.
    setContentOwned (content, true);

    const int storedX = settings != nullptr ? settings->getIntValue ("windowX", -100) : -100;
    const int storedY = settings != nullptr ? settings->getIntValue ("windowY", -100) : -100;
    const auto place = placementFor (storedX, storedY, getWidth(), getHeight());
    setBoundsConstrained ({ place.x, place.y, getWidth(), getHeight() });

    if (auto* editor = content->getEditor())
        setResizable (editor->isResizable(), false);
}

RackweaveWindow::~RackweaveWindow()
{
    // The order matters: the position is stored while the holder can still give the settings, and
    // playback stops before the editor goes. The content is deleted before the holder because its
    // destructor uses the holder's processor.
    if (auto* settings = pluginHolder->settings)
    {
        settings->setValue ("windowX", getX());
        settings->setValue ("windowY", getY());
    }
    pluginHolder->stopPlaying();
    decoratorConstrainer->contentComponent = nullptr;
    clearContentComponent();
    pluginHolder = nullptr;
}

juce::Point<int> RackweaveWindow::placementFor (int x, int y, int w, int h)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // One coordinate equal to -100 is enough for the stored position to be ignored.
    if (x != -100 && y != -100)
    {
        // The display holding most of the window, or the nearest one.
        const auto* best = displays.getDisplayForRect ({ x, y, w, h });
        if (best != nullptr)
        {
            const auto area = best->userArea;
            // With an area from 0 to 1920 and a window 800 wide, a stored x of 1500 becomes 1120.
            // For a window wider than the area, jmax keeps the upper limit from falling below the
            // lower one, and the window starts at the area's left edge.
            return { juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - w), x),
                     juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - h), y) };
        }
    }
    if (const auto* primary = displays.getPrimaryDisplay())
    {
        const auto area = primary->userArea;
        return { area.getX() + area.getWidth() / 2 - w / 2, area.getY() + area.getHeight() / 2 - h / 2 };
    }
    return { 0, 0 };
}

void RackweaveWindow::closeButtonPressed()
{
    // quit() only asks the message loop to stop, so the state is saved first, while the holder is
    // certainly there.
    pluginHolder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

juce::Rectangle<int> RackweaveWindow::getSizeToHoldEditor()
{
    auto* content = dynamic_cast<MainContentComponent*> (getContentComponent());
    auto* editor = content != nullptr ? content->getEditor() : nullptr;
    if (editor == nullptr || editor->isResizable())
        return {};
    // The origin is zeroed so that resized() can compare the result directly with
    // getLocalBounds().
    return getContentComponentBorder().addedTo (content->getSizeToContainEditor()).withZeroOrigin();
}

void RackweaveWindow::resized()
{
    // A window manager or another program may resize the window; it goes
    // back to the editor's size, the only one the editor is laid out for.
    if (const auto held = getSizeToHoldEditor(); ! held.isEmpty() && getLocalBounds() != held)
    {
        // Runs resized() again with the matching size, and that inner call does the layout, so
        // this one returns.
        setSize (held.getWidth(), held.getHeight());
        return;
    }
    juce::DocumentWindow::resized();
    // Ends 90 pixels short of the right edge, leaving room for the title bar buttons: in a window
    // 800 wide it spans 600 to 710.
    outputDeviceButton.setBounds (getWidth() - 200, 3, 110, getTitleBarHeight() - 4);
}

void RackweaveWindow::buttonClicked (juce::Button*)
{
    // The listener is registered with one button only, so the argument needs no check.
    pluginHolder->showAudioSettingsDialog();
}
