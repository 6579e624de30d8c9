#include "InMemoryCredentialStore.h"
#include "SecretServiceCredentialStore.h"
#include "StoreTestSupport.h"
#include "UserSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

using rkw::CredentialStore;
using rkw::SecretServiceCredentialStore;
using rkw::UserSettings;
using rkw::test::LogCapture;
using rkw::test::ScratchFolder;
using rkw::test::ScopedEnv;

namespace
{
constexpr const char* sessionMarker = "RKW_IN_KEYRING_SESSION";

bool insideKeyringSession()
{
    const char* marker = std::getenv (sessionMarker);
    return marker != nullptr && juce::String (marker) == "1";
}

const juce::String storedPassword = "a2V5cmluZy1zZWNyZXQtNzc=";  // Base64 of "keyring-secret-77"
const juce::String plainPassword = "keyring-secret-77";

// The tests below only run inside the private session that this one starts.
class InKeyring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! insideKeyringSession())
            GTEST_SKIP() << "runs inside the session that SecretService.RealServiceInPrivateSession starts";
    }
};
}

TEST (SecretService, RealServiceInPrivateSession)
{
    if (insideKeyringSession())
        GTEST_SKIP();
    for (auto* tool : { "dbus-run-session", "gnome-keyring-daemon" })
        ASSERT_EQ (std::system ((juce::String ("command -v ") + tool + " >/dev/null").toRawUTF8()), 0) << tool << " is missing";

    ScratchFolder home;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // A throw-away home holds the keyring; gnome-keyring unlocks it with a
    // fixed password read from stdin and offers only the Secret Service. On a
    // busy machine its start now and then never completes, so each attempt
    // has a deadline and a second one follows; the whole run has one too, so
    // that reading the output cannot wait for ever.
    const juce::StringArray args {
        "timeout", "-k", "10", "170",
        "env", "-u", "XDG_RUNTIME_DIR", "-u", "DBUS_SESSION_BUS_ADDRESS",
        "HOME=" + home.get().getFullPathName(),
        "XDG_DATA_HOME=" + home.child ("data").getFullPathName(),
        "XDG_CONFIG_HOME=" + home.child ("config").getFullPathName(),
        juce::String (sessionMarker) + "=1",
        "dbus-run-session", "--",
        "sh", "-c",
        "for attempt in 1 2; do printf test | timeout -k 5 40 gnome-keyring-daemon --unlock --components=secrets"
        " >/dev/null 2>&1 && exec \"$0\" \"$@\"; done; exit 97",
        self, "--gtest_filter=InKeyring.*"
    };
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (200000)) << output;
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ]")) << output;
    EXPECT_FALSE (output.contains ("[  SKIPPED ]")) << output;
    EXPECT_FALSE (output.contains (plainPassword)) << output;
}

TEST (CredentialStoreChoice, NoSessionBusMeansMemoryOnly)
{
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
    ASSERT_TRUE (store.lookup ("account-a", found, error)) << error;
    EXPECT_FALSE (found.has_value());

    ASSERT_TRUE (store.store ("account-a", storedPassword, error)) << error;
    ASSERT_TRUE (store.store ("account-b", "other", error)) << error;
    ASSERT_TRUE (store.store ("account-a", storedPassword + "2", error)) << error;

    SecretServiceCredentialStore another;
    ASSERT_TRUE (another.lookup ("account-a", found, error)) << error;
    EXPECT_EQ (found.value_or (""), storedPassword + "2");
    ASSERT_TRUE (another.lookup ("account-b", found, error)) << error;
    EXPECT_EQ (found.value_or (""), "other");

    ASSERT_TRUE (store.remove ("account-a", error)) << error;
    ASSERT_TRUE (store.remove ("account-a", error)) << error;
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
    for (auto& needle : { storedPassword, plainPassword })
        EXPECT_TRUE (rkw::test::filesContaining (folder.get(), needle).isEmpty()) << needle;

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
    EXPECT_EQ (UserSettings (legacy, std::make_shared<SecretServiceCredentialStore>()).getValue ("password"), storedPassword);
    EXPECT_EQ (UserSettings (legacy, std::make_shared<SecretServiceCredentialStore>()).getValue ("password"), storedPassword);

    const auto corrupt = folder.child ("b/user.xml");
    corrupt.create();
    corrupt.replaceWithText ("<user><settings password=\"" + storedPassword + "\" delaySize=\"4\"");
    UserSettings fresh (corrupt, std::make_shared<SecretServiceCredentialStore>());
    EXPECT_EQ (fresh.getDelayMs(), 1800.0);
    EXPECT_EQ (corrupt.getParentDirectory().findChildFiles (juce::File::findFiles, false, "user.xml.bad-*").size(), 1);

    log.text();
    for (auto& needle : { storedPassword, plainPassword })
        EXPECT_TRUE (rkw::test::filesContaining (folder.get(), needle).isEmpty()) << needle;
}
