#pragma once

#include "CredentialStore.h"
#include "StreamFormat.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <utility>
#include <vector>

namespace rkw
{
// The user's settings, watch lists and rack-server list, kept in user.xml
// (root "user" with "settings", "serverData" and "serverListings"). Every
// change is written to disk at once through a temporary file and a rename;
// changes through setValue are announced with "settings updated".
//
// The "password" setting never reaches the file: it lives in a credential
// store, or for this process only when no store keeps it.
class UserSettings : public juce::ActionBroadcaster
{
public:
    // The two addresses every default server entry shares (configuration of
    // the build: RACKWEAVE_DEFAULT_SERVER_ADDR and RACKWEAVE_DEFAULT_AWS_ADDR,
    // otherwise loopback, where the rack simulator listens).
    struct DefaultServers
    {
        juce::String primaryAddress;
        juce::String cloudRouteAddress;
        static DefaultServers fromEnvironment();
    };

    struct ServerEntry
    {
        juce::String name, ipAddr;
        int port = 0;
        juce::String awsAddr;
        int awsPort = 0;
    };

    // user.xml of the data folders, the platform's credential store.
    UserSettings();
    UserSettings (const juce::File& file, std::shared_ptr<CredentialStore> credentials,
                  DefaultServers defaults = DefaultServers::fromEnvironment());
    ~UserSettings() override;

    // Writes the whole document; false when nothing could be written.
    bool save();

    void setValue (const juce::String& name, const juce::var& value);
    // Sets the attribute in memory only: no save, no "settings updated". It
    // reaches user.xml with the next save.
    void setValueWithoutSaving (const juce::String& name, int value);
    juce::String getValue (const juce::String& name) const;
    int getIntValue (const juce::String& name) const;

    std::vector<std::pair<int, juce::String>> getWatchList (const juce::String& serverName) const;
    void addToWatchList (const juce::String& serverName, int equipId, const juce::String& unitName);
    void removeFromWatchList (const juce::String& serverName, int equipId);

    bool isStudioServer() const;
    double getDelayMs() const;
    StreamFormat getFormat() const;
    int getUserTimeoutSeconds() const;

    // Replaces the server entries by the web server list (an array of
    // objects); any other value keeps the entries as they are.
    void setServerList (const juce::var& servers);
    std::vector<ServerEntry> getServerEntries() const;
    // The entry "server" selects; none when the index lies outside the list.
    std::optional<ServerEntry> getSelectedServer() const;

    // False while the password can only be kept for this session: no store
    // that outlives the process, or the store failed to read or keep it.
    bool isPasswordSaved() const;

    // The password once it has been read from the store (or set), without
    // waiting for the store; none while it is still unknown.
    std::optional<juce::String> getPasswordIfRead() const;
    // Reads the password on a thread of its own, so that a locked or hung
    // keyring never holds the caller; "password read" follows once it is
    // known (at once when it already is).
    void readPasswordInBackground();
    juce::File getFile() const { return file; }

    // The default value of every setting added at start, in file order.
    static std::vector<std::pair<juce::String, juce::String>> defaultSettings();

    // A whole integer read the way every integer setting is read: optional
    // sign, then digits; anything else gives 0.
    static int parseLeadingInt (const juce::String& text);
    // The text with every password attribute cut out, for copies of
    // unreadable files.
    static std::string stripPasswordAttributes (const std::string& text);

    // The "password" setting holds the Base64 of the password's UTF-8 text,
    // the form the service receives; these convert between it and the plain
    // text (empty stays empty).
    static juce::String passwordSettingFor (const juce::String& plain);
    static juce::String plainPasswordOf (const juce::String& setting);

    static constexpr const char* updatedMessage = "settings updated";
    static constexpr const char* passwordReadMessage = "password read";

private:
    void load();
    void keepUnreadableFile (const std::string& content);
    void keepFileThatCannotBeRead (const juce::String& why);
    void moveLegacyPassword();
    bool storePassword (const juce::String& password);
    juce::String readPassword() const;
    juce::XmlElement* findServerData (const juce::String& serverName) const;
    static ServerEntry entryFrom (const juce::XmlElement& info);

    juce::File file;
    std::unique_ptr<juce::XmlElement> document;
    juce::XmlElement* settings = nullptr;
    juce::XmlElement* serverData = nullptr;
    juce::XmlElement* serverListings = nullptr;
    juce::CriticalSection settingsLock;

    std::shared_ptr<CredentialStore> credentials;
    DefaultServers defaultServers;
    mutable std::optional<juce::String> password;
    mutable bool passwordLoaded = false;
    mutable bool passwordSaved = true;
    // One read of the store at a time; the settings lock is never held while
    // the store is asked.
    mutable std::mutex passwordReadLock;
    std::thread passwordReader;
    // Set when a file that cannot be read, or not be parsed and not be kept
    // aside, is found: it is then never overwritten.
    bool fileLocked = false;
};
}
