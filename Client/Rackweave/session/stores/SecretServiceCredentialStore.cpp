/*
 * Keeps passwords in the desktop keyring through blocking libsecret calls, each with a time limit.
 * store, lookup and remove wrap their call in a PendingCall, hand its cancellable to libsecret and
 * let check turn the reported GError into a result and an error text. The cancellables of running
 * calls are kept in a set under pendingLock, so cancelPending can end them from another thread.
 * createDefault falls back to a store in memory when there is no session bus to reach the keyring
 * by.
 */
#include "SecretServiceCredentialStore.h"
#include "InMemoryCredentialStore.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace rkw
{
namespace
{
const SecretSchema* schema()
{
    // Static, because libsecret gets a pointer to it with each call. The attribute list ends at
    // the null name, and the calls below must pass exactly these names. With SECRET_SCHEMA_NONE
    // the schema name takes part in the match too, so changing it would hide passwords stored
    // before.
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
    // No GError means success, and error keeps what it held.
    if (gerror == nullptr)
        return true;
    error = juce::String::fromUTF8 (gerror->message != nullptr ? gerror->message : "unknown error");
    g_error_free (gerror);
    return false;
}
}

// One call's cancellable: cancelled when the time-out passes or the store
// cancels its pending calls, whichever comes first.
class SecretServiceCredentialStore::PendingCall
{
public:
    // Registers the cancellable first and starts the watchdog last, when everything the thread
    // uses exists.
    explicit PendingCall (SecretServiceCredentialStore& s) : store (s), cancellable (g_cancellable_new())
    {
        {
            // Insertion and the look at closing happen under one lock, so cancelPending either
            // finds this call in the set or has already set closing. In the second case the
            // cancellable starts out cancelled and the libsecret call fails instead of waiting.
            const std::lock_guard<std::mutex> g (store.pendingLock);
            store.pending.insert (cancellable);
            if (store.closing)
                g_cancellable_cancel (cancellable);
        }
        watchdog = std::thread ([this] {
            std::unique_lock<std::mutex> l (lock);
            // The predicate makes a spurious wake-up harmless and also catches a call that
            // finished before the wait began. False comes back only when the time has run out with
            // finished still unset.
            if (! wake.wait_for (l, std::chrono::milliseconds (store.timeoutMs), [this] { return finished; }))
            {
                // Set before the cancel, so that check already finds it when the cancelled call
                // returns.
                timedOut = true;
                g_cancellable_cancel (cancellable);
            }
        });
    }

    // Must run after the libsecret call has returned, since it releases the cancellable that call
    // uses.
    ~PendingCall()
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            finished = true;
        }
        wake.notify_one();
        // Waits for the watchdog before the cancellable is released, as the thread may be about to
        // cancel it. The notify ends its wait early, so a quick call does not sit out the
        // time-out.
        watchdog.join();
        {
            const std::lock_guard<std::mutex> g (store.pendingLock);
            // Taken out of the set before the unref; otherwise cancelPending could reach a freed
            // object.
            store.pending.erase (cancellable);
        }
        g_object_unref (cancellable);
    }

    GCancellable* get() const { return cancellable; }

    // The error text of a call that failed: a time-out says so in words.
    bool check (GError* gerror, juce::String& error)
    {
        bool hadTimeOut;
        {
            const std::lock_guard<std::mutex> l (lock);
            hadTimeOut = timedOut;
        }
        // A call that succeeded just as the time ran out has no GError and still counts as a
        // success. A cancel by cancelPending keeps libsecret's own message.
        if (gerror != nullptr && hadTimeOut)
        {
            g_error_free (gerror);
            error = "the secret service did not answer within " + juce::String (store.timeoutMs / 1000.0, 1) + " s";
            return false;
        }
        return takeError (gerror, error);
    }

private:
    SecretServiceCredentialStore& store;
    GCancellable* cancellable;
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false, timedOut = false;
    std::thread watchdog;
};

SecretServiceCredentialStore::SecretServiceCredentialStore (int t) : timeoutMs (t)
{
}

SecretServiceCredentialStore::~SecretServiceCredentialStore()
{
    cancelPending();
}

void SecretServiceCredentialStore::cancelPending()
{
    // Held across the loop, so no PendingCall can leave the set and free its cancellable
    // meanwhile.
    const std::lock_guard<std::mutex> g (pendingLock);
    closing = true;
    for (auto* c : pending)
        g_cancellable_cancel (static_cast<GCancellable*> (c));
}

bool SecretServiceCredentialStore::sessionBusAvailable()
{
    if (const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return true;
    // Without the address variable, the socket named "bus" in the user's runtime folder tells
    // whether there is a session bus.
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0)
        return juce::File (juce::String::fromUTF8 (runtime)).getChildFile ("bus").exists();
    return false;
}

bool SecretServiceCredentialStore::store (const juce::String& account, const juce::String& secret, juce::String& error)
{
    GError* gerror = nullptr;
    const auto label = "Rackweave password (" + account + ")";
    PendingCall call (*this);
    const gboolean ok = secret_password_store_sync (schema(), SECRET_COLLECTION_DEFAULT, label.toRawUTF8(),
                                                    secret.toRawUTF8(), call.get(), &gerror,
                                                    "application", applicationName,
                                                    "account", account.toRawUTF8(), nullptr);
    if (! call.check (gerror, error))
        return false;
    // A false result can come without a GError, so it needs its own text.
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
    PendingCall call (*this);
    gchar* found = secret_password_lookup_sync (schema(), call.get(), &gerror,
                                                "application", applicationName,
                                                "account", account.toRawUTF8(), nullptr);
    if (! call.check (gerror, error))
    {
        if (found != nullptr)
            secret_password_free (found);
        return false;
    }
    // Null without an error means that no password is filed for the account: the lookup succeeds
    // with an empty optional, which keeps "none" apart from "could not ask".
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
    PendingCall call (*this);
    secret_password_clear_sync (schema(), call.get(), &gerror,
                                "application", applicationName,
                                "account", account.toRawUTF8(), nullptr);
    // Clearing nothing is not an error: only a reported failure counts.
    return call.check (gerror, error);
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
