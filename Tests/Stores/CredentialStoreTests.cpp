/*
 * Tests the password store on the Secret Service and how the user settings work with it. The
 * InKeyring tests need a real keyring and are skipped in an ordinary run;
 * RealServiceInPrivateSession runs them again inside a private session and reports their output.
 * They cover plain storing and removing, keeping the password out of files and logs, and a service
 * that has stopped answering. In that last case the password is read in the background and its
 * arrival is announced by a message, so the tests have to pump the message loop to hear of it.
 */
#include "InMemoryCredentialStore.h"
#include "KeyringSession.h"
#include "MessagePump.h"
#include "SecretServiceCredentialStore.h"
#include "StoreTestSupport.h"
#include "UserSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

using rkw::CredentialStore;
using rkw::SecretServiceCredentialStore;
using rkw::UserSettings;
using rkw::test::LogCapture;
using rkw::test::ScratchFolder;
using rkw::test::ScopedEnv;

namespace
{
using rkw::test::KeyringSession;

const juce::String storedPassword = "a2K4fuqqFf7jWPEzJLXfLjc=";  // Base64 of "keyring-secret-77"
const juce::String plainPassword = "keyring-secret-77";

// The tests below only run inside the private session that this one starts.
class InKeyring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so no test touches
        // a keyring outside the private session.
        if (! KeyringSession::inside())
            GTEST_SKIP() << "runs inside the session that SecretService.RealServiceInPrivateSession starts";
        ASSERT_TRUE (KeyringSession::awaitSecretService()) << "the keyring daemon never took the Secret Service's name";
    }
};

// Collects the messages of a broadcaster for as long as it lives. The broadcaster must outlive it,
// so it is declared after the settings it listens to. Messages come through the message loop and
// show up here only while that is pumped.
struct Heard : juce::ActionListener
{
    explicit Heard (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~Heard() override { broadcaster.removeActionListener (this); }
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::ActionBroadcaster& broadcaster;
    juce::StringArray messages;
};

// The Secret Service, telling when a lookup has gone out to it.
struct WatchedStore : CredentialStore
{
    bool isPersistent() const override { return true; }
    juce::String getName() const override { return inner.getName(); }
    bool store (const juce::String& a, const juce::String& s, juce::String& e) override { return inner.store (a, s, e); }
    bool lookup (const juce::String& a, std::optional<juce::String>& s, juce::String& e) override
    {
        // Counted before the call is passed on, because the call itself does not return while the
        // service hangs. A count of 1 thus means that a lookup is under way.
        lookups.fetch_add (1);
        return inner.lookup (a, s, e);
    }
    bool remove (const juce::String& a, juce::String& e) override { return inner.remove (a, e); }
    void cancelPending() override { inner.cancelPending(); }

    SecretServiceCredentialStore inner;
    // Atomic because the lookup runs on another thread than the test that reads the count.
    std::atomic<int> lookups { 0 };
};

juce::uint32 since (juce::uint32 start)
{
    // Unsigned subtraction stays right when the counter wraps: from 4294967290 to 5 it gives 11.
    return juce::Time::getMillisecondCounter() - start;
}
}

TEST (SecretService, RealServiceInPrivateSession)
{
    if (KeyringSession::inside())
        GTEST_SKIP();
    juce::String output;
    // The tests inside report through their output, which is shown here if one of them fails.
    EXPECT_TRUE (KeyringSession::rerunInside ("InKeyring.*", output)) << output;
    EXPECT_FALSE (output.contains (plainPassword)) << output;
}

TEST (CredentialStoreChoice, NoSessionBusMeansMemoryOnly)
{
    // Both have to be blank: without an address, the bus is looked for in the runtime folder.
    const ScopedEnv bus ("DBUS_SESSION_BUS_ADDRESS", "");
    const ScopedEnv runtime ("XDG_RUNTIME_DIR", "");
    EXPECT_FALSE (SecretServiceCredentialStore::sessionBusAvailable());
    auto store = CredentialStore::createDefault();
    EXPECT_FALSE (store->isPersistent());
}

TEST_F (InKeyring, StoresLooksUpAndRemoves)
{
    SecretServiceCredentialStore store;
    juce::String error;
    std::optional<juce::String> found;
    // Finding nothing is a success with an empty value. A false result is kept for a lookup that
    // failed.
    ASSERT_TRUE (store.lookup ("account-a", found, error)) << error;
    EXPECT_FALSE (found.has_value());

    ASSERT_TRUE (store.store ("account-a", storedPassword, error)) << error;
    ASSERT_TRUE (store.store ("account-b", "other", error)) << error;
    // A second store under the same name replaces the first, and account-b must not be touched by
    // it.
    ASSERT_TRUE (store.store ("account-a", storedPassword + "2", error)) << error;

    // A separate object, so the values it finds come from the service and not from memory of the
    // first one.
    SecretServiceCredentialStore another;
    ASSERT_TRUE (another.lookup ("account-a", found, error)) << error;
    EXPECT_EQ (found.value_or (""), storedPassword + "2");
    ASSERT_TRUE (another.lookup ("account-b", found, error)) << error;
    EXPECT_EQ (found.value_or (""), "other");

    ASSERT_TRUE (store.remove ("account-a", error)) << error;
    // Removing what is no longer there succeeds as well.
    ASSERT_TRUE (store.remove ("account-a", error)) << error;
    // At this point found still holds "other" from the lookup before, so the check below also
    // shows that a lookup clears an old value.
    ASSERT_TRUE (another.lookup ("account-a", found, error)) << error;
    EXPECT_FALSE (found.has_value());
    EXPECT_TRUE (CredentialStore::createDefault()->isPersistent());
}

TEST_F (InKeyring, PasswordLivesOnlyInTheKeyring)
{
    ScratchFolder folder;
    const auto file = folder.child ("Application Support/Tallowmere/Rackweave/user.xml");
    LogCapture log (folder.child ("log.txt"));
    {
        UserSettings settings (file, std::make_shared<SecretServiceCredentialStore>());
        settings.setValue ("password", storedPassword);
        EXPECT_TRUE (settings.isPasswordSaved());
        settings.setValue ("email", "user@example.com");
    }
    UserSettings again (file, std::make_shared<SecretServiceCredentialStore>());
    EXPECT_EQ (again.getValue ("password"), storedPassword);
    log.text();
    // Both forms are searched for, as Base64 hides nothing. The log lies in the same folder and is
    // covered too.
    for (auto& needle : { storedPassword, plainPassword })
        EXPECT_TRUE (rkw::test::filesContaining (folder.get(), needle).isEmpty()) << needle;

    // An empty password clears the stored one, as a new settings object reading the keyring shows.
    again.setValue ("password", "");
    EXPECT_EQ (UserSettings (file, std::make_shared<SecretServiceCredentialStore>()).getValue ("password"), "");
}

TEST_F (InKeyring, LegacyAndCorruptFilesGiveUpTheirPassword)
{
    ScratchFolder folder;
    LogCapture log (folder.child ("log.txt"));
    const auto legacy = folder.child ("a/user.xml");
    legacy.create();
    legacy.replaceWithText ("<user><settings password=\"" + storedPassword + "\" delaySize=\"4\"/></user>");
    // The first object takes the password out of the old file and into the keyring. The second one
    // has to get it from there, because the search at the end finds it in no file.
    EXPECT_EQ (UserSettings (legacy, std::make_shared<SecretServiceCredentialStore>()).getValue ("password"), storedPassword);
    EXPECT_EQ (UserSettings (legacy, std::make_shared<SecretServiceCredentialStore>()).getValue ("password"), storedPassword);

    const auto corrupt = folder.child ("b/user.xml");
    corrupt.create();
    // Cut off before its closing tags, so it cannot be parsed and the settings start from their
    // defaults.
    corrupt.replaceWithText ("<user><settings password=\"" + storedPassword + "\" delaySize=\"4\"");
    UserSettings fresh (corrupt, std::make_shared<SecretServiceCredentialStore>());
    EXPECT_EQ (fresh.getDelayMs(), 1800.0);
    // The broken file is kept under another name. That copy lies in the searched folder, so it too
    // must be free of the password.
    EXPECT_EQ (corrupt.getParentDirectory().findChildFiles (juce::File::findFiles, false, "user.xml.bad-*").size(), 1);

    log.text();
    for (auto& needle : { storedPassword, plainPassword })
        EXPECT_TRUE (rkw::test::filesContaining (folder.get(), needle).isEmpty()) << needle;
}

TEST_F (InKeyring, AHungServiceHoldsNoSettingAndThePasswordArrivesOnceItAnswers)
{
    ScratchFolder folder;
    const auto file = folder.child ("user.xml");
    {
        UserSettings settings (file, std::make_shared<SecretServiceCredentialStore>());
        settings.setValue ("password", storedPassword);
        ASSERT_TRUE (settings.isPasswordSaved());
    }
    // The password has to be in the keyring before this point. From here on a call to the service
    // hangs until resume.
    rkw::test::StoppedSecretService stopped;
    ASSERT_TRUE (stopped.isStopped()) << "no Secret Service process to stop";

    auto watched = std::make_shared<WatchedStore>();
    UserSettings settings (file, watched);
    Heard heard (settings);
    const auto started = juce::Time::getMillisecondCounter();
    settings.readPasswordInBackground();
    // No value means not read yet, which is different from an empty text, meaning read and none
    // found.
    EXPECT_FALSE (settings.getPasswordIfRead().has_value());
    EXPECT_LT (since (started), 1000u) << "the caller waited on the keyring";
    // Waiting for the lookup makes sure that the settings below are used while the store really
    // hangs.
    ASSERT_TRUE (rkw::test::pumpUntil ([&] { return watched->lookups.load() == 1; }, 5000)) << "no lookup went out";
    // Every other setting stays readable and writable while the store hangs.
    const auto asked = juce::Time::getMillisecondCounter();
    EXPECT_EQ (settings.getValue ("delaySize"), "6");
    settings.setValue ("delaySize", 3);
    EXPECT_EQ (settings.getIntValue ("delaySize"), 3);
    EXPECT_LT (since (asked), 1000u) << "a setting waited on the keyring";
    // Gives a message sent too early the time to arrive, as it would go unseen without pumping.
    rkw::test::pumpFor (300);
    EXPECT_FALSE (heard.messages.contains (UserSettings::passwordReadMessage));

    stopped.resume();
    ASSERT_TRUE (rkw::test::pumpUntil ([&] { return heard.messages.contains (UserSettings::passwordReadMessage); }, 25000));
    EXPECT_EQ (settings.getPasswordIfRead().value_or (""), storedPassword);
    EXPECT_EQ (settings.getValue ("password"), storedPassword);
    EXPECT_TRUE (settings.isPasswordSaved());
}

TEST_F (InKeyring, AServiceThatNeverAnswersEndsTheReadWithinItsTimeOut)
{
    ScratchFolder folder;
    const auto file = folder.child ("user.xml");
    LogCapture log (folder.child ("log.txt"));
    {
        UserSettings settings (file, std::make_shared<SecretServiceCredentialStore>());
        settings.setValue ("password", storedPassword);
    }
    rkw::test::StoppedSecretService stopped;
    ASSERT_TRUE (stopped.isStopped());

    // The store gives up after 1500 ms, which the log line below gives as 1.5 s. The lower limit
    // of 1400 leaves 100 ms for inexact timing.
    UserSettings settings (file, std::make_shared<SecretServiceCredentialStore> (1500));
    Heard heard (settings);
    const auto started = juce::Time::getMillisecondCounter();
    settings.readPasswordInBackground();
    ASSERT_TRUE (rkw::test::pumpUntil ([&] { return heard.messages.contains (UserSettings::passwordReadMessage); }, 20000));
    EXPECT_GE (since (started), 1400u);
    // The "?" would mean that the read never ended. An empty text means that it ended without a
    // password.
    EXPECT_EQ (settings.getPasswordIfRead().value_or ("?"), "");
    EXPECT_FALSE (settings.isPasswordSaved()) << "the field then says the password is kept for this session only";
    EXPECT_EQ (log.count ("user settings, ERROR, password could not be read: the secret service did not answer within 1.5 s"), 1);

    // A settings object going away does not wait for the service.
    auto closing = std::make_unique<UserSettings> (file, std::make_shared<SecretServiceCredentialStore>());
    closing->readPasswordInBackground();
    const auto closed = juce::Time::getMillisecondCounter();
    // Destroys the settings while their lookup is still waiting for the stopped service.
    closing.reset();
    EXPECT_LT (since (closed), 5000u);
}
