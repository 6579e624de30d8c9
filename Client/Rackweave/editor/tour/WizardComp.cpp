/*
 * Runs the guided tour from two tables: tourSteps gives each step its place, tab, arrow and text,
 * and stepControls lists the steps whose buttons or link differ from the defaults. The tour's
 * position is currentStep; button clicks and session messages change it and then call showStep,
 * which brings the text, the selected tab, the buttons and the arrow into line. Showing the note
 * restarts the tour and starts listening to the session; hiding it stops that, so messages cannot
 * move a hidden tour.
 */
#include "WizardComp.h"

#include "EditorPictures.h"
#include "Session.h"

namespace
{
// Columns are centre x, centre y, tab, arrow and text. A row's place in the table is its step
// number, and connectStep and the step numbers in stepControls point into it, so a row inserted
// before one of those steps means renumbering them.
const TourStep tourSteps[WizardComp::numSteps] = {
    { 200, 140, 0, TourStep::none,
      "Welcome to Tallowmere - your connection to real analog gear in the cloud.  This tour will explore the main aspects of the plugin.  The tour can be started at any time by clicking the help button." },
    { 255, 295, 0, TourStep::up,
      "The connection tab is used to configure and establish the connection between the plugin and the cloud server.  Enter your account email and password here, or create an account above." },
    { 255, 340, 0, TourStep::up,
      "Standard routing uses the public internet for streaming your audio.  AWS routing uses the global Amazon private network. Those in North America should start with standard routing while others should start with AWS." },
    { 255, 422, 0, TourStep::up,
      "Pick a larger buffer size for if your connection has limited bandwidth.  Pick a smaller size for lower latency.  Set the transmit format to lossless format at your DAW sample rate.  Use compressed format if you experience connection interruptions." },
    { 255, 570, 0, TourStep::up,
      "Choose the physical rack of gear you will connect to.  The 'Tallowmere' rack is has the largest selection of equipment, but you can also change this to connect to mastering chains.  Connect now to establish your streaming connection to the server." },
    { 370, 185, 2, TourStep::left,
      "This is the main tab for using the analog devices.  Insert a device here. You can continue to add more devices to create a chain.  Right click on a device to remove it or insert a device before it." },
    { 665, 206, 2, TourStep::up,
      "Use this to switch between two active chains of equipment that you can build up independently.  Easily copy the chains back and forth to create two versions and then switch between them for easy A/B comparison." },
    { 875, 206, 2, TourStep::up,
      "You can save and recall your own presets in this menu, or use the factory presets.  These 'chain' presets save all devices and all controls on each device, as well as robotic linking, mix, mid side, input and output faders, etc." },
    { 665, 250, 2, TourStep::down,
      "With your device now inserted, use the controls in the equipment panel below to remotely control the device. The faders at the far left and right control the audio level before and after the device." },
    { 310, 195, 2, TourStep::down,
      "Set 'Link L/R' to 'Absolute' to physically link the physical left/right controls of the device if any exist. Using 'Relative' will preserve any delta between the contols while still linking them." },
    { 665, 640, 2, TourStep::down,
      "You can add your favorite devices here.  You can monitor the status when you are not using them, and you can double click to quickly add them to the active rack.  Adding devices here does not cost anything." },
    { 390, 600, 1, TourStep::none,
      "Use this source tab to configure the audio source into the analog gear.  In the plugin, it can be a DAW audio track streaming to the server (default) or a file on the server. You can upload your DAW track audio to create a file on the server." },
    { 860, 340, 3, TourStep::none,
      "Use this bounce tab to set your bounce settings and previously bounced files that are stored on the server. After loading a server file in the source panel, use bounce button to start your bounce.  Your completed bounces can be saved on the server and also downloaded to your local machine." },
    { 900, 300, 4, TourStep::none,
      "If you are a subscriber, this schedule tab allows you to view, create, and cancel reservations for one or more devices. Pick one or more devices on the left, or a preset, and then drag in the schedule to create the reservation. " },
};

// forwardText stays on the button until another row replaces it. The "Done" of step 13 is undone
// by the ">>" of step 12 when going back, and by that of step 0 when the tour is opened again.
struct StepControls
{
    int step;
    bool backEnabled;
    const char* forwardText;   // null: keep the text it has
    const char* linkText;      // null: link hidden
    int linkAddress;           // -1 support page, 0..3 tutorial videos
};

// Steps not listed: back and forward enabled, link hidden. Step 4's forward
// button also follows the connection.
const StepControls stepControls[] = {
    { 0, false, ">>", "Online Support", -1 },
    { 3, true, nullptr, "Video Tutorial", 0 },
    { 4, true, nullptr, "Video Tutorial", 1 },
    { 11, true, ">>", "Video Tutorial", 2 },
    { 12, true, ">>", "Video Tutorial", 3 },
    { 13, true, "Done", nullptr, 0 },
};
}

const TourStep* WizardComp::stepTable()
{
    return tourSteps;
}

// Session messages are not listened to yet; that starts once visibilityChanged sees the note
// shown. The showStep call at the end already selects the first step's tab.
WizardComp::WizardComp (rkw::Session& s, juce::TabbedComponent& t) : session (s), tabs (t)
{
    currentStep = 0;
    setAlwaysOnTop (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    for (int i = 0; i < numSteps; ++i)
        steps[i] = tourSteps[i];

    stepCounter.setFont (juce::Font (12.0f));
    stepCounter.setJustificationType (juce::Justification::centredLeft);
    stepCounter.setColour (juce::Label::textColourId, juce::Colours::black);
    stepText.setFont (juce::Font (14.0f));
    stepText.setJustificationType (juce::Justification::centred);
    stepText.setColour (juce::Label::textColourId, juce::Colours::black);
    link.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff69509c));

    const auto close = EditorPictures::wizardClose();
    closeButton.setImages (false, true, false, close, 1.0f, juce::Colours::transparentBlack, close, 0.7f,
                           juce::Colour (0x12faf0e6), close, 1.0f, juce::Colours::transparentBlack, 0.0f);
    // An explicit order puts this button ahead of siblings without one when the keyboard focus
    // moves through the note.
    forwardButton.setExplicitFocusOrder (3);

    for (auto* c : std::initializer_list<juce::Component*> { &stepCounter, &stepText, &closeButton, &backButton,
                                                              &forwardButton })
        addAndMakeVisible (c);
    addChildComponent (link);
    for (auto* b : std::initializer_list<juce::Button*> { &link, &closeButton, &backButton, &forwardButton })
        b->addListener (this);

    shadow.setShadowProperties (juce::DropShadow (juce::Colour (0xcc000000), 8, { 8, 8 }));
    // The component keeps only a pointer to the effect, so the destructor clears it before the
    // shadow member is destroyed.
    setComponentEffect (&shadow);
    showStep();
}

WizardComp::~WizardComp()
{
    // Needed here as well as on hiding, because a note destroyed while still shown has not been
    // through the hiding branch of visibilityChanged.
    listen (false);
    setComponentEffect (nullptr);
    for (auto* b : std::initializer_list<juce::Button*> { &link, &closeButton, &backButton, &forwardButton })
        b->removeListener (this);
}

void WizardComp::listen (bool on)
{
    if (on)
    {
        session.addActionListener (this);
        session.getUserSettings().addActionListener (this);
    }
    else
    {
        session.removeActionListener (this);
        session.getUserSettings().removeActionListener (this);
    }
}

void WizardComp::visibilityChanged()
{
    if (isVisible())
    {
        // Closing or "Done" leaves currentStep where it was, so it goes back to 0 before showStep
        // reads it.
        currentStep = 0;
        showStep();
        listen (true);
    }
    else
    {
        listen (false);
        session.getUserSettings().setValue ("showWizard", "no");
    }
}

void WizardComp::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The body stops 8 pixels short at the right and bottom, where the shadow, offset by 8, falls.
    g.setColour (juce::Colour (0xffffffe0));
    g.fillRoundedRectangle (0.0f, 0.0f, float (w - 8), float (h - 8), 8.0f);

    juce::Path arrow;
    auto triangle = [&arrow] (int x1, int y1, int x2, int y2, int x3, int y3) {
        arrow.addTriangle (float (x1), float (y1), float (x2), float (y2), float (x3), float (y3));
    };
    // Each triangle lists its tip first, 4 pixels inside the body's edge: with h = 200 the body
    // ends at 192 and the down arrow runs from 178 to its tip at 188. Without an arrow the path
    // stays empty and the fill draws nothing.
    switch (steps.at (currentStep).arrow)
    {
        case TourStep::up:    triangle (w / 2, 4, w / 2 - 10, 14, w / 2 + 10, 14); break;
        case TourStep::down:  triangle (w / 3, h - 12, w / 3 - 10, h - 22, w / 3 + 10, h - 22); break;
        case TourStep::left:  triangle (4, h / 2, 14, h / 2 + 10, 14, h / 2 - 10); break;
        case TourStep::right: triangle (w - 12, h / 2, w - 22, h / 2 - 10, w - 22, h / 2 + 10); break;
        default: break;
    }
    g.setColour (juce::Colours::black);
    g.fillPath (arrow);
}

void WizardComp::resized()
{
    const auto& step = steps.at (currentStep);
    // Centring works from the current size, so a new size needs it again. It only moves the note
    // and so does not lead back into resized.
    setCentrePosition (step.centreX, step.centreY);
    const int w = getWidth(), h = getHeight();
    stepCounter.setBounds (20, 5, 120, 20);
    stepText.setBounds (20, 20, w - 40, h - 80);
    closeButton.setBounds (w - 37, 5, 20, 20);
    // The link ends at x = 137 and this button starts at half the width, so the two stay apart
    // from a width of 274 upwards. With w = 300, back spans 150 to 210 and forward 220 to 280.
    backButton.setBounds (w / 2, h - 40, 60, 20);
    forwardButton.setBounds (backButton.getRight() + 10, h - 40, 60, 20);
    link.setBounds (7, h - 40, 130, 20);
}

void WizardComp::buttonClicked (juce::Button* b)
{
    if (b == &backButton)
    {
        if (currentStep > 0)
            --currentStep;
        showStep();
    }
    else if (b == &forwardButton)
    {
        // From step 12 this goes on to 13; at 13, the last, the note hides instead and currentStep
        // stays 13.
        if (currentStep < numSteps - 1)
            ++currentStep;
        else
            setVisible (false);
        showStep();
    }
    else if (b == &closeButton)
        setVisible (false);
}

// Connecting at step 4 leads to step 5. At other steps the same step is shown again, which also
// selects its tab again. Disconnecting keeps the step, but lets step 4 check its forward button
// anew.
void WizardComp::actionListenerCallback (const juce::String& message)
{
    if (message == rkw::Session::serverConnectedMessage)
    {
        // The user has connected: the tour moves on by itself.
        if (currentStep == connectStep)
            currentStep = connectStep + 1;
        showStep();
    }
    else if (message == rkw::Session::serverDisconnectedMessage)
        showStep();
}

// Can be called again for the same step. The enabled states and the link's visibility are first
// set to defaults and then adjusted from stepControls, so they do not carry over from the step
// before.
void WizardComp::showStep()
{
    const auto& step = steps.at (currentStep);
    stepCounter.setText ("Step " + juce::String (currentStep + 1) + " of " + juce::String (numSteps),
                         juce::dontSendNotification);
    stepText.setText (step.text, juce::dontSendNotification);
    setCentrePosition (step.centreX, step.centreY);
    tabs.setCurrentTabIndex (step.tab, true);

    backButton.setEnabled (true);
    forwardButton.setEnabled (true);
    link.setVisible (false);
    for (auto& c : stepControls)
    {
        if (c.step != currentStep)
            continue;
        backButton.setEnabled (c.backEnabled);
        if (c.forwardText != nullptr)
            forwardButton.setButtonText (c.forwardText);
        if (c.linkText != nullptr)
        {
            link.setButtonText (c.linkText);
            // Step 0 has -1 and gets the support page; step 11 has 2 and gets the third tutorial.
            link.setAddress (c.linkAddress < 0 ? links.support : links.tutorials[c.linkAddress]);
            link.setVisible (true);
        }
    }
    // Has to come after the default above, which enables the button. In state 0 the user can still
    // go back or close the note.
    if (currentStep == connectStep)
        forwardButton.setEnabled (session.getConnectionState() != 0);
    // paint picks the arrow from currentStep, so a changed step needs a redraw.
    repaint();
}
