#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace rkw { class Session; }

// The content of the "Create Account" window: an e-mail entry, "Create" and
// "OK", and the account message that the connection tab copies in from the
// session every 250 ms. The connection tab owns it and reuses it for every
// showing.
class CreateAccountDialog : public juce::Component,
                            public juce::Button::Listener
{
public:
    explicit CreateAccountDialog (rkw::Session& session);
    ~CreateAccountDialog() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::Label& getMessageLabel() { return messageLabel; }
    juce::Label& getEmailLabel() { return emailLabel; }
    juce::TextButton& getCreateButton() { return createButton; }
    juce::TextButton& getOkButton() { return okButton; }
    bool isJobRunning() const { return jobRunning->load(); }

private:
    void create();

    rkw::Session& session;
    juce::Label infoLabel, emailLabel, emailCaption, messageLabel;
    juce::TextButton createButton { "Create" }, okButton { "OK" };
    // Shared with the job, which may end after the dialog is gone.
    std::shared_ptr<std::atomic<bool>> jobRunning = std::make_shared<std::atomic<bool>> (false);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateAccountDialog)
};
