// Writes the seed inputs of the application harnesses, one folder per
// harness below the corpus root, from the tests' own fixtures: the rack
// simulator's default scenario, the web stand-in's demo script, the codecs'
// and the transfer tests' encoders.
//   rkw_fuzz_app_seeds <corpus-root>
#include "Codec.h"
#include "Envelope.h"
#include "FuzzEnvironment.h"
#include "FuzzRecords.h"
#include "MainProcessor.h"
#include "Scenario.h"
#include "StreamFormat.h"
#include "TransferTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace fs = std::filesystem;
using rkw::fuzz::FuzzRecords;
using Id = ClientAudio::msg_base;

namespace
{
// Set once by main before any seed is written; each harness gets a folder below it.
fs::path root;
int written = 0;

// An existing file of the same name is replaced, so a second run renews the corpus in place. A
// failed open or write throws, which ends the run in main with exit code 1; the files written
// before it stay.
void write (const std::string& harness, const std::string& name, const std::string& bytes)
{
    const auto folder = root / harness;
    fs::create_directories (folder);
    std::ofstream out (folder / (name + ".bin"), std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), std::streamsize (bytes.size()));
    if (! out)
        throw std::runtime_error ("cannot write " + (folder / name).string());
    ++written;
}

// The envelope in its encoded form, held in a string so that it can be joined with records. A zero
// byte inside is kept, since the string is built from a range and not from a C string.
std::string bytesOf (const ClientAudio::msg_base& envelope)
{
    std::vector<std::uint8_t> out;
    rkw::encodeEnvelope (envelope, out);
    return std::string (out.begin(), out.end());
}

// Low byte first, and only the low 16 bits are kept: 256 gives 00 01, and 600, which is 0x0258,
// gives 58 02.
std::string u16 (int n)
{
    return std::string { char (n & 0xff), char ((n >> 8) & 0xff) };
}

// Packets of a sine through the link's encoder for one channel.
std::vector<std::string> packetsFor (const rkw::StreamFormat& format, int count)
{
    rkw::Codec codec (format.sampleRate, int (format.codecType), int (format.bitDepth), int (format.bitRate));
    std::vector<std::string> packets;
    std::vector<float> block (480);
    // An encoder may hold samples back and give no packet for a block, or several at once. So the
    // loop runs until enough have come, and the limit of 200 blocks ends it if they never do; the
    // result can then be shorter than count.
    for (int t = 0; int (packets.size()) < count && t < 200; ++t)
    {
        // The sample position runs on over the blocks, so block 1 starts at sample 480 and the
        // sine has no jump at the borders.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = float (0.3 * std::sin (0.05 * double (t * int (block.size()) + int (i))));
        rkw::BaseEncoder::PacketList list;
        codec.encode (block.data(), int (block.size()), list);
        for (auto& p : list)
            packets.emplace_back (p->begin(), p->end());
    }
    // Only ever cuts: the last block may have given more packets than were needed.
    packets.resize (std::min<std::size_t> (packets.size(), std::size_t (count)));
    return packets;
}

//==============================================================================
// The session's received messages, as the simulator's default scenario sends them.
struct ScenarioMessages
{
    explicit ScenarioMessages (const rkw::sim::Scenario& s) : scenario (s) {}

    std::string connRsp() const
    {
        auto e = rkw::makeEnvelope (Id::CONN_RSP);
        auto* rsp = e->mutable_conn_rsp();
        rsp->set_granted (true);
        rsp->set_server_name (scenario.serverName);
        for (const auto& u : scenario.units)
        {
            auto* q = rsp->add_equips();
            q->set_model (u.model);
            q->set_short_name (u.shortName);
            q->set_long_name (u.longName);
            q->set_category (u.category);
            q->set_converter (u.converter);
            q->set_format (u.format);
            q->set_equip_id (u.equipId);
            q->set_link_type (u.linkType);
            q->set_num_channels (u.numChannels);
            q->set_num_indicators (u.numIndicators);
            q->set_manufacturer (u.manufacturer);
            q->set_online (u.online);
            q->set_prod_id (u.prodId);
        }
        for (const auto& c : scenario.chains)
        {
            auto* q = rsp->add_chains();
            q->set_chain_id (c.chainId);
            q->set_name (c.name);
            q->set_category (c.category);
            for (const auto& r : c.rows)
            {
                auto* row = q->add_rows();
                row->set_left (r.left);
                row->set_right (r.right);
                row->set_analog (r.analog);
            }
        }
        return bytesOf (*e);
    }

    // The credits and the rate are fixed numbers; the state of each unit comes from the scenario,
    // whose plain values are cast to the message's enums.
    std::string statusRsp() const
    {
        auto e = rkw::makeEnvelope (Id::STATUS_RSP);
        auto* rsp = e->mutable_status_rsp();
        rsp->set_credits (12.5f);
        rsp->set_credit_rate (3.0f);
        for (const auto& u : scenario.units)
        {
            auto* s = rsp->add_statuses();
            s->set_equip_id (u.equipId);
            s->set_state (ClientAudio::equip_status::state_e (u.status.state));
            s->set_usage (ClientAudio::equip_status::usage_e (u.status.usage));
            s->set_minutes_per_credit (u.status.minutesPerCredit);
            s->set_time_bank (u.status.timeBank);
            s->set_level (u.status.level);
            for (const auto& r : u.status.reservations)
            {
                auto* q = s->add_reservations();
                q->set_start_ms (r.startMs);
                q->set_end_ms (r.endMs);
                q->set_email (r.email);
                q->set_reservation_id (r.reservationId);
            }
        }
        return bytesOf (*e);
    }

    // Puts the rows of all chains into one flat list, without the chain they came from.
    std::string configure() const
    {
        auto e = rkw::makeEnvelope (Id::CONFIGURE);
        for (const auto& c : scenario.chains)
            for (const auto& r : c.rows)
            {
                auto* row = e->mutable_configure()->add_rows();
                row->set_left (r.left);
                row->set_right (r.right);
                row->set_analog (r.analog);
            }
        // With no row from any chain, each unit gets a row with its own id on both sides, so the
        // message still has content whenever the scenario has units.
        if (e->configure().rows_size() == 0)
            for (const auto& u : scenario.units)
            {
                auto* row = e->mutable_configure()->add_rows();
                row->set_left (u.equipId);
                row->set_right (u.equipId);
            }
        return bytesOf (*e);
    }

    // The display text is left unset when empty, so the seeds hold both forms of the message, with
    // the field and without it.
    std::string indicator (int equipId, int index, double value, const std::string& display = {}) const
    {
        auto e = rkw::makeEnvelope (Id::INDICATOR);
        auto* m = e->mutable_indicator();
        m->set_equip_id (equipId);
        m->set_index (index);
        m->set_value (value);
        if (! display.empty())
            m->set_display (display);
        return bytesOf (*e);
    }

    // Static like the audio and level messages: it depends on the given format alone and not on
    // the scenario.
    static std::string setCodec (const rkw::StreamFormat& format)
    {
        auto e = rkw::makeEnvelope (Id::SET_CODEC);
        auto* m = e->mutable_set_codec();
        m->set_type (int (format.codecType));
        m->set_depth (int (format.bitDepth));
        m->set_bit_rate (int (format.bitRate));
        m->set_sample_rate (format.sampleRate);
        return bytesOf (*e);
    }

    // One packet of one channel; a stereo moment takes two such messages.
    static std::string audio (int channel, const std::string& packet)
    {
        auto e = rkw::makeEnvelope (Id::AUDIO);
        e->mutable_audio()->set_channel (channel);
        e->mutable_audio()->set_data (packet);
        return bytesOf (*e);
    }

    static std::string levels (int position)
    {
        auto e = rkw::makeEnvelope (Id::AUDIO_LINK_IND);
        auto* m = e->mutable_audio_link_ind();
        m->set_position (position);
        m->set_level_left (0.5f);
        m->set_level_right (0.25f);
        m->set_clip_left (true);
        m->set_has_analog (true);
        return bytesOf (*e);
    }

    // Only a reference: the scenario must outlive this object.
    const rkw::sim::Scenario& scenario;
};

// An input is two bytes, the format setting less one and a rate choice, followed by records. Kind
// 0 carries a received message, kind 1 a number of blocks, kind 2 the transport state, and kind 3
// has no payload. The first four seeds play a whole session, the last four hold a few messages
// each.
void sessionSeeds()
{
    const auto scenario = rkw::sim::Scenario::fromFile (rkw::sim::Scenario::defaultPath());
    const ScenarioMessages m (scenario);
    auto message = [] (const std::string& payload) { return FuzzRecords::record (0, payload); };
    // The count is stored less one, so that a single byte covers 1 to 256: blocks (6) stores 5.
    // Zero cannot be expressed and would come out as 256.
    auto blocks = [] (int n) { return FuzzRecords::record (1, std::string (1, char (n - 1))); };
    auto transport = [] (bool playing) { return FuzzRecords::record (2, std::string (1, char (playing ? 1 : 0))); };
    const auto untilPlaying = FuzzRecords::record (3, {});

    struct Case { const char* name; int format; int rate; };
    for (const Case c : { Case { "flac48_at_48k", 2, 0 }, Case { "flac48_at_44k", 2, 1 }, Case { "opus_at_48k", 11, 0 },
                          Case { "flac96_at_96k", 4, 2 } })
    {
        // The codec message and the packets are made from this same format, so the audio that
        // follows fits what was announced.
        const auto format = rkw::StreamFormat::fromSetting (c.format);
        std::string in { char (c.format - 1), char (c.rate) };
        in += message (m.connRsp()) + blocks (1) + message (ScenarioMessages::setCodec (format)) + transport (true)
            + untilPlaying;
        // The order is that of a session: grant, codec, transport on, and audio only after the
        // wait for playing. Each packet goes to channel 0 and then to channel 1, so both channels
        // carry the same sine and stay level in number.
        const auto packets = packetsFor (format, 4);
        for (std::size_t i = 0; i < packets.size(); ++i)
            in += message (ScenarioMessages::audio (0, packets[i])) + message (ScenarioMessages::audio (1, packets[i]));
        // Two indicators for every unit, one without a display text and one with it.
        for (const auto& u : scenario.units)
            in += message (m.indicator (u.equipId, 0, 0.5)) + message (m.indicator (u.equipId, 1, 1.99, "Display"));
        in += message (ScenarioMessages::levels (0)) + blocks (6) + message (m.statusRsp()) + message (m.configure())
            + blocks (2) + transport (false) + blocks (2);
        write ("session", c.name, in);
    }

    // Each message on its own after the grant, and the grant alone.
    write ("session", "conn_rsp", std::string (2, '\0') + message (m.connRsp()) + blocks (2));
    // The two zero bytes stand for format setting 1 and rate choice 0. The grant comes first here
    // as well, so that the message after it meets a session that already knows its units.
    write ("session", "status_rsp", std::string (2, '\0') + message (m.connRsp()) + message (m.statusRsp()));
    write ("session", "configure", std::string (2, '\0') + message (m.connRsp()) + message (m.configure()));
    write ("session", "indicators", std::string (2, '\0') + message (m.connRsp()) + message (m.indicator (1, 0, 0.5))
                                        + message (m.indicator (2, 2, 1.99, "Text")) + blocks (1));
}

//==============================================================================
void serverAudioSeeds()
{
    // Every format setting meets every rate choice, 11 * 3 = 33 files. Setting 2 with rate 1
    // starts with the bytes 01 01 and is named format2_rate1.
    const int hostRateChoices[] = { 0, 1, 2 };
    for (int setting = 1; setting <= 11; ++setting)
    {
        const auto format = rkw::StreamFormat::fromSetting (setting);
        for (const int rate : hostRateChoices)
        {
            std::string in { char (setting - 1), char (rate) };
            // A packet is followed at once by a record with the number 256, so the two kinds
            // alternate through the input and do not come as one run of packets.
            for (const auto& packet : packetsFor (format, 3))
                in += FuzzRecords::record (0, packet) + FuzzRecords::record (1, u16 (256));
            write ("server_audio", "format" + std::to_string (setting) + "_rate" + std::to_string (rate), in);
        }
    }
}

void wavpackSeeds()
{
    using rkw::test::SampleFormat;
    // The chunk goes to the encoder and the piece cuts the finished stream, so the two are
    // independent: pieces start and end in the middle of encoded blocks.
    struct Case { const char* name; SampleFormat format; int rate; int chunk; int piece; int extension; };
    for (const Case c : { Case { "stereo16_wav", { 2, 16, false }, 48000, 256, 97, 0 },
                          Case { "mono24_aiff", { 1, 24, false }, 44100, 300, 1000, 1 },
                          Case { "stereo32float_wav", { 2, 32, true }, 96000, 200, 64, 0 },
                          Case { "six20_aif", { 6, 20, false }, 48000, 128, 512, 2 } })
    {
        // Has to stay below 65536, because the announced length is written in two bytes.
        const int frames = 600;
        const auto stream = rkw::test::join (rkw::test::encodeBlocks (c.format, c.rate,
                                                                       rkw::test::makeInterleaved (c.format, frames, 7), c.chunk));
        // Each stream is written twice. The extension takes the two low bits of the first byte and
        // the announcement the third, so extension 1 with a length gives 1 | 4 = 5, and the frame
        // count follows it.
        for (const bool announced : { false, true })
        {
            std::string in (1, char (c.extension | (announced ? 4 : 0)));
            if (announced)
                in += u16 (frames);
            // The last piece takes what is left: with pieces of 97, a stream of 250 bytes would
            // give 97, 97 and 56. Joined again, the records give back the exact stream.
            for (std::size_t at = 0; at < stream.size(); at += std::size_t (c.piece))
                in += FuzzRecords::record (0, std::string (stream.data() + at, std::min (stream.size() - at, std::size_t (c.piece))));
            write ("wavpack", std::string (c.name) + (announced ? "_announced" : ""), in);
        }
    }
}

void hostStateSeeds()
{
    // A real processor supplies the state, so the seeds follow its current layout. The settings
    // and rack children are used without a test for null: the state must contain both.
    MainProcessor processor;
    auto xml = processor.getParameterState().copyState().createXml();
    auto* settings = xml->getChildByName ("settings");
    settings->setAttribute ("version", MainProcessor::versionCode);
    auto* rack = xml->getChildByName ("rack");
    auto* position = rack->createNewChildElement ("position");
    position->setAttribute ("left", 1);
    position->setAttribute ("right", 2);
    // A few parameters with values a host or an old version may have left;
    // the rest of the parameters go (a restore gives them their defaults),
    // so that the text seeds are short and quick to mutate.
    int n = 0;
    // The first four parameters get one odd form each: a number beyond the range of a float, a
    // value that is no number, one with spaces around it, and none at all. The loop then stops.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (n == 0) param->setAttribute ("value", "1e40");
        if (n == 1) param->setAttribute ("value", "nan");
        if (n == 2) param->setAttribute ("value", " 0.5 ");
        if (n == 3) param->removeAttribute ("value");
        if (++n > 3)
            break;
    }
    // Collected first and removed afterwards, since taking an element out during the walk would
    // break the iterator's path to the next one. The first 12 stay: the four edited ones and eight
    // as they were saved.
    std::vector<juce::XmlElement*> beyond;
    int count = 0;
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (++count > 12)
            beyond.push_back (param);
    for (auto* param : beyond)
        xml->removeChildElement (param, true);
    // The first byte tells the form: 0 for text, 1 for binary. It is added as a string of length
    // one, because a literal that begins with a zero byte would be read as empty.
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
    write ("host_state", "edited_text", std::string (1, '\0') + text);
    // The binary form of the same short state: a whole saved state (some
    // 80 KB) would make every input grown from it as slow to read; the
    // harness checks the whole one once at its start.
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    write ("host_state", "saved_binary", std::string (1, '\1')
                                             + std::string (static_cast<const char*> (state.getData()), state.getSize()));
    // Changed only after the other two seeds are written, which therefore keep the current
    // version. This one is a single step below the oldest version that can be restored.
    settings->setAttribute ("version", MainProcessor::oldestRestorableVersion - 1);
    write ("host_state", "old_version_text", std::string (1, '\0')
                                                 + xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString());
}

void controlStateSeeds()
{
    // Well-formed entries stand beside odd ones: an id that is no number, a negative id, an
    // infinite value, and a parameter without an id. The first byte separates these presets from
    // the reverb's.
    write ("control_state", "presets", std::string (1, '\0')
        + "<Preset name=\"Warm\"><PARAM id=\"0\" name=\"Lo Freq Left\" value=\"0.5\"/><PARAM id=\"1\" value=\"1\"/>"
          "<PARAM id=\"21\" value=\"0.25\"/><PARAM id=\"x\" value=\"0.5\"/><PARAM id=\"3\" value=\"inf\"/>"
          "<PARAM id=\"-1\" value=\"0\"/><PARAM value=\"0.75\"/></Preset>");
    write ("control_state", "reverb", std::string (1, '\1')
        + "<Preset><PARAM id=\"0\" value=\"0.1\"/><PARAM id=\"2\" value=\" 1e-3 \"/><PARAM id=\"5\" value=\"2\"/></Preset>");
}

void dataFileSeeds()
{
    // The first byte selects the kind of file, 0 to 3. The second server listing has a port that
    // is no number and lacks the second address pair.
    write ("data_files", "user_xml", std::string (1, '\0')
        + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<user><settings email=\"a@b.c\" delaySize=\"4\" format=\"2\" server=\"1\""
          " password=\"secret\" userTimeout=\"2\"/><serverData><server name=\"Tallowmere\"><equip equipId=\"3\" name=\"EQ\"/>"
          "</server></serverData><serverListings><serverInfo name=\"Tallowmere\" ipAddr=\"127.0.0.1\" port=\"47300\""
          " awsAddr=\"127.0.0.1\" awsPort=\"47300\"/><serverInfo name=\"Studio\" ipAddr=\"10.0.0.2\" port=\"x\"/>"
          "</serverListings></user>");
    // Ends inside a start tag, so the parser runs out of text before the first inner element is
    // complete.
    write ("data_files", "user_xml_broken", std::string (1, '\0') + "<user><settings password='x' email=\"a@b\"");
    const std::string presets =
        "<Top><Server name=\"Tallowmere\"><RackPresets><Category name=\"Mix\"><Preset name=\"Fuzz Chain\">"
        "<PARAM id=\"1\" value=\"0.5\"/></Preset></Category></RackPresets></Server><Server name=\"Dunmarrow\"/>"
        "<Equipment><Equip name=\"API_5500\"><Preset name=\"Bright\"><PARAM id=\"0\" name=\"Lo\" value=\"0.3\"/>"
        "</Preset></Equip></Equipment></Top>";
    // The same text goes in as user and as factory presets, so the two kinds differ by the first
    // byte alone.
    write ("data_files", "user_presets", std::string (1, '\1') + presets);
    write ("data_files", "factory_presets", std::string (1, '\2') + presets);
    write ("data_files", "user_presets_broken", std::string (1, '\1') + "<Top><Server name=\"x\">");
    // The address has spaces at both ends and comes with a credential; the loopback one has
    // neither.
    write ("data_files", "webservice", std::string (1, '\3') + "<webService url=\" https://example.test/site \" credential=\"app:pw\"/>");
    write ("data_files", "webservice_loopback", std::string (1, '\3') + "<webService url=\"http://127.0.0.1:8080\"/>");
}

void webReplySeeds (const std::string& demoScript)
{
    juce::var script;
    if (juce::JSON::parse (juce::File (juce::String (demoScript)).loadFileAsString(), script).failed())
        throw std::runtime_error ("cannot read " + demoScript);
    // The script holds the port as a quoted placeholder so that it is valid JSON before the
    // replacement. The quotes are replaced along with it, which leaves a bare number, 47300, and
    // not a string.
    auto substituted = [] (juce::var v) {
        return juce::JSON::toString (v, true).replace ("\"${RACKSIM_PORT}\"", "47300").toStdString();
    };
    if (auto* accounts = script["accounts"].getArray())
        for (int i = 0; i < accounts->size(); ++i)
        {
            auto reply = (*accounts)[i]["reply"];
            // Adds the field that marks a granted login. The object is shared with the script, so
            // the script changes too, but nothing after this loop reads the accounts again.
            if (auto* object = reply.getDynamicObject())
                object->setProperty ("auth", "yes");
            write ("web_replies", "login_" + std::to_string (i), substituted (reply));
        }
    write ("web_replies", "servers", substituted (script["servers"]));
    write ("web_replies", "add", substituted (script["add"]));
    // The replies from here on are written by hand: refusals, a page that is not JSON at all, and
    // numbers sent as strings beside plain ones.
    write ("web_replies", "not_authorised", "{\"auth\":\"no\"}");
    write ("web_replies", "wrong_password", "{\"error\":\"incorrect_password\"}");
    write ("web_replies", "captcha", "<html>captcha</html>");
    write ("web_replies", "time_banks", "{\"auth\":\"yes\",\"credits\":\"12.5\",\"time_bank\":[{\"prod_id\":62047,\"seconds\":\"3600\"}],"
                                        "\"subscriptions\":[{\"prod_id\":62050,\"options\":[\"Number Of Devices: 3\"]}]}");
}

// The input is the bare path with no leading byte. Among the forms are a parent step, a leading
// tilde, an empty part, a trailing slash, spaces and brackets, and accented letters in UTF-8. The
// running number names the files path0 to path9.
void serverPathSeeds()
{
    int i = 0;
    for (const char* path : { "Bounces/mix.wav", "mix.wav", "a/b/c.aiff", "../x", "~x", "a//b", "Bounces/", "./a",
                              "Sources/Take 1 (final).wav", "a/\xc3\xa9t\xc3\xa9.wav" })
        write ("server_path", "path" + std::to_string (i++), path);
}
}

// Returns 2 for a wrong call, 1 when a seed could not be made, and 0 when all were written. The
// first exception ends the run, so the seeds after it are not attempted.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: rkw_fuzz_app_seeds <corpus-root>\n";
        return 2;
    }
    root = argv[1];
    try
    {
        // The processor below reads and writes the data folders: private ones.
        rkw::fuzz::FuzzEnvironment::start();
        sessionSeeds();
        serverAudioSeeds();
        wavpackSeeds();
        hostStateSeeds();
        controlStateSeeds();
        dataFileSeeds();
        webReplySeeds (RKW_WEB_DEMO_SCRIPT);
        serverPathSeeds();
    }
    catch (const std::exception& e)
    {
        std::cerr << "seed writer: " << e.what() << "\n";
        return 1;
    }
    std::cout << "wrote " << written << " seed files\n";
    return 0;
}
