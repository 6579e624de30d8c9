/*
 * These tests check how the settings are kept in an XML file, with the password held apart in a
 * credential store. Most of them open a UserSettings on a file in a scratch folder, change it
 * through its methods, then look at the file, the log or a second instance. The credential store
 * belongs to the fixture and outlives the instances, as a keyring would. Damaged, unreadable,
 * missing and unwritable files each have their own rules for what is logged, what is kept and
 * whether anything is written. The last test covers the writer that replaces a file as a whole.
 */
#include "AtomicFileWriter.h"
#include "DataPaths.h"
#include "InMemoryCredentialStore.h"
#include "StoreTestSupport.h"
#include "UserSettings.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using rkw::InMemoryCredentialStore;
using rkw::UserSettings;
using rkw::test::LogCapture;
using rkw::test::ScratchFolder;

namespace
{
// The order counts: tests compare this list with the attributes as they stand in the file, so a
// new setting has to be added at the right place.
const char* const expectedKeys[] = {
    "batchWavDir", "sourceWavDir", "recorderWavDir", "email", "delaySize", "format", "showWizard",
    "setServerAddr", "serverAddr", "serverPort", "timeLeftWarningSec", "autoProcessAfterUpload",
    "offlineSampleRate", "bounceChannelFormat", "wavBitsPerSample", "dither", "rtdDelayMs", "connDelayMs",
    "showTooltips", "watchAudioAlert", "bounceCompleteAudioAlert", "syncPlaybackToDaw", "enableIdleTimeout",
    "cacheSourcesOnServer", "storeBouncesOnServer", "autoDownloadBounces", "userTimeout", "uiSize",
    "cleanShutdown", "logToFile", "logFileName", "fileTailSize", "route", "detectFTRT",
};

// Base64 of "hunter2-secret", as the connection tab stores it.
const juce::String storedPassword = "aHXnsOZhEl5gQYJnQPX=";
const juce::String plainPassword = "hunter2-secret";

// Collects the texts of the broadcast messages. They arrive through the message loop, so a test
// must pump it before looking at the list.
struct MessageCounter : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { received.add (message); }
    juce::StringArray received;
};

// A store that refuses everything, like a keyring that is locked or gone.
struct BrokenStore : rkw::CredentialStore
{
    // Claims to be persistent, so a password reported as not saved can only be due to the failed
    // call.
    bool isPersistent() const override { return true; }
    juce::String getName() const override { return "broken"; }
    bool store (const juce::String&, const juce::String&, juce::String& e) override { e = "service gone"; return false; }
    bool lookup (const juce::String&, std::optional<juce::String>&, juce::String& e) override { e = "service gone"; return false; }
    bool remove (const juce::String&, juce::String& e) override { e = "service gone"; return false; }
};

class UserSettingsTest : public ::testing::Test
{
protected:
    // Every call reads the file again but passes the same credential store, so a password set
    // through one instance can be found by the next.
    std::unique_ptr<UserSettings> open()
    {
        return std::make_unique<UserSettings> (settingsFile, store, UserSettings::DefaultServers { "10.0.0.1", "10.0.0.2" });
    }

    std::unique_ptr<juce::XmlElement> parsed() { return juce::XmlDocument::parse (settingsFile); }

    // Reads the names from the file on disk, not from an open instance, and keeps their order. The
    // file must exist, be valid XML and have a "settings" element.
    juce::StringArray attributeNames()
    {
        juce::StringArray names;
        auto xml = parsed();
        auto* s = xml->getChildByName ("settings");
        for (int i = 0; i < s->getNumAttributes(); ++i)
            names.add (s->getAttributeName (i));
        return names;
    }

    void writeFile (const juce::String& text) { settingsFile.getParentDirectory().createDirectory(); settingsFile.replaceWithText (text); }

    // The folder has to be declared first, since the paths after it are built from it, and it is
    // destroyed last, after the log has been closed.
    ScratchFolder folder;
    juce::File settingsFile = folder.child ("Application Support/Tallowmere/Rackweave/user.xml");
    LogCapture log { folder.child ("log.txt") };
    std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
};
}

TEST_F (UserSettingsTest, FreshFileHoldsEveryKeyInOrderAndThreeServers)
{
    auto settings = open();
    EXPECT_TRUE (settingsFile.existsAsFile());
    EXPECT_EQ (attributeNames(), juce::StringArray (expectedKeys, (int) std::size (expectedKeys)));

    auto xml = parsed();
    ASSERT_EQ (xml->getTagName(), "user");
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "settings");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "serverData");
    EXPECT_EQ (xml->getChildElement (2)->getTagName(), "serverListings");

    struct Server { const char* name; const char* port; };
    // Each server uses one port for both of its addresses, while the addresses are those handed
    // over in open(), the same for all three.
    const Server servers[] = { { "Tallowmere", "47300" }, { "Dunmarrow", "47303" }, { "Quillmoor", "47302" } };
    auto* listings = xml->getChildByName ("serverListings");
    ASSERT_EQ (listings->getNumChildElements(), 3);
    for (int i = 0; i < 3; ++i)
    {
        auto* info = listings->getChildElement (i);
        EXPECT_EQ (info->getTagName(), "serverInfo");
        EXPECT_EQ (info->getStringAttribute ("name"), servers[i].name);
        EXPECT_EQ (info->getStringAttribute ("port"), servers[i].port);
        EXPECT_EQ (info->getStringAttribute ("awsPort"), servers[i].port);
        EXPECT_EQ (info->getStringAttribute ("ipAddr"), "10.0.0.1");
        EXPECT_EQ (info->getStringAttribute ("awsAddr"), "10.0.0.2");
    }

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    EXPECT_EQ (settings->getValue ("sourceWavDir"), home);
    EXPECT_EQ (settings->getValue ("logFileName"), rkw::DataPaths::defaultLogFile().getFullPathName());
    EXPECT_EQ (settings->getValue ("format"), "11");
    // A first start is no fault: no error line, nothing kept aside.
    EXPECT_EQ (log.count ("could not create or read file"), 0);
    EXPECT_EQ (log.count ("user settings, new file with the default settings: " + settingsFile.getFullPathName()), 1);
    EXPECT_EQ (settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.bad-*").size(), 0);

    // A file that was there but empty is a damaged one, and says so.
    settings.reset();
    // The file now exists but is empty, which is treated differently from a missing one: the next
    // start logs an error.
    settingsFile.replaceWithText ({});
    open();
    EXPECT_EQ (log.count ("user settings, error, could not create or read file"), 1);
    // The log runs on through the whole test, so this is still the one line from the first start;
    // the second start adds none.
    EXPECT_EQ (log.count ("user settings, new file with the default settings"), 1);
}

TEST_F (UserSettingsTest, FileIsWrittenWithDeclarationWrappingAndCrLf)
{
    open();
    const auto text = rkw::test::readBytes (settingsFile);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<user>\r\n"));
    // The first LF of the file directly follows the first CR.
    EXPECT_EQ (text.indexOf ("\n"), text.indexOf ("\r\n") + 1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    juce::StringArray lines;
    // Splitting at either character leaves an empty entry between CR and LF. Such entries have no
    // attributes and pass the checks below.
    lines.addTokens (text, "\r\n", "");
    int wrapped = 0;
    for (auto& line : lines)
    {
        // The writer breaks before an attribute once the attributes of a line
        // have passed 60 characters.
        static const std::regex attribute (R"( [A-Za-z_]+="[^"]*")");
        const auto text = line.toStdString();
        std::vector<size_t> lengths;
        for (auto it = std::sregex_iterator (text.begin(), text.end(), attribute); it != std::sregex_iterator(); ++it)
            lengths.push_back (static_cast<size_t> (it->length()));
        // Adds up all attributes but the last. Lengths of 25, 30 and 20 are fine, as 55 had not
        // passed the limit when the third was written; with 25, 40 and 20 the sum is 65 and a
        // break was missed.
        size_t beforeLast = 0;
        // Written as i + 1 because the size is unsigned: size() - 1 would wrap round to a huge
        // number on a line without attributes.
        for (size_t i = 0; i + 1 < lengths.size(); ++i)
            beforeLast += lengths[i];
        EXPECT_LE (beforeLast, 60u) << line;
        // The deepest element in this file is indented by 4 spaces, so a line with 10 or more is
        // the continuation of an element's attributes.
        if (line.startsWith ("          ") && line.contains ("="))
            ++wrapped;
    }
    EXPECT_GT (wrapped, 10);
}

// Stored numbers are indexes into tables, and an index that is unknown or not a number falls back
// to a fixed entry instead of failing.
TEST_F (UserSettingsTest, IntegerSettingsMapThroughTheirTables)
{
    auto settings = open();
    struct Case { const char* delaySize; double ms; };
    // Anything without an entry of its own gives 1200: "abc" and the empty text do so, just like
    // "1" and "5".
    for (const auto& c : { Case { "5", 1200 }, Case { "1", 1200 }, Case { "abc", 1200 }, Case { "7", 2500 },
                           Case { "2", 340 }, Case { "3", 600 }, Case { "4", 1000 }, Case { "6", 1800 }, Case { "", 1200 } })
    {
        settings->setValue ("delaySize", c.delaySize);
        EXPECT_EQ (settings->getDelayMs(), c.ms) << c.delaySize;
    }

    struct FormatCase { const char* format; double rate; unsigned codec, bits, bitRate; };
    // Formats 0 and 12 give the same values as format 2. The bit rate depends on the codec: the
    // rows with codec 0 have 512001, those with codec 1 have 512000 or 128000.
    for (const auto& c : { FormatCase { "2", 48000, 0, 24, 512001 }, FormatCase { "0", 48000, 0, 24, 512001 },
                           FormatCase { "12", 48000, 0, 24, 512001 }, FormatCase { "1", 44100, 0, 24, 512001 },
                           FormatCase { "8", 96000, 0, 16, 512001 }, FormatCase { "9", 48000, 1, 24, 512000 },
                           FormatCase { "11", 48000, 1, 24, 128000 } })
    {
        settings->setValue ("format", c.format);
        const auto f = settings->getFormat();
        EXPECT_EQ (f.sampleRate, c.rate) << c.format;
        EXPECT_EQ (f.codecType, c.codec) << c.format;
        EXPECT_EQ (f.bitDepth, c.bits) << c.format;
        EXPECT_EQ (f.bitRate, c.bitRate) << c.format;
    }

    struct TimeoutCase { const char* value; int seconds; };
    // The valid choices tried here are 1 and 6, for 300 and 1800 seconds. Values below, above or
    // without a number give 900.
    for (const auto& c : { TimeoutCase { "0", 900 }, TimeoutCase { "7", 900 }, TimeoutCase { "6", 1800 },
                           TimeoutCase { "1", 300 }, TimeoutCase { "-2", 900 }, TimeoutCase { "x", 900 } })
    {
        settings->setValue ("userTimeout", c.value);
        EXPECT_EQ (settings->getUserTimeoutSeconds(), c.seconds) << c.value;
    }
}

TEST (UserSettingsParsing, LeadingIntegerRule)
{
    struct Case { const char* text; int value; };
    // An optional sign and the digits right after it count, and reading stops at the first other
    // character: "-12x" gives -12 and "3.9" gives 3. In "- 5" a space follows the sign, so there
    // is no number and the result is 0. Values too large for an int stop at its limits instead of
    // wrapping round.
    const Case cases[] = { { "yes", 0 }, { "", 0 }, { "42", 42 }, { "-12x", -12 }, { "+7", 7 }, { "3.9", 3 },
                           { "99999999999999", INT_MAX }, { "-99999999999999", INT_MIN }, { "- 5", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (UserSettings::parseLeadingInt (c.text), c.value) << c.text;
}

TEST_F (UserSettingsTest, MissingValuesAndStoredIndexAtStart)
{
    struct Case { const char* stored; const char* after; };
    // The file holds no server list, so the three default servers apply and the valid indexes are
    // 0 to 2. A stored 2 stays, while 3, -1 and 17 are set back to 0 at the start.
    for (const auto& c : { Case { "3", "0" }, Case { "2", "2" }, Case { "-1", "0" }, Case { "17", "0" } })
    {
        writeFile (juce::String ("<user><settings server=\"") + c.stored + "\"/></user>");
        auto settings = open();
        EXPECT_EQ (settings->getValue ("server"), c.after) << c.stored;
    }
    auto settings = open();
    // An unknown key is no error: it reads as an empty text, or as 0 when asked for as a number.
    EXPECT_EQ (settings->getValue ("noSuchKey"), "");
    EXPECT_EQ (settings->getIntValue ("noSuchKey"), 0);
    EXPECT_EQ (settings->getIntValue ("showWizard"), 0);
}

TEST_F (UserSettingsTest, StudioServerByTheSelectedEntry)
{
    auto settings = open();
    struct Case { const char* name; bool studio; };
    // The comparison minds upper and lower case, and a name may go on after the studio's, as in
    // "Dunmarrow Mastering".
    const Case cases[] = { { "Dunmarrow Mastering", true }, { "Quillmoor", true }, { "Tallowmere", false },
                           { "quillmoor", false }, { "", false } };
    for (const auto& c : cases)
    {
        juce::var list;
        // The object counts its references, and the var built around it takes it over, so it is
        // not deleted here.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", c.name);
        list.append (juce::var (entry));
        // Replacing the list also sets the selected index to 0, so the single entry is the one
        // that is asked about.
        settings->setServerList (list);
        EXPECT_EQ (settings->isStudioServer(), c.studio) << c.name;
    }
    // An index stored after start that lies outside the list selects nothing.
    for (auto* index : { "1", "-1", "1000" })
    {
        // The list holds one entry by now, so only index 0 is valid. Unlike at the start, the
        // index is stored as given and not corrected, so each reader has to check the range.
        settings->setValue ("server", index);
        EXPECT_FALSE (settings->isStudioServer());
        EXPECT_FALSE (settings->getSelectedServer().has_value());
    }
}

TEST_F (UserSettingsTest, ServerListReplacementRules)
{
    auto settings = open();
    // Set to something other than 0, so that the reset by the new list can be seen.
    settings->setValue ("server", 2);

    // One port is a number and the other a quoted text, and both forms are accepted. The second
    // server has only a name, and its other fields become empty or 0.
    auto parsedJson = juce::JSON::parse (R"([{"name":"A","address":"1.2.3.4","port":47310,"aws_address":"5.6.7.8","aws_port":"47311"},{"name":"B"}])");
    settings->setServerList (parsedJson);
    auto entries = settings->getServerEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].ipAddr, "1.2.3.4");
    EXPECT_EQ (entries[0].port, 47310);
    EXPECT_EQ (entries[0].awsPort, 47311);
    EXPECT_EQ (entries[1].ipAddr, "");
    EXPECT_EQ (entries[1].port, 0);
    EXPECT_EQ (settings->getValue ("server"), "0");
    // The file is parsed right after the call, which shows that replacing the list saves by
    // itself.
    auto xml = parsed();
    auto* b = xml->getChildByName ("serverListings")->getChildElement (1);
    EXPECT_EQ (b->getStringAttribute ("port"), "0");
    EXPECT_EQ (b->getStringAttribute ("awsAddr"), "");

    // Anything but an array keeps what is there.
    for (auto* notAnArray : { R"({"name":"X"})", "42", "\"text\"" })
    {
        settings->setServerList (juce::JSON::parse (notAnArray));
        EXPECT_EQ (settings->getServerEntries().size(), 2u) << notAnArray;
    }

    // An empty array is a valid list, unlike the values above, and removes every server. The index
    // goes to 0 although there is nothing to select.
    settings->setServerList (juce::JSON::parse ("[]"));
    EXPECT_TRUE (settings->getServerEntries().empty());
    EXPECT_EQ (parsed()->getChildByName ("serverListings")->getNumChildElements(), 0);
    EXPECT_EQ (settings->getValue ("server"), "0");
    EXPECT_FALSE (settings->getSelectedServer().has_value());
    EXPECT_FALSE (settings->isStudioServer());
}

TEST_F (UserSettingsTest, ServerListPortsThatAreNoPortReadAsZeroAndAreLogged)
{
    auto settings = open();
    struct Case { const char* port; int expected; bool logged; };
    // Whole numbers from 0 to 65535 are taken, also in quotes. Everything else becomes 0 and is
    // logged: 65536 is one too many, 3000000000 does not fit a 32-bit int, 12.5 is not whole, and
    // "80x" has more than digits. A plain 0 is valid and not logged.
    const Case cases[] = {
        { "47310", 47310, false },       { "\"47311\"", 47311, false }, { "0", 0, false },
        { "65535", 65535, false },       { "65536", 0, true },            { "-1", 0, true },
        { "3000000000", 0, true },       { "1e300", 0, true },            { "12.5", 0, true },
        { "\"80x\"", 0, true },          { "true", 0, true },             { "[1]", 0, true },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.port);
        // A name of its own per case: the log file keeps every case's lines.
        const auto name = "S" + juce::String (index++);
        // The case text goes into the JSON without added quotes, so it decides the type itself:
        // number, text, boolean or array.
        settings->setServerList (juce::JSON::parse ("[{\"name\":\"" + name + "\",\"port\":" + c.port
                                                    + ",\"aws_port\":" + c.port + "}]"));
        const auto entries = settings->getServerEntries();
        ASSERT_EQ (entries.size(), 1u);
        EXPECT_EQ (entries[0].port, c.expected);
        EXPECT_EQ (entries[0].awsPort, c.expected);
        // Both ports are checked separately, so a bad value gives one line for each field, with
        // the server's name in it.
        EXPECT_EQ (log.count ("user settings, ERROR, server list, " + name + ", port is no port: "), c.logged ? 1 : 0);
        EXPECT_EQ (log.count ("user settings, ERROR, server list, " + name + ", aws_port is no port: "), c.logged ? 1 : 0);
    }
}

TEST_F (UserSettingsTest, OnlySetValueAnnounces)
{
    auto settings = open();
    MessageCounter counter;
    settings->addActionListener (&counter);
    // These three calls change and save the settings but send no message; only the two setValue()
    // calls after them do.
    settings->addToWatchList ("Tallowmere", 5, "Unit");
    settings->removeFromWatchList ("Tallowmere", 5);
    settings->setServerList (juce::JSON::parse ("[]"));
    settings->setValue ("offlineSampleRate", 48000);
    settings->setValue ("ratio", 0.5);
    // Messages are posted and not delivered inside setValue(), so the list stays empty until the
    // loop has run.
    ASSERT_TRUE (rkw::test::pumpPosted (rkw::test::failAfterMs));
    // The counter was declared after the settings and is destroyed before them, so it has to be
    // taken off the listener list first.
    settings->removeActionListener (&counter);
    EXPECT_EQ (counter.received, juce::StringArray ({ "settings updated", "settings updated" }));
    EXPECT_EQ (parsed()->getChildByName ("settings")->getStringAttribute ("offlineSampleRate"), "48000");
    EXPECT_EQ (settings->getValue ("ratio"), juce::String (0.5));
}

TEST_F (UserSettingsTest, WatchListsPerServer)
{
    auto settings = open();
    settings->addToWatchList ("Tallowmere", 7, "Limiter");
    // Emptying the file behind the instance's back makes the next save visible: if the file has
    // content again, it was written.
    settingsFile.replaceWithText ("");
    // The same id again adds nothing but still saves.
    settings->addToWatchList ("Tallowmere", 7, "Limiter again");
    EXPECT_GT (settingsFile.getSize(), 0);
    settings->addToWatchList ("Tallowmere", 9, "EQ");
    settings->addToWatchList ("Dunmarrow", 7, "Other");

    using List = std::vector<std::pair<int, juce::String>>;
    // Entries keep the order in which they were added, and id 7 keeps its first name. The same id
    // on another server is a separate entry.
    EXPECT_EQ (settings->getWatchList ("Tallowmere"), (List { { 7, "Limiter" }, { 9, "EQ" } }));
    EXPECT_EQ (settings->getWatchList ("Dunmarrow"), (List { { 7, "Other" } }));
    EXPECT_TRUE (settings->getWatchList ("Nowhere").empty());

    const auto before = rkw::test::readBytes (settingsFile);
    settingsFile.replaceWithText ("");
    settings->removeFromWatchList ("Nowhere", 7);
    // Removing from a server without a list still saves, and the result equals the earlier file
    // byte for byte, so no empty list was added for "Nowhere".
    EXPECT_EQ (rkw::test::readBytes (settingsFile), before);

    settings->removeFromWatchList ("Tallowmere", 7);
    EXPECT_EQ (settings->getWatchList ("Tallowmere"), (List { { 9, "EQ" } }));
    // The temporary instance reads the file afresh, which proves that the removal reached the
    // disk.
    EXPECT_EQ (UserSettings (settingsFile, store).getWatchList ("Tallowmere"), (List { { 9, "EQ" } }));
}

TEST_F (UserSettingsTest, SecondInstanceSeesWhatTheFirstWrote)
{
    auto first = open();
    first->setValue ("email", "someone@example.com");
    first->setValue ("delaySize", 3);
    first->addToWatchList ("Quillmoor", 12, "Tape");
    auto second = open();
    EXPECT_EQ (second->getValue ("email"), "someone@example.com");
    EXPECT_EQ (second->getDelayMs(), 600.0);
    EXPECT_EQ (second->getWatchList ("Quillmoor").size(), 1u);
    // Writing values must neither move a key nor add one.
    EXPECT_EQ (attributeNames(), juce::StringArray (expectedKeys, (int) std::size (expectedKeys)));
}

TEST_F (UserSettingsTest, PasswordNeverReachesFileLogOrCopies)
{
    {
        auto settings = open();
        settings->setValue ("password", storedPassword);
        // The instance returns the password as it was given, in its encoded form.
        EXPECT_EQ (settings->getValue ("password"), storedPassword);
        settings->setValue ("email", "x@example.com");
    }
    // A later instance finds it in the store.
    auto again = open();
    EXPECT_EQ (again->getValue ("password"), storedPassword);
    EXPECT_FALSE (parsed()->getChildByName ("settings")->hasAttribute ("password"));

    // Called only for its flush: log lines still in the buffer would otherwise escape the search
    // of the files.
    log.text();
    // Both the encoded and the plain form are looked for, in every file below the scratch folder,
    // the log included.
    for (auto& needle : { storedPassword, plainPassword })
        EXPECT_TRUE (rkw::test::filesContaining (folder.get(), needle).isEmpty()) << needle;
    // No temporary file is left behind.
    EXPECT_EQ (settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);

    again->setValue ("password", "");
    EXPECT_EQ (again->getValue ("password"), "");
    // A new instance also finds no password, so clearing it reached the store and not only memory.
    EXPECT_EQ (open()->getValue ("password"), "");
}

// A settings file may still carry the password as an attribute. Opening it hands the password to
// the store and rewrites the file without it, while the other values stay.
TEST_F (UserSettingsTest, LegacyPasswordMovesIntoTheStore)
{
    writeFile ("<?xml version=\"1.0\"?><user><settings email=\"a@b.c\" password=\"" + storedPassword + "\" delaySize=\"2\"/></user>");
    {
        auto settings = open();
        EXPECT_EQ (settings->getValue ("password"), storedPassword);
        EXPECT_EQ (settings->getValue ("delaySize"), "2");
    }
    EXPECT_FALSE (rkw::test::readBytes (settingsFile).contains ("password"));
    std::optional<juce::String> inStore;
    juce::String error;
    // The password is filed under the full path of the settings file, so two settings files do not
    // share one.
    ASSERT_TRUE (store->lookup (settingsFile.getFullPathName(), inStore, error));
    EXPECT_EQ (inStore.value_or (""), storedPassword);
    log.text();
    EXPECT_TRUE (rkw::test::filesContaining (folder.get(), storedPassword).isEmpty());
}

TEST_F (UserSettingsTest, PasswordKeptForTheSessionWhenTheStoreFails)
{
    auto settings = std::make_unique<UserSettings> (settingsFile, std::make_shared<BrokenStore>());
    settings->setValue ("password", storedPassword);
    // The failed store call does not lose the password: it stays usable for as long as this
    // instance lives.
    EXPECT_EQ (settings->getValue ("password"), storedPassword);
    EXPECT_FALSE (settings->isPasswordSaved());
    EXPECT_EQ (log.count ("password not saved"), 1);
    log.text();
    EXPECT_TRUE (rkw::test::filesContaining (folder.get(), storedPassword).isEmpty());

    // This store accepts the password, as other tests show, but keeps it only in memory, so it
    // must not be reported as saved.
    auto memoryOnly = open();
    memoryOnly->setValue ("password", storedPassword);
    EXPECT_FALSE (memoryOnly->isPasswordSaved());
}

TEST_F (UserSettingsTest, CorruptFileIsKeptAsideWithoutThePassword)
{
    // Two attributes hold the secret, one under a longer name and in single quotes, and the
    // unfinished tag at the end makes the XML invalid. The copy kept aside must lose both but keep
    // all the rest.
    const juce::String corrupt = "<?xml version=\"1.0\"?>\r\n<user><settings email=\"keep@me.org\" password=\"" + storedPassword
                               + "\" oldPassword='" + plainPassword + "' delaySize=\"3\"><unclosed";
    writeFile (corrupt);
    auto settings = open();

    const auto copies = settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "user.xml.bad-*");
    ASSERT_EQ (copies.size(), 1);
    const auto copy = rkw::test::readBytes (copies[0]);
    EXPECT_TRUE (copy.contains ("email=\"keep@me.org\""));
    EXPECT_TRUE (copy.contains ("delaySize=\"3\""));
    EXPECT_TRUE (copy.contains ("<unclosed"));
    EXPECT_FALSE (copy.contains (storedPassword));
    EXPECT_FALSE (copy.contains (plainPassword));
    EXPECT_EQ (log.count ("unreadable file moved aside"), 1);

    // Nothing is picked out of the damaged file: the settings start from the defaults, although
    // the address could still be read in the text.
    EXPECT_EQ (settings->getValue ("email"), "");
    EXPECT_EQ (attributeNames(), juce::StringArray (expectedKeys, (int) std::size (expectedKeys)));
    log.text();
    EXPECT_TRUE (rkw::test::filesContaining (folder.get(), storedPassword).isEmpty());
}

// Runs on the settings of a file that cannot be read: the defaults, changes
// kept in memory, and nothing written to the file.
void expectDefaultsThatAreNeverSaved (UserSettings& settings)
{
    // An empty address and a delaySize of 6 are the defaults, not the values in the file, which
    // could not be read.
    EXPECT_EQ (settings.getValue ("email"), "");
    EXPECT_EQ (settings.getValue ("delaySize"), "6");
    settings.setValue ("email", "new@example.com");
    EXPECT_EQ (settings.getValue ("email"), "new@example.com");
    // save() itself has to refuse: writing the defaults would replace settings that may be intact
    // and only out of reach.
    EXPECT_FALSE (settings.save());
}

TEST_F (UserSettingsTest, AFileWithoutReadPermissionIsLeftAsItIs)
{
    // Opening fails, as for a file of another user or one whose permission a
    // backup tool took. Root needs its override capabilities dropped to see it.
    const juce::String saved = "<?xml version=\"1.0\"?>\r\n<user><settings email=\"keep@me.org\" delaySize=\"3\"/></user>\r\n";
    writeFile (saved);
    {
        rkw::test::ScopedNoReadPermission unreadable (settingsFile);
        // If the file could still be read, the rest would test nothing, so the test stops here.
        ASSERT_TRUE (unreadable.isInEffect()) << "the file stayed readable";
        auto settings = open();
        expectDefaultsThatAreNeverSaved (*settings);
        // Destroyed while the file is still locked, so everything the instance does in its life
        // happens under that condition.
        settings.reset();
    }
    EXPECT_EQ (rkw::test::readBytes (settingsFile), saved);
    EXPECT_EQ (log.count ("user settings, ERROR, file could not be read (it cannot be opened or read), left unchanged"), 1);
    EXPECT_EQ (log.count ("could not create or read file"), 0);
    // The settings file is the only entry, so there is neither a copy set aside nor a temporary
    // file left.
    EXPECT_EQ (settingsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (UserSettingsTest, AFolderWhereTheFileBelongsIsLeftAsItIs)
{
    // Reading a folder fails for root too (EISDIR); whatever it holds stays.
    ASSERT_TRUE (settingsFile.getChildFile ("inside.txt").create().wasOk());
    {
        auto settings = open();
        expectDefaultsThatAreNeverSaved (*settings);
    }
    EXPECT_TRUE (settingsFile.isDirectory());
    EXPECT_EQ (settingsFile.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (log.count ("user settings, ERROR, file could not be read (it is a folder), left unchanged"), 1);
    // The folder was not renamed and nothing was put beside it.
    EXPECT_EQ (settingsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (UserSettingsTest, FileInLatin1KeepsItsCharacters)
{
    // Written by an editor that saves Latin-1: read byte for byte, saved back as UTF-8.
    const std::string bytes = "<?xml version=\"1.0\"?>\r\n<user><settings email=\"ren\xe9@example.org\" delaySize=\"3\"/></user>";
    settingsFile.getParentDirectory().createDirectory();
    // Written as raw bytes, because the single byte e9 is not valid UTF-8 and must reach the file
    // unconverted.
    settingsFile.replaceWithData (bytes.data(), bytes.size());
    const auto email = juce::String::fromUTF8 ("ren\xc3\xa9@example.org");
    {
        auto settings = open();
        EXPECT_EQ (settings->getValue ("email"), email);
        EXPECT_EQ (settings->getIntValue ("delaySize"), 3);
    }
    // A second start gives the same text, so the character is not converted twice.
    EXPECT_EQ (open()->getValue ("email"), email);
    EXPECT_TRUE (settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "user.xml.bad-*").isEmpty());
}

TEST (UserSettingsStripping, PasswordAttributesOfAnyFormGo)
{
    struct Case { const char* in; const char* out; };
    // An attribute goes when its name ends in "password" in any mix of case and a value follows,
    // quoted or not, with spaces allowed around the equals sign. The space before it stays, hence
    // the double space in the first result. An open quote takes everything up to the end. The word
    // as a value, or without an equals sign, is left alone.
    const Case cases[] = {
        { R"(<s a="1" password="abc" b="2"/>)", R"(<s a="1"  b="2"/>)" },
        { R"(<s PASSWORD = 'abc'/>)", R"(<s />)" },
        { R"(<s userPassword="abc"/>)", R"(<s />)" },
        { R"(<s password="abc)", R"(<s )" },
        { R"(<s password=abc b="1"/>)", R"(<s  b="1"/>)" },
        { R"(<s email="password"/>)", R"(<s email="password"/>)" },
        { R"(<s xpasswordypassword=1 z/>)", R"(<s  z/>)" },
        { R"(<s password>x password = "a" pw="p"/>)", R"(<s password>x  pw="p"/>)" },
        { "<s a.passWord=\tb>", "<s >" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UserSettings::stripPasswordAttributes (c.in), c.out) << c.in;

    // A large damaged file: long runs of name characters and of a value.
    const std::string run (4 << 20, 'a');
    // Each run has 4194304 characters. The long name ends in "password", so it goes as a whole
    // together with its value, and work that grew with the square of the length would never finish
    // here.
    EXPECT_EQ (UserSettings::stripPasswordAttributes ("<s x=\"" + run + "\" " + run + "password=\"" + run + "\"/>"),
               "<s x=\"" + run + "\" />");
}

TEST_F (UserSettingsTest, FailedSaveKeepsTheOldFileAndTheMemory)
{
    open()->setValue ("email", "before@example.com");
    // The state that must survive the failed save.
    const auto before = rkw::test::readBytes (settingsFile);

    auto settings = open();
    {
        // The file system refuses to grow any file past the current size: the
        // write stops part-way, as a full disk or a crash would stop it.
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error; by default the signal
        // would end the whole test program.
        rlimit previous {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
        rlimit limit = previous;
        // Only the soft limit is lowered, so it can be raised again afterwards without special
        // rights. The 64 bytes of room let the write begin but not finish.
        limit.rlim_cur = static_cast<rlim_t> (before.getNumBytesAsUTF8() + 64);
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
        // 4 * 4000 = 16000 characters, far more than the room left.
        settings->setValue ("email", juce::String::repeatedString ("long", 4000));
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }
    EXPECT_EQ (settings->getValue ("email").length(), 16000);
    EXPECT_EQ (log.count ("user settings, ERROR, could not write to file"), 1);
    // The old file is still complete, so the new text was not written over it directly.
    EXPECT_EQ (rkw::test::readBytes (settingsFile), before);
    // Temporary files have names that begin with a dot; the half-written one must have been
    // removed.
    EXPECT_EQ (settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

// A start creates a missing file, but a later save does not: if the file is removed while the
// settings are open, it stays away, the values live on in memory and nothing is logged as an
// error.
TEST_F (UserSettingsTest, RemovedFileIsNotRecreatedBySaves)
{
    auto settings = open();
    settingsFile.deleteFile();
    settings->setValue ("email", "a@b.c");
    EXPECT_FALSE (settingsFile.exists());
    EXPECT_EQ (settings->getValue ("email"), "a@b.c");
    EXPECT_EQ (log.count ("ERROR"), 0);
}

TEST_F (UserSettingsTest, InvalidNameLeavesTheFileReadable)
{
    auto settings = open();
    // A space, a quote and an angle bracket cannot be part of an attribute name in XML. Written
    // out as they are, they would make the whole file unreadable at the next start.
    settings->setValue ("bad name\"<", "x");
    ASSERT_NE (parsed(), nullptr);
    EXPECT_EQ (attributeNames(), juce::StringArray (expectedKeys, (int) std::size (expectedKeys)));
}

TEST_F (UserSettingsTest, DefaultConstructorUsesTheDataFolders)
{
    // Has to be set before the settings are made, since the default constructor works out its path
    // from this variable.
    const rkw::test::ScopedEnv user ("RACKWEAVE_USER_DATA", folder.child ("profile").getFullPathName());
    UserSettings settings;
    EXPECT_EQ (settings.getFile().getFullPathName(),
               folder.child ("profile/Application Support/Tallowmere/Rackweave/user.xml").getFullPathName());
    EXPECT_TRUE (settings.getFile().existsAsFile());
}

TEST (AtomicFileWriter, ReplacesContentAndFailsCleanly)
{
    ScratchFolder folder;
    const auto target = folder.child ("data.xml");
    juce::String error;
    ASSERT_TRUE (rkw::AtomicFileWriter::write (target, juce::String ("one"), error));
    // The second write must replace the content; appending would give "onetwo".
    ASSERT_TRUE (rkw::AtomicFileWriter::write (target, juce::String ("two"), error));
    EXPECT_EQ (target.loadFileAsString(), "two");
    // The writer does not create missing folders: it returns false and fills in the error text.
    EXPECT_FALSE (rkw::AtomicFileWriter::write (folder.child ("no/such/folder/x.xml"), juce::String ("x"), error));
    EXPECT_TRUE (error.isNotEmpty());
    // Renaming over a folder fails; the temporary file must not stay behind.
    folder.child ("dir.xml/inner").createDirectory();
    EXPECT_FALSE (rkw::AtomicFileWriter::write (folder.child ("dir.xml"), juce::String ("x"), error));
    // Only files directly in the folder are counted, so dir.xml, which is a folder, is left out
    // and data.xml is the only one.
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, false).size(), 1);
}
