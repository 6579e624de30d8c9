#include "EditorRig.h"
#include "MessagePump.h"
#include "WebEnvironment.h"
#include "WebStandInProcess.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
constexpr const char* failedText = "Error - account creation failed.  Try again later.";

// Types the address and presses "Create", as a user would.
void createWith (CreateAccountDialog& dialog, const juce::String& email)
{
    // Sets the text without telling the label's listeners, then calls the click handler directly.
    // The handler has therefore finished when createWith returns, and callers can check
    // isJobRunning() without pumping messages first.
    dialog.getEmailLabel().setText (email, juce::dontSendNotification);
    dialog.buttonClicked (&dialog.getCreateButton());
}

int addRequests (const WebStandInProcess& standIn)
{
    int n = 0;
    // Matches the end of the path, so the base address does not matter and requests for other
    // routes are not counted.
    for (auto& r : standIn.requests())
        n += r.path.endsWith ("/add") ? 1 : 0;
    return n;
}
}

TEST (AccountDialog, TheServiceAnswersAndTheTabShowsIt)
{
    struct Row
    {
        const char* what;
        juce::String script;
        const char* email;
        const char* message;
        juce::uint32 colour;
        bool created;
    };
    // The first two rows add no script, so the address alone makes the difference between them. An
    // unknown answer and a body that is not JSON must read the same as an explicit "failed".
    const Row rows[] = {
        { "created", {}, "  New.User@Example.ORG ", "Account successfully created.  Password email sent.", 0xff90ee90, true },
        { "exists", {}, "ada@example.org", "Error - account already exists.", ConnectionTab::errorTextColour, false },
        { "failed", R"("add": { "response": "failed" })", "new@example.org", failedText, ConnectionTab::errorTextColour, false },
        { "unknown answer", R"("add": { "response": "pending" })", "new@example.org", failedText, ConnectionTab::errorTextColour, false },
        { "not JSON", R"("routes": { "add": { "body": "<html>oops</html>" } })", "new@example.org", failedText,
          ConnectionTab::errorTextColour, false },
    };
    for (auto& row : rows)
    {
        WebStandInProcess standIn (scriptWith ({}, row.script));
        ASSERT_TRUE (standIn.isRunning());
        WebEnvironment environment (standIn.baseUrl(), serviceCredential);
        EditorRig rig;
        // Twelve characters, so a failed creation must leave twelve asterisks in the tab, while a
        // successful one must empty the field.
        rig.settings().setValue ("password", juce::Base64::toBase64 ("old password"));
        auto& tab = rig.open().getConnectionTab();
        auto& dialog = tab.getCreateAccountDialog();
        MessageCounter messages (rig.session());

        createWith (dialog, row.email);
        ASSERT_TRUE (pumpUntil ([&] { return ! dialog.isJobRunning(); }, 12000)) << row.what;
        // The end of the job and the delivery of its broadcast are separate events; this runs what
        // is still queued before the messages are counted.
        flushMessages();
        tab.update();
        EXPECT_EQ (dialog.getMessageLabel().getText(), row.message) << row.what;
        EXPECT_EQ (dialog.getMessageLabel().findColour (juce::Label::textColourId).getARGB(), row.colour) << row.what;
        ASSERT_EQ (addRequests (standIn), 1) << row.what;
        EXPECT_EQ (standIn.requests().back().formValue ("email"), juce::String (row.email).toLowerCase().trim());
        EXPECT_EQ (messages.count ("account created"), row.created ? 1 : 0) << row.what;
        if (row.created)
        {
            EXPECT_EQ (tab.getEmailLabel().getText(), "new.user@example.org");
            EXPECT_EQ (tab.getPasswordLabel().getText(), "");
        }
        else
            EXPECT_EQ (tab.getPasswordLabel().getText(), "************");
    }
}

TEST (AccountDialog, AnAddressWithoutAtSignIsRefusedLocally)
{
    WebStandInProcess standIn (scriptWith());
    WebEnvironment environment (standIn.baseUrl(), serviceCredential);
    EditorRig rig;
    auto& tab = rig.open().getConnectionTab();
    auto& dialog = tab.getCreateAccountDialog();
    for (auto* entry : { "ada", "" })
    {
        createWith (dialog, entry);
        // Nothing is pumped between the press and this check, so no job may have been started by
        // the handler itself.
        EXPECT_FALSE (dialog.isJobRunning());
        tab.update();
        EXPECT_EQ (dialog.getMessageLabel().getText(), "Error - invalid email");
        EXPECT_EQ (dialog.getMessageLabel().findColour (juce::Label::textColourId).getARGB(), ConnectionTab::errorTextColour);
    }
    // Runs anything the presses may have queued, so that a count of zero does not merely come too
    // early.
    flushMessages();
    EXPECT_EQ (addRequests (standIn), 0);
}

TEST (AccountDialog, AnUnreachableServiceEndsInTheFailureText)
{
    WebEnvironment environment ("http://127.0.0.1:" + juce::String (closedLoopbackPort()) + "/", serviceCredential);
    EditorRig rig;
    auto& tab = rig.open().getConnectionTab();
    auto& dialog = tab.getCreateAccountDialog();
    createWith (dialog, "new@example.org");
    ASSERT_TRUE (pumpUntil ([&] { return ! dialog.isJobRunning(); }, 15000));
    tab.update();
    EXPECT_EQ (dialog.getMessageLabel().getText(), failedText);
}

TEST (AccountDialog, CreateIsIgnoredWhileAJobRuns)
{
    // The delay keeps the first job open while the later presses arrive; with a quick reply they
    // could rightly start jobs of their own.
    WebStandInProcess standIn (scriptWith ({}, R"("routes": { "add": { "delay_ms": 1500, "json": { "response": "created" } } })"));
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), serviceCredential);
    EditorRig rig;
    auto& tab = rig.open().getConnectionTab();
    auto& dialog = tab.getCreateAccountDialog();

    createWith (dialog, "first@example.org");
    ASSERT_TRUE (dialog.isJobRunning());
    // Waits until the first request is recorded, so the later presses fall within its delay.
    ASSERT_TRUE (pumpUntil ([&] { return addRequests (standIn) == 1; }, 5000));
    createWith (dialog, "second@example.org");
    createWith (dialog, "third@example.org");
    ASSERT_TRUE (pumpUntil ([&] { return ! dialog.isJobRunning(); }, 12000));
    EXPECT_EQ (addRequests (standIn), 1);
    EXPECT_EQ (standIn.requests().back().formValue ("email"), "first@example.org");

    // Afterwards "Create" works again.
    createWith (dialog, "fourth@example.org");
    ASSERT_TRUE (pumpUntil ([&] { return ! dialog.isJobRunning(); }, 12000));
    EXPECT_EQ (addRequests (standIn), 2);
}

TEST (AccountDialog, Layout)
{
    EditorRig rig;
    CreateAccountDialog dialog (rig.session());
    // Setting the size lays the children out at once, so no messages need pumping. The OK button
    // is centred: (500 - 100) / 2 = 200.
    dialog.setSize (500, 195);
    EXPECT_EQ (dialog.getEmailLabel().getBounds(), juce::Rectangle<int> (98, 90, 240, 20));
    EXPECT_EQ (dialog.getCreateButton().getBounds(), juce::Rectangle<int> (346, 88, 100, 25));
    EXPECT_EQ (dialog.getMessageLabel().getBounds(), juce::Rectangle<int> (0, 125, 500, 20));
    EXPECT_EQ (dialog.getOkButton().getBounds(), juce::Rectangle<int> (200, 163, 100, 25));
}

TEST (AccountDialog, WindowOpensWithItsTitleAndOkClosesAndClears)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& tab = editor.getConnectionTab();
    auto& dialog = tab.getCreateAccountDialog();

    // triggerClick() only posts the click, so the window can appear no earlier than the next
    // messages, hence the wait.
    tab.getCreateAccountButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return tab.getAccountWindow() != nullptr; }, 3000));
    auto* window = tab.getAccountWindow();
    EXPECT_EQ (window->getName(), "Create Account");
    EXPECT_EQ (dialog.getParentComponent() != nullptr, true);
    savePicture (*window, "account-dialog");

    // Leaves a status text and an address behind, so that the checks after OK can see both being
    // cleared.
    rig.session().setAccountStatusText ("Error - invalid email");
    dialog.getEmailLabel().setText ("ada", juce::dontSendNotification);
    dialog.buttonClicked (&dialog.getOkButton());
    ASSERT_TRUE (pumpUntil ([&] { return tab.getAccountWindow() == nullptr; }, 3000));
    EXPECT_EQ (rig.session().getAccountStatusText(), "");
    EXPECT_EQ (dialog.getEmailLabel().getText(), "");
    // The tab keeps the dialog for the next showing.
    EXPECT_EQ (dialog.getParentComponent(), nullptr);
    tab.getCreateAccountButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return tab.getAccountWindow() != nullptr; }, 3000));
    // Closes the editor while the account window is open for the second time, then runs the
    // remaining messages, so that a late one meets the state after closing.
    rig.close();
    flushMessages();
}
}
