// libFuzzer harness for the web service's replies as the jobs read them: the
// log-in reply's classification, authorisation and details, the account
// creation's response and the server list, which goes into user.xml and must
// come back from it unchanged.
#include "AccountReply.h"
#include "FuzzEnvironment.h"
#include "InMemoryCredentialStore.h"
#include "UserSettings.h"
#include "Utf8Text.h"
#include "WebJobs.h"

using rkw::fuzz::FuzzEnvironment;

namespace
{
// Each call makes its own credential store, so two settings objects opened on one file share
// nothing but that file.
std::unique_ptr<rkw::UserSettings> openSettings (const juce::File& file)
{
    return std::make_unique<rkw::UserSettings> (file, std::make_shared<rkw::InMemoryCredentialStore>(),
                                                rkw::UserSettings::DefaultServers { "127.0.0.1", "127.0.0.1" });
}

// Order counts: the same servers in another order are a difference. Equal sizes are established
// first, which keeps b[i] in range.
bool sameEntries (const std::vector<rkw::UserSettings::ServerEntry>& a, const std::vector<rkw::UserSettings::ServerEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].ipAddr != b[i].ipAddr || a[i].port != b[i].port || a[i].awsAddr != b[i].awsAddr
            || a[i].awsPort != b[i].awsPort)
            return false;
    return true;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The body as the web service hands it to the jobs.
    const auto text = rkw::Utf8Text::fromBytes (data, size);

    // Classification takes the raw text, so its checks also cover replies that are not JSON; those
    // end at the parse below.
    const auto kind = rkw::AccountReply::classify (text);
    FuzzEnvironment::require (rkw::AccountReply::describe (kind).isNotEmpty(), "every kind of reply has a name");
    if (kind != rkw::AccountReply::Kind::authData)
        FuzzEnvironment::require (rkw::AccountReply::errorText (kind).isNotEmpty(), "a failed log-in says why");

    juce::var json;
    if (! rkw::AccountReply::parse (text, json))
        return 0;

    rkw::AccountInfo account;
    rkw::AccountReply::readAuthorisation (json, account);
    // Checked before the details are read into the same account, so the rule holds for the
    // authorisation step alone.
    FuzzEnvironment::require (! account.entitled || account.auth, "only an authorised account is entitled");
    rkw::AccountReply::readDetails (json, account);
    // The result is dropped: the call only has to cope with whatever subscription text the reply
    // gave.
    for (auto& subscription : account.subscriptions)
        rkw::AccountReply::isTopTier (subscription);
    // On an array or a bare value JUCE's lookup gives a void var, whose text is empty.
    json["response"].toString();

    const auto file = FuzzEnvironment::scratchFolder ("web").getChildFile ("user.xml");
    std::vector<rkw::UserSettings::ServerEntry> entries;
    {
        // The settings object is destroyed when this block ends, before the file is opened again,
        // so the later comparison reads what was stored, against the copy in entries.
        auto settings = openSettings (file);
        settings->setServerList (json);
        entries = settings->getServerEntries();
        // Malformed elements count too: an array of three must give three entries.
        if (const auto* list = json.getArray())
            FuzzEnvironment::require (entries.size() == std::size_t (list->size()), "the settings hold every listed server");

        rkw::WebJobs::ServerChoice choice;
        if (rkw::WebJobs::chooseServer (*settings, choice))
            FuzzEnvironment::require (choice.address.isNotEmpty() && choice.port > 0 && choice.port <= 65535,
                                      "a chosen server has an address and a usable port");
    }
    if (! entries.empty())
        FuzzEnvironment::require (sameEntries (openSettings (file)->getServerEntries(), entries),
                                  "the server list reads back from user.xml as it was stored");
    return 0;
}
