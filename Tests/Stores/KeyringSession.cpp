#include "KeyringSession.h"

#include <gio/gio.h>

#include <csignal>
#include <cstdlib>

namespace rkw::test
{
namespace
{
constexpr const char* sessionMarker = "RKW_IN_KEYRING_SESSION";
}

bool KeyringSession::inside()
{
    const char* marker = std::getenv (sessionMarker);
    return marker != nullptr && juce::String (marker) == "1";
}

bool KeyringSession::rerunInside (const juce::String& filter, juce::String& output)
{
    for (auto* tool : { "dbus-run-session", "gnome-keyring-daemon" })
        if (std::system ((juce::String ("command -v ") + tool + " >/dev/null").toRawUTF8()) != 0)
        {
            output = juce::String (tool) + " is missing";
            return false;
        }

    const auto home = juce::File::createTempFile ("keyring-home");
    home.createDirectory();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // A throw-away home holds the keyring; gnome-keyring unlocks it with a
    // fixed password read from stdin and offers only the Secret Service. On a
    // busy machine its start now and then never completes, so each attempt
    // has a deadline and a second one follows; the whole run has one too, so
    // that reading the output cannot wait for ever.
    const juce::StringArray args {
        "timeout", "-k", "10", "170",
        "env", "-u", "XDG_RUNTIME_DIR", "-u", "DBUS_SESSION_BUS_ADDRESS",
        "HOME=" + home.getFullPathName(),
        "XDG_DATA_HOME=" + home.getChildFile ("data").getFullPathName(),
        "XDG_CONFIG_HOME=" + home.getChildFile ("config").getFullPathName(),
        juce::String (sessionMarker) + "=1",
        "dbus-run-session", "--",
        "sh", "-c",
        "for attempt in 1 2; do printf test | timeout -k 5 40 gnome-keyring-daemon --unlock --components=secrets"
        " >/dev/null 2>&1 && exec \"$0\" \"$@\"; done; exit 97",
        self, "--gtest_filter=" + filter
    };
    juce::ChildProcess child;
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        output = "the session could not be started";
        home.deleteRecursively();
        return false;
    }
    output = child.readAllProcessOutput();
    const bool finished = child.waitForProcessToFinish (200000);
    home.deleteRecursively();
    return finished && child.getExitCode() == 0 && output.contains ("[  PASSED  ]") && ! output.contains ("[  SKIPPED ]");
}

int KeyringSession::secretServicePid()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr)
    {
        g_clear_error (&error);
        return 0;
    }
    GVariant* reply = g_dbus_connection_call_sync (bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                                   g_variant_new ("(s)", "org.freedesktop.secrets"),
                                                   G_VARIANT_TYPE ("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref (bus);
    if (reply == nullptr)
    {
        g_clear_error (&error);
        return 0;
    }
    guint32 pid = 0;
    g_variant_get (reply, "(u)", &pid);
    g_variant_unref (reply);
    return (int) pid;
}

bool KeyringSession::awaitSecretService (int timeoutMs)
{
    // The unlocking start returns once the daemon runs, and the daemon takes
    // its bus name a moment later. A request sent before that would have the
    // bus start a second, locked daemon of its own, which then prompts for
    // its password. So the name is watched without asking for a start.
    struct Wait
    {
        GMainLoop* loop;
        bool owned = false;
    };
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default (context);
    Wait wait { g_main_loop_new (context, FALSE) };
    const guint watch = g_bus_watch_name (
        G_BUS_TYPE_SESSION, "org.freedesktop.secrets", G_BUS_NAME_WATCHER_FLAGS_NONE,
        [] (GDBusConnection*, const gchar*, const gchar*, gpointer data) {
            auto* w = static_cast<Wait*> (data);
            w->owned = true;
            g_main_loop_quit (w->loop);
        },
        nullptr, &wait, nullptr);
    GSource* deadline = g_timeout_source_new (guint (timeoutMs));
    g_source_set_callback (
        deadline,
        [] (gpointer data) -> gboolean {
            g_main_loop_quit (static_cast<Wait*> (data)->loop);
            return G_SOURCE_REMOVE;
        },
        &wait, nullptr);
    g_source_attach (deadline, context);
    g_main_loop_run (wait.loop);
    g_source_destroy (deadline);
    g_source_unref (deadline);
    g_bus_unwatch_name (watch);
    // The unwatch is completed by the context, which is ours alone.
    while (g_main_context_iteration (context, FALSE))
    {
    }
    g_main_loop_unref (wait.loop);
    g_main_context_pop_thread_default (context);
    g_main_context_unref (context);
    return wait.owned;
}

StoppedSecretService::StoppedSecretService() : pid (KeyringSession::secretServicePid())
{
    stopped = pid > 0 && ::kill (pid, SIGSTOP) == 0;
}

StoppedSecretService::~StoppedSecretService()
{
    resume();
}

void StoppedSecretService::resume()
{
    if (stopped)
        ::kill (pid, SIGCONT);
    stopped = false;
}
}
