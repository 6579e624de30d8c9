#pragma once

#include "TourStep.h"
#include "WebLinkButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace rkw { class Session; }

// The guided tour: a light-yellow note over the editor that explains one part
// of the interface per step, switches the editor to that step's tab and
// points at the control. It waits at the connection step until the session
// is connected. Hiding it (close or "Done") stores showWizard = "no".
class WizardComp : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ActionListener
{
public:
    static constexpr int numSteps = 14;
    static constexpr int connectStep = 4;

    WizardComp (rkw::Session& session, juce::TabbedComponent& tabs);
    ~WizardComp() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;

    int getCurrentStep() const { return currentStep; }
    const TourStep& getStep (int index) const { return steps.at (index); }
    juce::Label& getStepText() { return stepText; }
    juce::Label& getStepCounter() { return stepCounter; }
    WebLinkButton& getLink() { return link; }
    juce::Button& getCloseButton() { return closeButton; }
    juce::TextButton& getBackButton() { return backButton; }
    juce::TextButton& getForwardButton() { return forwardButton; }

    // The step table, in order.
    static const TourStep* stepTable();

private:
    void showStep();
    void listen (bool on);

    int currentStep = 0;
    juce::Label stepText, stepCounter;
    WebLinkButton link;
    juce::ImageButton closeButton;
    juce::TextButton backButton { "<<" }, forwardButton { ">>" };
    juce::DropShadowEffect shadow;
    std::map<int, TourStep> steps;
    rkw::Session& session;
    juce::TabbedComponent& tabs;
    TourLinks links = TourLinks::fromEnvironment();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WizardComp)
};
