/*
 * Keeps the user's settings, server list and watch lists in one XML document that is read at
 * construction, completed with defaults and written back by save. The password takes its own way:
 * setValue and getValue divert it to the CredentialStore, and save moves one found in the document
 * there before writing. settingsLock guards the document and the password state; it is re-entrant,
 * and methods here call each other while holding it. passwordReadLock admits one reader at a time
 * to the credential store and is taken before settingsLock. Once fileLocked is set, nothing is
 * written for the rest of the session.
 */
#include "UserSettings.h"

#include "AtomicFileWriter.h"
#include "BoundedXml.h"
#include "DataPaths.h"
#include "DisplayText.h"
#include "LogText.h"
#include "NumberText.h"
#include "Utf8Text.h"

#include <cctype>
#include <cmath>
#include <climits>
#include <cstdlib>

namespace rkw
{
namespace
{
// How a default comes about: text is taken from the table, homeFolder and logFile are worked out
// at run time because they depend on the machine, and notAdded rows are passed over when defaults
// are filled in.
enum class Default { text, homeFolder, logFile, notAdded };

struct SettingRow
{
    // The attribute name in the "settings" element, so it must be a valid XML name. The value
    // beside it is not used for homeFolder and logFile rows.
    const char* key;
    Default kind;
    const char* value;
};

// Every setting with its default, in the order a fresh file holds them.
// "password" and "server" are never added at start.
constexpr SettingRow settingsTable[] = {
    { "batchWavDir",              Default::homeFolder, "" },
    { "sourceWavDir",             Default::homeFolder, "" },
    { "recorderWavDir",           Default::homeFolder, "" },
    { "email",                    Default::text,       "" },
    { "password",                 Default::notAdded,   "" },
    { "delaySize",                Default::text,       "6" },
    { "format",                   Default::text,       "11" },
    { "showWizard",               Default::text,       "yes" },
    { "setServerAddr",            Default::text,       "no" },
    { "serverAddr",               Default::text,       "" },
    { "serverPort",               Default::text,       "" },
    { "timeLeftWarningSec",       Default::text,       "300" },
    { "autoProcessAfterUpload",   Default::text,       "no" },
    { "offlineSampleRate",        Default::text,       "48000" },
    { "bounceChannelFormat",      Default::text,       "1" },
    { "wavBitsPerSample",         Default::text,       "24" },
    { "dither",                   Default::text,       "1" },
    { "rtdDelayMs",               Default::text,       "40" },
    { "connDelayMs",              Default::text,       "10" },
    { "showTooltips",             Default::text,       "yes" },
    { "watchAudioAlert",          Default::text,       "no" },
    { "bounceCompleteAudioAlert", Default::text,       "no" },
    { "syncPlaybackToDaw",        Default::text,       "no" },
    { "enableIdleTimeout",        Default::text,       "yes" },
    { "cacheSourcesOnServer",     Default::text,       "yes" },
    { "storeBouncesOnServer",     Default::text,       "yes" },
    { "autoDownloadBounces",      Default::text,       "yes" },
    { "userTimeout",              Default::text,       "3" },
    { "uiSize",                   Default::text,       "2" },
    { "cleanShutdown",            Default::text,       "yes" },
    { "logToFile",                Default::text,       "no" },
    { "logFileName",              Default::logFile,    "" },
    { "fileTailSize",             Default::text,       "1" },
    { "route",                    Default::text,       "1" },
    { "detectFTRT",               Default::text,       "yes" },
    { "server",                   Default::notAdded,   "0" },
};

struct DefaultServerRow
{
    // Name and port only: the addresses come from DefaultServers, and the port serves both the
    // direct and the "aws" address.
    const char* name;
    int port;
};

// The server list until the web list replaces it: the maker's rack first.
constexpr DefaultServerRow defaultServerTable[] = {
    { "Tallowmere", 47300 },
    { "Dunmarrow",  47303 },
    { "Quillmoor",  47302 },
};

struct DelayRow
{
    int delaySize;
    double milliseconds;
};

// "delaySize" choices as the connection tab labels them; 5 and anything else give 1200.
constexpr DelayRow delayTable[] = {
    { 2, 340.0 },
    { 3, 600.0 },
    { 4, 1000.0 },
    { 6, 1800.0 },
    { 7, 2500.0 },
};
constexpr double defaultDelayMs = 1200.0;

// Server names of the partner studios.
constexpr const char* studioNames[] = { "Quillmoor", "Dunmarrow" };

// Reads and writes under this key go to the credential store; code that touches attributes
// directly must keep it out of the document.
constexpr const char* passwordKey = "password";

juce::String defaultValue (const SettingRow& row)
{
    switch (row.kind)
    {
        case Default::homeFolder: return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
        case Default::logFile:    return DataPaths::defaultLogFile().getFullPathName();
        case Default::text:
        case Default::notAdded:   break;
    }
    return row.value;
}

juce::String environmentOr (const char* name, const char* fallback)
{
    // A variable that is set but empty counts as not set.
    const char* value = std::getenv (name);
    return juce::String::fromUTF8 (value != nullptr && *value != 0 ? value : fallback);
}

void log (const juce::String& line)
{
    juce::Logger::writeToLog (" user settings, " + line);
}

// A port from a server list entry: a whole number 0..65535, as a number or as
// digits. Anything else (a fraction, a number beyond any port, text) is logged
// and reads as 0, the value of a missing port: converting it as it stands
// would be undefined for numbers beyond int.
int portFrom (const juce::var& entry, const juce::Identifier& key)
{
    const auto value = entry.getProperty (key, juce::var());
    // A missing port is no error and is not logged.
    if (value.isVoid())
        return 0;
    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto number = static_cast<double> (value);
        // The range is tested before the cast, and a NaN fails the comparisons. 47300.0 passes as
        // 47300; 47300.5 is refused because it differs from its floor.
        if (number >= 0.0 && number <= 65535.0 && number == std::floor (number))
            return static_cast<int> (number);
    }
    else if (value.isString())
    {
        const auto text = value.toString().trim();
        // At most five digits, so getIntValue cannot overflow before the range test: "65536" gets
        // that far and fails there, while "047300" is already too long.
        if (text.isNotEmpty() && text.length() <= 5 && text.containsOnly ("0123456789") && text.getIntValue() <= 65535)
            return text.getIntValue();
    }
    log ("ERROR, server list, " + LogText::outside (entry.getProperty ("name", juce::var()).toString()) + ", " + key.toString()
         + " is no port: " + juce::JSON::toString (value, true));
    return 0;
}

// Finds or creates the child; it belongs to parent, so the pointer must not be deleted or outlive
// the document.
juce::XmlElement* firstChildNamed (juce::XmlElement& parent, const juce::String& tag)
{
    if (auto* child = parent.getChildByName (tag))
        return child;
    return parent.createNewChildElement (tag);
}
}

UserSettings::DefaultServers UserSettings::DefaultServers::fromEnvironment()
{
    return { environmentOr ("RACKWEAVE_DEFAULT_SERVER_ADDR", "127.0.0.1"),
             environmentOr ("RACKWEAVE_DEFAULT_AWS_ADDR", "127.0.0.1") };
}

std::vector<std::pair<juce::String, juce::String>> UserSettings::defaultSettings()
{
    std::vector<std::pair<juce::String, juce::String>> result;
    for (auto& row : settingsTable)
        if (row.kind != Default::notAdded)
            result.emplace_back (row.key, defaultValue (row));
    return result;
}

UserSettings::UserSettings()
    : UserSettings (DataPaths::userSettingsFile(), CredentialStore::createDefault())
{
}

UserSettings::UserSettings (const juce::File& f, std::shared_ptr<CredentialStore> store, DefaultServers defaults)
    : file (f), credentials (std::move (store)), defaultServers (std::move (defaults))
{
    if (credentials == nullptr)
        credentials = CredentialStore::createDefault();
    // A first assumption until the store is used; storePassword and readPassword replace it with
    // the real outcome. It must precede load, which may store a password and set it.
    passwordSaved = credentials->isPersistent();
    load();
}

UserSettings::~UserSettings()
{
    // Cancelling first lets a background read return early, so the join does not wait for the
    // keyring. The thread uses this object and must have ended before the members go.
    credentials->cancelPending();
    if (passwordReader.joinable())
        passwordReader.join();
    save();
}

void UserSettings::load()
{
    const juce::ScopedLock sl (settingsLock);

    // A first start finds no file: that is no error, the defaults make a new one.
    bool createdNow = false;
    // An empty File means settings in memory only: no file is created, read or written.
    if (file != juce::File() && ! file.exists())
    {
        // Creates the parent folders too; a failure leaves the document in memory only.
        createdNow = file.create().wasOk() && file.existsAsFile();
    }

    if (file != juce::File() && file.isDirectory())
    {
        keepFileThatCannotBeRead ("it is a folder");
    }
    else if (file != juce::File() && file.existsAsFile())
    {
        // Whether the file could be read is what counts, not how many bytes
        // came back: a file that cannot be opened or read holds settings too.
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
        {
            keepFileThatCannotBeRead ("it cannot be opened or read");
        }
        else
        {
            // A file without content, such as one just created, yields no document and needs no
            // copy. Content that does not parse is copied aside first, because the save at the end
            // of load replaces the file.
            document = BoundedXml::parse (Utf8Text::fromBytes (bytes.getData(), bytes.getSize()));
            if (document == nullptr && bytes.getSize() > 0)
                keepUnreadableFile (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
        }
    }

    if (document == nullptr)
    {
        if (createdNow)
            log ("new file with the default settings: " + file.getFullPathName());
        else if (! fileLocked)
            log ("error, could not create or read file");
        // With a locked file too, the session runs on a fresh document, so the rest of the class
        // can rely on its three sections.
        document = std::make_unique<juce::XmlElement> ("user");
    }

    // Raw pointers into document. They stay valid because only load assigns the document and no
    // section is removed.
    settings = firstChildNamed (*document, "settings");
    serverData = firstChildNamed (*document, "serverData");
    serverListings = firstChildNamed (*document, "serverListings");

    // Only an empty list is filled, so entries from an earlier setServerList survive a restart.
    if (serverListings->getNumChildElements() == 0)
    {
        for (auto& row : defaultServerTable)
        {
            auto* info = serverListings->createNewChildElement ("serverInfo");
            info->setAttribute ("name", row.name);
            info->setAttribute ("ipAddr", defaultServers.primaryAddress);
            info->setAttribute ("port", row.port);
            info->setAttribute ("awsAddr", defaultServers.cloudRouteAddress);
            info->setAttribute ("awsPort", row.port);
        }
    }

    for (auto& row : settingsTable)
    {
        if (row.kind == Default::notAdded)
            continue;
        // An empty log file name is replaced as if it were missing. Other settings may be empty on
        // purpose, such as "email", and are left alone.
        const bool emptyLogFile = row.kind == Default::logFile && settings->getStringAttribute (row.key).isEmpty();
        if (! settings->hasAttribute (row.key) || emptyLogFile)
            settings->setAttribute (row.key, defaultValue (row));
    }

    // Index into the server list. A missing attribute parses as 0 and is not added; "7" with three
    // servers is out of range and becomes 0.
    const int server = parseLeadingInt (settings->getStringAttribute ("server"));
    if (server < 0 || server >= serverListings->getNumChildElements())
        settings->setAttribute ("server", 0);

    // Before the save, so that a password from the loaded file is not written back.
    moveLegacyPassword();
    save();
}

void UserSettings::keepUnreadableFile (const std::string& content)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    // Named by the second; should that name be taken, getNonexistentSibling finds a free one, so
    // an earlier copy is not overwritten.
    const auto aside = file.getSiblingFile (file.getFileName() + ".bad-" + stamp).getNonexistentSibling (false);
    // The copy is not read again by this class, so a password in it would stay on disk unnoticed.
    const auto stripped = stripPasswordAttributes (content);
    juce::String error;
    // The content is written to a second file and the original stays in place, since save only
    // writes to a file that exists.
    if (AtomicFileWriter::write (aside, stripped.data(), stripped.size(), error))
    {
        log ("ERROR, unreadable file moved aside: " + aside.getFullPathName());
        return;
    }
    // Without a copy the file must stay as it is.
    fileLocked = true;
    log ("ERROR, unreadable file left unchanged, saving is off: " + error);
}

void UserSettings::keepFileThatCannotBeRead (const juce::String& why)
{
    // Nothing of it can be copied aside, so it stays exactly as it is.
    fileLocked = true;
    log ("ERROR, file could not be read (" + why + "), left unchanged; settings are defaults for this session "
         "and are not saved: " + file.getFullPathName());
}

std::string UserSettings::stripPasswordAttributes (const std::string& text)
{
    // Any attribute whose name ends in "password", quoted or with its quote
    // missing (then everything to the end goes too, so no part of it survives).
    // Scanned by hand: a regular expression recurses once per character on
    // long runs and overflows the stack on a large damaged file.
    auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    auto isNameChar = [] (char c) {
        // The character functions are undefined for negative values, which bytes above 127 are
        // where char is signed.
        const auto u = static_cast<unsigned char> (c);
        return std::isalnum (u) != 0 || c == '_' || c == ':' || c == '.' || c == '-';
    };
    auto passwordAt = [&text] (std::size_t p) {
        static const char word[] = "password";
        // Reads eight bytes from p without a test; the loop below guarantees them with p + 8 <= n.
        // Case is ignored, so "userPassword" matches as well.
        for (std::size_t k = 0; k < 8; ++k)
            if (std::tolower (static_cast<unsigned char> (text[p + k])) != word[k])
                return false;
        return true;
    };

    const auto n = text.size();
    std::string out;
    out.reserve (n);
    std::size_t kept = 0;   // text before this is decided
    // Written as a sum because n - 8 would wrap around for texts shorter than eight bytes.
    for (std::size_t p = 0; p + 8 <= n; ++p)
    {
        if (! passwordAt (p))
            continue;
        auto q = p + 8;
        while (q < n && isSpace (text[q]))
            ++q;
        // Only an attribute has '=' next, spaces aside. The word in running text stays, and so
        // does a name such as "passwordHint", where a letter follows.
        if (q >= n || text[q] != '=')
            continue;
        ++q;
        while (q < n && isSpace (text[q]))
            ++q;
        if (q < n && (text[q] == '"' || text[q] == '\''))
        {
            // Only the same kind of quote closes the value, so the other kind may occur inside it.
            const auto close = text.find (text[q], q + 1);
            q = close == std::string::npos ? n : close + 1;
        }
        else
        {
            while (q < n && ! isSpace (text[q]) && text[q] != '>')
                ++q;
        }
        auto start = p;
        // Walks back to the start of the name, but not past kept, so text already dropped cannot
        // return. In a myPassword="x" b="1" the word is found at 4, q ends at 16 behind the
        // closing quote and start goes back to 2: the "a " before it is copied and scanning
        // resumes at 16.
        while (start > kept && isNameChar (text[start - 1]))
            --start;
        out.append (text, kept, start - kept);
        kept = q;
        // The loop's ++p then lands on q. q is at least p + 9 here, so the subtraction cannot
        // wrap.
        p = q - 1;
    }
    out.append (text, kept, std::string::npos);
    return out;
}

juce::String UserSettings::passwordSettingFor (const juce::String& plain)
{
    // Base64 of the UTF-8 bytes. An empty password stays empty, and plainPasswordOf turns it back
    // the same way.
    return plain.isEmpty() ? juce::String() : juce::Base64::toBase64 (plain);
}

juce::String UserSettings::plainPasswordOf (const juce::String& setting)
{
    if (setting.isEmpty())
        return {};
    juce::MemoryOutputStream out;
    // Text that is not Base64 is taken as the password itself.
    if (! juce::Base64::convertFromBase64 (out, setting))
        return setting;
    return out.toUTF8();
}

// Expects settingsLock to be held, as load and save do. It changes the document but does not write
// it; the caller saves.
void UserSettings::moveLegacyPassword()
{
    if (! settings->hasAttribute (passwordKey))
        return;
    const auto legacy = settings->getStringAttribute (passwordKey);
    // Goes even if the store then fails: storePassword keeps the password in memory for the
    // session.
    settings->removeAttribute (passwordKey);
    // An empty attribute must not reach storePassword, which would take it as an order to delete
    // the stored password.
    if (legacy.isNotEmpty())
        storePassword (legacy);
    log ("password moved to the " + credentials->getName());
}

// Returns true only if the password will outlast the session. Callers here hold settingsLock.
bool UserSettings::storePassword (const juce::String& newPassword)
{
    // Memory is set first, so the password works for this session whatever the store answers. The
    // loaded flag also tells a readPassword still waiting for the store that its result is
    // outdated.
    password = newPassword;
    passwordLoaded = true;
    juce::String error;
    // The account is the settings file's full path, so each settings file has a password of its
    // own. An empty password deletes the entry.
    const bool ok = newPassword.isEmpty() ? credentials->remove (file.getFullPathName(), error)
                                          : credentials->store (file.getFullPathName(), newPassword, error);
    passwordSaved = ok && credentials->isPersistent();
    if (! ok)
        log ("ERROR, password not saved, kept for this session only: " + error);
    else if (! passwordSaved)
        log ("password not saved, kept for this session only: no credential store");
    return passwordSaved;
}

bool UserSettings::save()
{
    const juce::ScopedLock sl (settingsLock);
    // A file deleted while the program runs is not created again by a save; only load creates it.
    if (fileLocked || file == juce::File() || ! file.existsAsFile())
        return false;
    // The password must never be in what is written, whoever put it in the document.
    if (settings != nullptr && settings->hasAttribute (passwordKey))
        moveLegacyPassword();
    juce::String error;
    if (AtomicFileWriter::write (file, document->toString(), error))
        return true;
    log ("ERROR, could not write to file: " + error);
    return false;
}

void UserSettings::setValue (const juce::String& name, const juce::var& value)
{
    if (! juce::XmlElement::isValidXmlName (name))
    {
        // Such a name would make the whole file unreadable at the next start.
        log ("ERROR, invalid setting name ignored");
        return;
    }
    {
        const juce::ScopedLock sl (settingsLock);
        juce::String text;
        // Whole numbers go through 64 bits, so large ones are not cut to int.
        if (value.isInt() || value.isInt64())
            text = juce::String (static_cast<juce::int64> (value));
        else if (value.isDouble())
            text = NumberText::format (static_cast<double> (value));
        else
            text = value.toString();

        if (name == passwordKey)
            storePassword (text);
        else
            settings->setAttribute (name, text);
        save();
    }
    // Sent once the lock's scope has closed, and whether or not the save succeeded.
    sendActionMessage (updatedMessage);
}

void UserSettings::setValueWithoutSaving (const juce::String& name, int value)
{
    // The password is refused here, because this method would put it straight into the document.
    if (! juce::XmlElement::isValidXmlName (name) || name == passwordKey)
        return;
    const juce::ScopedLock sl (settingsLock);
    // Neither saved nor announced: the value reaches the file with the next save.
    settings->setAttribute (name, value);
}

juce::String UserSettings::getValue (const juce::String& name) const
{
    // May block until the keyring answers. Do not ask for the password while holding settingsLock:
    // a thread inside readPassword needs that lock to finish, and this one would wait for it.
    if (name == passwordKey)
        return readPassword();
    const juce::ScopedLock sl (settingsLock);
    return settings->getStringAttribute (name);
}

juce::String UserSettings::readPassword() const
{
    // A second caller waits here and then finds the password loaded, so the user gets one unlock
    // prompt, not two.
    const std::lock_guard<std::mutex> reading (passwordReadLock);
    {
        const juce::ScopedLock sl (settingsLock);
        if (passwordLoaded)
            return password.value_or (juce::String());
    }
    // The store may wait on a keyring (an unlock prompt, a service that hangs):
    // every other setting stays readable meanwhile.
    juce::String error;
    std::optional<juce::String> found;
    const bool ok = credentials->lookup (file.getFullPathName(), found, error);
    const juce::ScopedLock sl (settingsLock);
    // A password set meanwhile is newer than what the store held.
    if (! passwordLoaded)
    {
        if (ok)
            password = found;
        else
            log ("ERROR, password could not be read: " + error);
        // Set after a failure too: the password then reads as empty and the store is not asked
        // again in this session.
        passwordLoaded = true;
        passwordSaved = ok && credentials->isPersistent();
    }
    return password.value_or (juce::String());
}

// Never waits for the credential store. No value means not read yet; an empty string means the
// read is done and gave no password.
std::optional<juce::String> UserSettings::getPasswordIfRead() const
{
    const juce::ScopedLock sl (settingsLock);
    if (! passwordLoaded)
        return std::nullopt;
    return password.value_or (juce::String());
}

// passwordReader is joined and replaced without a lock, so calls must come from one thread at a
// time.
void UserSettings::readPasswordInBackground()
{
    {
        const juce::ScopedLock sl (settingsLock);
        // A finished thread stays joinable until it is joined, so joinable alone does not show a
        // running read; the unset flag does.
        if (! passwordLoaded && passwordReader.joinable())
            return;   // a read is under way; its message will come
    }
    if (getPasswordIfRead().has_value())
    {
        // The password is already known, so the listener gets the same message without a new
        // thread.
        sendActionMessage (passwordReadMessage);
        return;
    }
    // Assigning to a std::thread that is still joinable would end the program.
    if (passwordReader.joinable())
        passwordReader.join();
    passwordReader = std::thread ([this] {
        readPassword();
        sendActionMessage (passwordReadMessage);
    });
}

// Reads leading white space, one sign and digits, and ignores what follows: " -12ms" gives -12,
// while an empty text or "yes" gives 0.
int UserSettings::parseLeadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Cannot overflow 64 bits, since value is at most INT_MAX + 1 beforehand. That limit is
        // one above INT_MAX so that "-2147483648" comes out exactly; a positive value is brought
        // down to INT_MAX at the return.
        value = value * 10 + (*p - '0');
        // Saturate instead of overflowing on absurd digit runs.
        if (value > static_cast<juce::int64> (INT_MAX) + 1)
            value = static_cast<juce::int64> (INT_MAX) + 1;
        ++p;
    }
    if (negative)
        value = -value;
    return static_cast<int> (juce::jlimit (static_cast<juce::int64> (INT_MIN), static_cast<juce::int64> (INT_MAX), value));
}

int UserSettings::getIntValue (const juce::String& name) const
{
    // A missing setting reads as 0, which callers cannot tell from a stored "0".
    return parseLeadingInt (getValue (name));
}

// Expects settingsLock to be held while it runs and while the pointer is used. The name must match
// exactly, and the first match wins.
juce::XmlElement* UserSettings::findServerData (const juce::String& serverName) const
{
    for (auto* server : serverData->getChildIterator())
        if (server->getStringAttribute ("name") == serverName)
            return server;
    return nullptr;
}

std::vector<std::pair<int, juce::String>> UserSettings::getWatchList (const juce::String& serverName) const
{
    const juce::ScopedLock sl (settingsLock);
    // Filled with copies, so the caller needs no lock to use the result.
    std::vector<std::pair<int, juce::String>> result;
    if (auto* server = findServerData (serverName))
        if (auto* list = server->getChildByName ("watchEquipIds"))
            for (auto* equip : list->getChildIterator())
                if (equip->hasAttribute ("equipId"))
                    result.emplace_back (parseLeadingInt (equip->getStringAttribute ("equipId")), equip->getStringAttribute ("name"));
    return result;
}

void UserSettings::addToWatchList (const juce::String& serverName, int equipId, const juce::String& unitName)
{
    const juce::ScopedLock sl (settingsLock);
    auto* server = findServerData (serverName);
    if (server == nullptr)
    {
        server = serverData->createNewChildElement ("Server");
        server->setAttribute ("name", serverName);
    }
    auto* list = firstChildNamed (*server, "watchEquipIds");
    const juce::String id (equipId);
    bool present = false;
    // Ids are compared as text. A unit already listed is not added twice and keeps the name it was
    // first given.
    for (auto* equip : list->getChildIterator())
        present = present || (equip->hasAttribute ("equipId") && equip->getStringAttribute ("equipId") == id);
    if (! present)
    {
        auto* equip = list->createNewChildElement ("Equip");
        equip->setAttribute ("equipId", id);
        equip->setAttribute ("name", unitName);
    }
    save();
}

void UserSettings::removeFromWatchList (const juce::String& serverName, int equipId)
{
    const juce::ScopedLock sl (settingsLock);
    if (auto* server = findServerData (serverName))
    {
        if (auto* list = server->getChildByName ("watchEquipIds"))
        {
            const juce::String id (equipId);
            for (auto* equip : list->getChildIterator())
            {
                if (equip->hasAttribute ("equipId") && equip->getStringAttribute ("equipId") == id)
                {
                    // The iterator stands on the child that is deleted here, so the loop must end
                    // at once.
                    list->removeChildElement (equip, true);
                    break;
                }
            }
        }
    }
    save();
}

// Escapes on the way out only; the document keeps the name as it was received.
UserSettings::ServerEntry UserSettings::entryFrom (const juce::XmlElement& info)
{
    // The name is drawn (the server list, the tabs' pictures, the presets' sections).
    return { DisplayText::escapeControls (info.getStringAttribute ("name")), info.getStringAttribute ("ipAddr"),
             parseLeadingInt (info.getStringAttribute ("port")),
             info.getStringAttribute ("awsAddr"), parseLeadingInt (info.getStringAttribute ("awsPort")) };
}

std::vector<UserSettings::ServerEntry> UserSettings::getServerEntries() const
{
    const juce::ScopedLock sl (settingsLock);
    std::vector<ServerEntry> result;
    // In document order, so a position in the result is the index that the "server" setting holds.
    for (auto* info : serverListings->getChildIterator())
        result.push_back (entryFrom (*info));
    return result;
}

std::optional<UserSettings::ServerEntry> UserSettings::getSelectedServer() const
{
    // Held over both the index and the element, so setServerList cannot shorten the list between
    // the test and the access.
    const juce::ScopedLock sl (settingsLock);
    const int index = getIntValue ("server");
    // setValue can store an index outside the list, and an empty list has no valid one: 0 is
    // already out of range.
    if (index < 0 || index >= serverListings->getNumChildElements())
        return std::nullopt;
    return entryFrom (*serverListings->getChildElement (index));
}

bool UserSettings::isStudioServer() const
{
    const auto server = getSelectedServer();
    if (! server.has_value())
        return false;
    for (auto* studio : studioNames)
        if (server->name.contains (studio))
            return true;
    return false;
}

double UserSettings::getDelayMs() const
{
    // The default "6" gives 1800 ms; "5" or a missing setting, which reads as 0, finds no row and
    // gives 1200.
    const int delaySize = getIntValue ("delaySize");
    for (auto& row : delayTable)
        if (row.delaySize == delaySize)
            return row.milliseconds;
    return defaultDelayMs;
}

StreamFormat UserSettings::getFormat() const
{
    return StreamFormat::fromSetting (getIntValue ("format"));
}

int UserSettings::getUserTimeoutSeconds() const
{
    const int choice = getIntValue ("userTimeout");
    // Steps of five minutes: the default 3 gives 900 s and 6 gives 1800. Values outside 1..6, such
    // as 0 for a missing setting, also give 900.
    return choice >= 1 && choice <= 6 ? choice * 300 : 900;
}

void UserSettings::setServerList (const juce::var& servers)
{
    const juce::ScopedLock sl (settingsLock);
    // Tested before anything is deleted, so a failed or malformed answer leaves the old list
    // usable.
    const auto* list = servers.getArray();
    if (list == nullptr)
    {
        log ("ERROR, server list is not an array, entries kept");
        return;
    }
    serverListings->deleteAllChildElements();
    for (auto& server : *list)
    {
        auto* info = serverListings->createNewChildElement ("serverInfo");
        // A missing property becomes an empty string; the entry is still added, so positions match
        // those of the array.
        info->setAttribute ("name", server.getProperty ("name", juce::var()).toString());
        info->setAttribute ("ipAddr", server.getProperty ("address", juce::var()).toString());
        info->setAttribute ("port", portFrom (server, "port"));
        info->setAttribute ("awsAddr", server.getProperty ("aws_address", juce::var()).toString());
        info->setAttribute ("awsPort", portFrom (server, "aws_port"));
    }
    // The selection is an index, not a name: if it was 2 and the new list has two entries, it goes
    // back to the first. An index still in range stays, whichever server is now there.
    if (parseLeadingInt (settings->getStringAttribute ("server")) >= serverListings->getNumChildElements())
        settings->setAttribute ("server", "0");
    save();
}

bool UserSettings::isPasswordSaved() const
{
    const juce::ScopedLock sl (settingsLock);
    // Before the password is first read or stored, this only says whether the store is a
    // persistent one.
    return passwordSaved;
}
}
