#include "Scenario.h"

#include "ClientAudioIntf.pb.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#ifndef RACKSIM_DEFAULT_SCENARIO
#define RACKSIM_DEFAULT_SCENARIO "scenarios/default.json"
#endif

namespace rkw::sim
{
namespace
{
using boost::property_tree::ptree;

struct Reader
{
    std::string origin;

    [[noreturn]] void fail (const std::string& where, const std::string& why) const
    {
        throw std::runtime_error (origin + ": " + where + ": " + why);
    }

    // A misspelt key would silently keep a default: refuse it instead.
    void onlyKeys (const ptree& node, std::initializer_list<const char*> allowed, const std::string& where) const
    {
        for (const auto& child : node)
        {
            bool ok = false;
            for (const auto* a : allowed)
                ok = ok || child.first == a;
            if (! ok)
                fail (where, "unknown key \"" + child.first + "\"");
        }
    }

    template <typename T>
    void get (const ptree& node, const char* key, T& value, const std::string& where) const
    {
        const auto child = node.get_child_optional (key);
        if (! child)
            return;
        if (! child->empty())
            fail (where + "." + key, "expected a value, found an object or array");
        try
        {
            value = child->get_value<T>();
        }
        catch (const std::exception&)
        {
            fail (where + "." + key, "cannot read \"" + child->data() + "\"");
        }
    }

    void getString (const ptree& node, const char* key, std::string& value, const std::string& where) const
    {
        const auto child = node.get_child_optional (key);
        if (! child)
            return;
        if (! child->empty())
            fail (where + "." + key, "expected a text");
        value = child->data();
    }

    template <typename Parse, typename Enum>
    void getEnum (const ptree& node, const char* key, int& value, const std::string& where, Parse parse) const
    {
        std::string text;
        getString (node, key, text, where);
        if (text.empty())
            return;
        Enum e {};
        if (parse (text, &e))
        {
            value = int (e);
            return;
        }
        try
        {
            std::size_t used = 0;
            value = std::stoi (text, &used);
            if (used == text.size())
                return;
        }
        catch (const std::exception&)
        {
        }
        fail (where + "." + key, "unknown value \"" + text + "\"");
    }

    template <typename F>
    void forEach (const ptree& node, const char* key, const std::string& where, F each) const
    {
        const auto child = node.get_child_optional (key);
        if (! child)
            return;
        int i = 0;
        for (const auto& element : *child)
        {
            if (! element.first.empty())
                fail (where + "." + key, "expected an array");
            each (element.second, where + "." + key + "[" + std::to_string (i++) + "]");
        }
    }
};

void readStatus (const Reader& r, const ptree& n, Scenario::Status& s, const std::string& where)
{
    r.onlyKeys (n, { "state", "usage", "preview", "minutes_per_credit", "time_bank", "priority", "included", "level", "reservations" }, where);
    r.getEnum<decltype (&ClientAudio::equip_status_state_e_Parse), ClientAudio::equip_status_state_e> (
        n, "state", s.state, where, &ClientAudio::equip_status_state_e_Parse);
    r.getEnum<decltype (&ClientAudio::equip_status_usage_e_Parse), ClientAudio::equip_status_usage_e> (
        n, "usage", s.usage, where, &ClientAudio::equip_status_usage_e_Parse);
    r.get (n, "preview", s.preview, where);
    r.get (n, "minutes_per_credit", s.minutesPerCredit, where);
    r.get (n, "time_bank", s.timeBank, where);
    r.get (n, "priority", s.priority, where);
    r.get (n, "included", s.included, where);
    r.getString (n, "level", s.level, where);
    r.forEach (n, "reservations", where, [&] (const ptree& e, const std::string& w) {
        r.onlyKeys (e, { "start_ms", "end_ms", "email", "reservation_id" }, w);
        Scenario::Reservation res;
        r.get (e, "start_ms", res.startMs, w);
        r.get (e, "end_ms", res.endMs, w);
        r.getString (e, "email", res.email, w);
        r.get (e, "reservation_id", res.reservationId, w);
        s.reservations.push_back (res);
    });
}

void readUnit (const Reader& r, const ptree& n, Scenario::Unit& u, const std::string& where)
{
    r.onlyKeys (n, { "equip_id", "model", "short_name", "long_name", "category", "converter", "format", "manufacturer",
                     "link_type", "num_channels", "num_indicators", "online", "prod_id", "new_user_free", "base_price",
                     "quarter_price", "has_analog", "sim", "sim_control", "status" },
                where);
    if (! n.get_child_optional ("equip_id"))
        r.fail (where, "a unit needs an equip_id");
    r.get (n, "equip_id", u.equipId, where);
    if (u.equipId == 200)
        r.fail (where + ".equip_id", "200 marks an empty side and never names a unit");
    r.getString (n, "model", u.model, where);
    r.getString (n, "short_name", u.shortName, where);
    r.getString (n, "long_name", u.longName, where);
    r.getString (n, "category", u.category, where);
    r.getString (n, "converter", u.converter, where);
    r.getString (n, "format", u.format, where);
    r.getString (n, "manufacturer", u.manufacturer, where);
    r.get (n, "link_type", u.linkType, where);
    r.get (n, "num_channels", u.numChannels, where);
    r.get (n, "num_indicators", u.numIndicators, where);
    r.get (n, "online", u.online, where);
    r.get (n, "prod_id", u.prodId, where);
    r.get (n, "new_user_free", u.newUserFree, where);
    r.get (n, "base_price", u.basePrice, where);
    r.get (n, "quarter_price", u.quarterPrice, where);
    r.get (n, "has_analog", u.hasAnalog, where);
    std::string sim;
    r.getString (n, "sim", sim, where);
    if (! sim.empty() && ! SimUnit::kindFromName (sim, u.sim))
        r.fail (where + ".sim", "unknown unit kind \"" + sim + "\" (gain, saturator, passthrough)");
    r.get (n, "sim_control", u.simControl, where);
    if (const auto st = n.get_child_optional ("status"))
        readStatus (r, *st, u.status, where + ".status");
}

void readFault (const Reader& r, const ptree& n, SimFault& f, const std::string& where)
{
    r.onlyKeys (n, { "action", "after_frames", "at_ms", "id", "duration_ms", "delay_ms", "jitter_ms", "text", "show",
                     "reset", "reset_time", "offline_in_s" },
                where);
    std::string action;
    r.getString (n, "action", action, where);
    if (! SimFault::actionFromName (action, f.action))
        r.fail (where + ".action", "unknown fault \"" + action + "\"");
    r.get (n, "after_frames", f.afterFrames, where);
    r.get (n, "at_ms", f.atMs, where);
    r.get (n, "id", f.messageId, where);
    r.get (n, "duration_ms", f.durationMs, where);
    r.get (n, "delay_ms", f.delayMs, where);
    r.get (n, "jitter_ms", f.jitterMs, where);
    r.getString (n, "text", f.text, where);
    r.get (n, "show", f.show, where);
    r.get (n, "reset", f.reset, where);
    r.get (n, "reset_time", f.resetTime, where);
    r.get (n, "offline_in_s", f.offlineInSeconds, where);
}

Scenario readScenario (const Reader& r, const ptree& root)
{
    Scenario s;
    const std::string top = "scenario";
    r.onlyKeys (root, { "server_name", "connection", "credits", "credit_rate", "units", "chains", "configure_answer", "audio", "timers", "network", "faults", "file_store" }, top);
    r.getString (root, "server_name", s.serverName, top);
    if (const auto c = root.get_child_optional ("connection"))
    {
        r.onlyKeys (*c, { "granted", "info" }, "connection");
        r.get (*c, "granted", s.granted, "connection");
        r.getString (*c, "info", s.refusal, "connection");
    }
    r.get (root, "credits", s.credits, top);
    r.get (root, "credit_rate", s.creditRate, top);

    r.forEach (root, "units", "", [&] (const ptree& e, const std::string& w) {
        Scenario::Unit u;
        readUnit (r, e, u, w);
        for (const auto& other : s.units)
            if (other.equipId == u.equipId)
                r.fail (w + ".equip_id", "equip_id " + std::to_string (u.equipId) + " is used twice");
        s.units.push_back (u);
    });
    r.forEach (root, "chains", "", [&] (const ptree& e, const std::string& w) {
        r.onlyKeys (e, { "chain_id", "name", "category", "rows" }, w);
        Scenario::Chain ch;
        r.get (e, "chain_id", ch.chainId, w);
        r.getString (e, "name", ch.name, w);
        r.getString (e, "category", ch.category, w);
        r.forEach (e, "rows", w, [&] (const ptree& rowNode, const std::string& rw) {
            r.onlyKeys (rowNode, { "left", "right", "analog" }, rw);
            Scenario::ChainRow row;
            r.get (rowNode, "left", row.left, rw);
            r.get (rowNode, "right", row.right, rw);
            r.get (rowNode, "analog", row.analog, rw);
            ch.rows.push_back (row);
        });
        s.chains.push_back (ch);
    });
    r.forEach (root, "configure_answer", "", [&] (const ptree& rowNode, const std::string& rw) {
        r.onlyKeys (rowNode, { "left", "right", "analog" }, rw);
        Scenario::ChainRow row;
        r.get (rowNode, "left", row.left, rw);
        r.get (rowNode, "right", row.right, rw);
        r.get (rowNode, "analog", row.analog, rw);
        s.configureAnswer.push_back (row);
    });
    if (const auto a = root.get_child_optional ("audio"))
    {
        r.onlyKeys (*a, { "pacing", "processing_delay_ms", "max_queue_seconds" }, "audio");
        std::string pacing = "realtime";
        r.getString (*a, "pacing", pacing, "audio");
        if (pacing != "realtime" && pacing != "immediate")
            r.fail ("audio.pacing", "expected \"realtime\" or \"immediate\", found \"" + pacing + "\"");
        s.immediatePacing = pacing == "immediate";
        r.get (*a, "processing_delay_ms", s.processingDelayMs, "audio");
        r.get (*a, "max_queue_seconds", s.maxQueueSeconds, "audio");
    }
    if (const auto t = root.get_child_optional ("timers"))
    {
        r.onlyKeys (*t, { "status_ms", "queue_size_ms", "levels_ms", "tick_ms" }, "timers");
        r.get (*t, "status_ms", s.statusIntervalMs, "timers");
        r.get (*t, "queue_size_ms", s.queueSizeIntervalMs, "timers");
        r.get (*t, "levels_ms", s.levelsIntervalMs, "timers");
        r.get (*t, "tick_ms", s.tickMs, "timers");
        for (const double v : { s.statusIntervalMs, s.queueSizeIntervalMs, s.levelsIntervalMs, s.tickMs })
            if (! (v > 0.0))
                r.fail ("timers", "every interval must be above 0 ms");
    }
    if (const auto nw = root.get_child_optional ("network"))
    {
        r.onlyKeys (*nw, { "delay_ms", "jitter_ms", "seed", "receive_buffer_bytes", "ping_delay_ms" }, "network");
        r.get (*nw, "delay_ms", s.networkDelayMs, "network");
        r.get (*nw, "jitter_ms", s.networkJitterMs, "network");
        r.get (*nw, "seed", s.seed, "network");
        r.get (*nw, "receive_buffer_bytes", s.receiveBufferBytes, "network");
        r.get (*nw, "ping_delay_ms", s.pingDelayMs, "network");
        if (s.networkDelayMs < 0.0 || s.networkJitterMs < 0.0 || s.pingDelayMs < 0.0)
            r.fail ("network", "delays and jitter cannot be negative");
    }
    if (const auto fs = root.get_child_optional ("file_store"))
    {
        r.onlyKeys (*fs, { "folders", "files", "bounce_seconds", "peak_points" }, "file_store");
        r.get (*fs, "peak_points", s.peakPoints, "file_store");
        r.forEach (*fs, "folders", "file_store", [&] (const ptree& e, const std::string& w) {
            if (! e.empty() || e.data().empty())
                r.fail (w, "expected a folder path");
            s.storedFolders.push_back (e.data());
        });
        r.forEach (*fs, "files", "file_store", [&] (const ptree& e, const std::string& w) {
            r.onlyKeys (e, { "path", "channels", "sample_rate", "bits", "seconds", "signal", "frequency_hz", "created_at" }, w);
            Scenario::StoredFile f;
            r.getString (e, "path", f.path, w);
            r.get (e, "channels", f.channels, w);
            r.get (e, "sample_rate", f.sampleRate, w);
            r.get (e, "bits", f.bits, w);
            r.get (e, "seconds", f.seconds, w);
            r.getString (e, "signal", f.signal, w);
            r.get (e, "frequency_hz", f.frequencyHz, w);
            r.get (e, "created_at", f.createdAtMs, w);
            if (f.path.empty())
                r.fail (w + ".path", "a file needs a path");
            if (f.signal != "tone" && f.signal != "noise")
                r.fail (w + ".signal", "expected \"tone\" or \"noise\", found \"" + f.signal + "\"");
            if (f.channels < 1 || f.channels > 8 || f.sampleRate < 8000 || f.sampleRate > 192000
                || (f.bits != 16 && f.bits != 24 && f.bits != 32) || ! (f.seconds > 0.0 && f.seconds <= 600.0))
                r.fail (w, "channels 1 to 8, sample_rate 8000 to 192000, bits 16, 24 or 32, seconds above 0 up to 600");
            s.storedFiles.push_back (f);
        });
        r.get (*fs, "bounce_seconds", s.bounceSeconds, "file_store");
    }
    r.forEach (root, "faults", "", [&] (const ptree& e, const std::string& w) {
        SimFault f;
        readFault (r, e, f, w);
        s.faults.push_back (f);
    });
    return s;
}
}

Scenario Scenario::fromJson (const std::string& text, const std::string& origin)
{
    ptree root;
    std::istringstream in (text);
    try
    {
        boost::property_tree::read_json (in, root);
    }
    catch (const boost::property_tree::json_parser_error& e)
    {
        throw std::runtime_error (origin + ": line " + std::to_string (e.line()) + ": " + e.message());
    }
    return readScenario (Reader { origin }, root);
}

Scenario Scenario::fromFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error (path + ": cannot open the scenario file");
    std::ostringstream text;
    text << in.rdbuf();
    return fromJson (text.str(), path);
}

std::string Scenario::defaultPath()
{
    return RACKSIM_DEFAULT_SCENARIO;
}
}
