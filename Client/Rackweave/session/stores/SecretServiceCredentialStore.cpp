#include "SecretServiceCredentialStore.h"
#include "InMemoryCredentialStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>

namespace rkw
{
namespace
{
const SecretSchema* schema()
{
    static const SecretSchema s = {
        "com.tallowmere.Rackweave.Password",
        SECRET_SCHEMA_NONE,
        {
            { "application", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
    };
    return &s;
}

constexpr const char* applicationName = "Rackweave";

// Takes over a GError: its message as the reason, then frees it.
bool takeError (GError* gerror, juce::String& error)
{
    if (gerror == nullptr)
        return true;
    error = juce::String::fromUTF8 (gerror->message != nullptr ? gerror->message : "unknown error");
    g_error_free (gerror);
    return false;
}
}

SecretServiceCredentialStore::SecretServiceCredentialStore() = default;

bool SecretServiceCredentialStore::sessionBusAvailable()
{
    if (const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return true;
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0)
        return juce::File (juce::String::fromUTF8 (runtime)).getChildFile ("bus").exists();
    return false;
}

bool SecretServiceCredentialStore::store (const juce::String& account, const juce::String& secret, juce::String& error)
{
    GError* gerror = nullptr;
    const auto label = "Rackweave password (" + account + ")";
    const gboolean ok = secret_password_store_sync (schema(), SECRET_COLLECTION_DEFAULT, label.toRawUTF8(),
                                                    secret.toRawUTF8(), nullptr, &gerror,
                                                    "application", applicationName,
                                                    "account", account.toRawUTF8(), nullptr);
    if (! takeError (gerror, error))
        return false;
    if (! ok)
    {
        error = "the secret service refused to store the password";
        return false;
    }
    return true;
}

bool SecretServiceCredentialStore::lookup (const juce::String& account, std::optional<juce::String>& secret, juce::String& error)
{
    GError* gerror = nullptr;
    gchar* found = secret_password_lookup_sync (schema(), nullptr, &gerror,
                                                "application", applicationName,
                                                "account", account.toRawUTF8(), nullptr);
    if (! takeError (gerror, error))
    {
        if (found != nullptr)
            secret_password_free (found);
        return false;
    }
    if (found == nullptr)
        secret.reset();
    else
    {
        secret = juce::String::fromUTF8 (found);
        // Wipes the service's copy before it is freed.
        secret_password_free (found);
    }
    return true;
}

bool SecretServiceCredentialStore::remove (const juce::String& account, juce::String& error)
{
    GError* gerror = nullptr;
    secret_password_clear_sync (schema(), nullptr, &gerror,
                                "application", applicationName,
                                "account", account.toRawUTF8(), nullptr);
    // Clearing nothing is not an error: only a reported failure counts.
    return takeError (gerror, error);
}

std::shared_ptr<CredentialStore> CredentialStore::createDefault()
{
    // Without a session bus libsecret would try to autolaunch one; that is
    // no use to a plug-in and can hang a headless host.
    if (SecretServiceCredentialStore::sessionBusAvailable())
        return std::make_shared<SecretServiceCredentialStore>();
    return std::make_shared<InMemoryCredentialStore>();
}
}
