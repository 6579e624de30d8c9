/*
 * Pairs protocol messages with the exact bytes they should serialise to, written as hex. Each case
 * holds a builder rather than a message, so a test gets a fresh message at each call and the table
 * can be shared. body builds a bare message and envelope wraps one in msg_base with its id. The
 * table is built on the first call of goldenCases, and the two hex functions at the end translate
 * between its notation and raw bytes.
 */
#include "GoldenCases.h"

#include "ClientAudioIntf.pb.h"

#include <cctype>
#include <stdexcept>

namespace rkw::test
{
namespace
{
using namespace ClientAudio;
using Builder = std::function<std::unique_ptr<google::protobuf::MessageLite>()>;

// Turns a function that fills a T into a builder that hides the type behind MessageLite. T has to
// be named at the call, as in body<row>, because it can't be deduced from a lambda.
template <typename T>
Builder body (std::function<void (T&)> fill)
{
    // fill is captured by value because the builder runs long after this call has returned and its
    // parameter is gone.
    return [fill] {
        // A new message per call: a case that is built twice doesn't see fields left over from the
        // first time, which would double repeated fields.
        auto message = std::make_unique<T>();
        fill (*message);
        return message;
    };
}

// Builds an envelope with the given id. The member is up to fill, so a case can leave it out, as
// PING_REQ does with just 08 0E, or touch it and leave it empty, as PING_RSP does with 8A 01 00.
Builder envelope (msg_base::id_e id, std::function<void (msg_base&)> fill = {})
{
    return [id, fill] {
        auto message = std::make_unique<msg_base>();
        message->set_id (id);
        // An empty std::function throws when called, so envelopes without a member must skip this
        // step.
        if (fill)
            fill (*message);
        return message;
    };
}

// The part that two cases share: one sends it alone, the other adds texts and account data around
// it.
void fillClientConnReq (msg_conn_req& m)
{
    m.set_num_inputs (2);
    m.set_num_outputs (2);
    // Varints put the low seven bits first: 87 84 20 is 7 + 4 * 128 + 32 * 16384 = 524807.
    m.set_version (524807);
    // Written as 60 91 07, where 91 07 is 17 + 7 * 128 = 913.
    m.set_protocol_version (913);
    // Calling the accessor is enough to make the member present. It then appears as 5A 00, a field
    // of length zero, whereas an untouched one would leave no bytes.
    m.mutable_user_info();
}

// Writes all 16 slots, because a slot is identified by its position in the list. The expected
// length 3E is 62 bytes: 2 for slot 0, 4 for slot 1 and 14 * 4 for the rest.
void fillChannelConfig (msg_channel_config& m)
{
    // Two host inputs, no files loaded: slots 0 and 1 on the DAW, the rest empty.
    for (int slot = 0; slot < 16; ++slot)
    {
        auto* source = m.add_channels();
        if (slot < 2)
        {
            // DAW is the zero value and isn't written, and neither is input channel 0. Slot 0 is
            // therefore 0A 00, still present as an empty element.
            source->set_source_type (msg_channel_source::DAW);
            // Slot 1 gives 0A 02 10 01: the channel is written, the source type is not.
            source->set_input_channel (slot);
        }
        else
        {
            // This has to be set explicitly. A slot left at its defaults would read as DAW on
            // channel 0; NONE goes out as 08 02.
            source->set_source_type (msg_channel_source::NONE);
        }
    }
}

// Each entry gives a name for failure messages, the builder and the expected bytes.
std::vector<GoldenCase> makeCases()
{
    // A field starts with a tag, its number times 8 plus the wire type, so 08 is field 1 as a
    // varint and 45 after it is 69. Scalars at zero are left out: CONN_REQ is id 0, so its
    // envelope begins straight with the member, 12 02 18 02. Negative int32 and enumeration values
    // are extended to 64 bits and take ten bytes. Floating point zero is left out by its bits, so
    // -0.0 is written as 00 00 00 80 while +0.0 is not.
    return {
        // Envelope.
        { "empty envelope", envelope (msg_base::CONN_REQ), "" },
        { "CONN_REQ carries no id", envelope (msg_base::CONN_REQ, [] (msg_base& e) { e.mutable_conn_req()->set_num_inputs (2); }), "12 02 18 02" },
        { "PING_REQ without member", envelope (msg_base::PING_REQ), "08 0E" },
        { "PING_RSP with empty member", envelope (msg_base::PING_RSP, [] (msg_base& e) { e.mutable_ping_rsp(); }), "08 0F 8A 01 00" },
        { "id -1 takes ten bytes", envelope (static_cast<msg_base::id_e> (-1)), "08 FF FF FF FF FF FF FF FF FF 01" },
        { "id 69 outside the enumeration", envelope (static_cast<msg_base::id_e> (69)), "08 45" },

        // Connection, account and rack status.
        { "conn_req as the client sends it", body<msg_conn_req> (fillClientConnReq), "18 02 20 02 40 87 84 20 5A 00 60 91 07" },
        { "conn_req with texts and account",
          body<msg_conn_req> ([] (msg_conn_req& m) {
              // The texts are set before the shared fields, yet the bytes follow the field
              // numbers: email is field 1, api field 5 and plugin_name field 9, with the shared
              // fields in between.
              m.set_email ("a@b.c");
              m.set_api ("VST3");
              m.set_host ("Unknown");
              m.set_plugin_name ("Rackweave");
              fillClientConnReq (m);
              // The shared helper has already created this member, so the call returns the same
              // object and field 11 appears once, now 12 hex or 18 bytes long instead of empty.
              auto* user = m.mutable_user_info();
              user->set_auth (true);
              // The value is 43 bits long, so it takes seven varint bytes, 81 84 8C A0 D0 C0 01,
              // and would not fit a 32-bit field.
              user->set_mac_addr (0x060504030201ll);
              // The element is nested two levels deep: 72 06 opens it inside the user info, and
              // its 6 bytes count towards the outer length of 18.
              auto* bank = user->add_time_banks();
              // F3 6E is 115 + 110 * 128 = 14195.
              bank->set_prod_id (14195);
              // 90 1C is 16 + 28 * 128 = 3600.
              bank->set_seconds (3600);
          }),
          "0A 05 61 40 62 2E 63 18 02 20 02 2A 04 56 53 54 33 32 07 55 6E 6B 6E 6F 77 6E 40 87 84 20 "
          "4A 09 52 61 63 6B 77 65 61 76 65 5A 12 08 01 38 81 84 8C A0 D0 C0 01 72 06 08 F3 6E 10 90 1C 60 91 07" },
        { "time bank of one hour", body<msg_time_bank> ([] (msg_time_bank& m) { m.set_prod_id (14195); m.set_seconds (3600); }), "08 F3 6E 10 90 1C" },
        { "time bank without limit", body<msg_time_bank> ([] (msg_time_bank& m) { m.set_prod_id (14195); m.set_seconds (500000); }), "08 F3 6E 10 A0 C2 1E" },
        { "subscription with options",
          body<msg_subscription> ([] (msg_subscription& m) { m.set_name ("S"); m.set_prod_id (1); m.set_var_id (2); m.add_options ("a"); m.add_options ("b"); }),
          "0A 01 53 10 01 18 02 22 01 61 22 01 62" },
        { "equip_info prices",
          body<equip_info> ([] (equip_info& m) { m.set_base_price (2.0); m.set_quarter_price (1.5); }),
          "79 00 00 00 00 00 00 00 40 81 01 00 00 00 00 00 00 F8 3F" },
        { "equip_info identity",
          body<equip_info> ([] (equip_info& m) {
              // Fields 1 to 15 have one-byte tags, which covers everything set here. The price
              // case before this one crosses the limit: field 15 starts with 79, field 16 needs 81
              // 01.
              m.set_model ("M");
              m.set_short_name ("M_1");
              // The numbering jumps from field 2 to field 7, so the next tag is 38. Skipped
              // numbers leave no trace in the bytes.
              m.set_equip_id (5);
              m.set_link_type (1);
              m.set_num_channels (2);
              m.set_num_indicators (3);
              m.set_manufacturer ("X");
              m.set_online (true);
              m.set_prod_id (101);
              // true is written as 01 under tag 70, field 14. Left false, it would vanish from the
              // output.
              m.set_new_user_free (true);
          }),
          "0A 01 4D 12 03 4D 5F 31 38 05 40 01 48 02 50 03 5A 01 58 60 01 68 65 70 01" },
        { "status_rsp with one status and credits",
          body<msg_status_rsp> ([] (msg_status_rsp& m) {
              // add_statuses returns a pointer into the message, so the setters below fill the
              // element in place. It becomes 0A 06 followed by its 6 bytes.
              auto* status = m.add_statuses();
              // Written as the number 7, so 08 07.
              status->set_state (equip_status::OUT_FOR_REPAIR);
              status->set_usage (equip_status::USED_BY_ME);
              status->set_equip_id (5);
              // Floats are four bytes, lowest first: 12.5 is 41480000 in hex and appears as 00 00
              // 48 41. The next case leaves credits out, and its tag 15 disappears with the value.
              m.set_credits (12.5f);
              m.set_credit_rate (3.0f);
          }),
          "0A 06 08 07 30 02 38 05 15 00 00 48 41 1D 00 00 40 40" },
        { "status_rsp without credits", body<msg_status_rsp> ([] (msg_status_rsp& m) { m.set_credit_rate (3.0f); }), "1D 00 00 40 40" },
        { "equip_status reserved in rack",
          body<equip_status> ([] (equip_status& m) { m.set_state (equip_status::RESERVED); m.set_usage (equip_status::USED_BY_ME); m.set_equip_id (5); }),
          "08 04 30 02 38 05" },
        { "equip_status with reservation and level",
          body<equip_status> ([] (equip_status& m) {
              // Tag 21 is field 4 with eight fixed bytes: doubles go out whole, here
              // 3FE0000000000000 with the lowest byte first.
              m.set_minutes_per_credit (0.5);
              // The nested reservation is 0D or 13 bytes: 3 for the start, 3 for the end, 5 for
              // the text and 2 for the id.
              auto* res = m.add_reservations();
              res->set_start_ms (1000);
              // F8 23 is 120 + 35 * 128 = 4600, and the start of 1000 is E8 07, 104 + 7 * 128.
              res->set_end_ms (4600);
              res->set_email ("a@b");
              res->set_reservation_id (9);
              m.set_time_bank (3600);
              // A whole number in a double field still takes eight bytes, 00 00 00 00 00 00 F0 3F
              // after tag 49.
              m.set_priority (1.0);
              m.set_included (true);
              m.set_level ("Q");
          }),
          "21 00 00 00 00 00 00 E0 3F 2A 0D 08 E8 07 10 F8 23 1A 03 61 40 62 20 09 40 90 1C 49 00 00 00 00 00 00 F0 3F 58 01 62 01 51" },
        { "row with analog", body<row> ([] (row& m) { m.set_left (5); m.set_right (6); m.set_analog (true); }), "08 05 10 06 28 01" },
        { "empty rack position", body<row> ([] (row& m) { m.set_left (200); m.set_right (200); }), "08 C8 01 10 C8 01" },
        { "row with left -1", body<row> ([] (row& m) { m.set_left (-1); }), "08 FF FF FF FF FF FF FF FF FF 01" },
        { "configure with two rows",
          body<msg_configure> ([] (msg_configure& m) { auto* a = m.add_rows(); a->set_left (5); a->set_right (6); a->set_analog (true); m.add_rows()->set_left (7); }),
          "0A 06 08 05 10 06 28 01 0A 02 08 07" },
        { "client_info 48000 Hz 512", body<msg_client_info> ([] (msg_client_info& m) { m.set_sample_rate (48000.0); m.set_block_size (512); }), "09 00 00 00 00 00 70 E7 40 10 80 04" },
        { "conn_rsp granted", body<msg_conn_rsp> ([] (msg_conn_rsp& m) { m.set_granted (true); }), "08 01" },
        { "conn_rsp banned", body<msg_conn_rsp> ([] (msg_conn_rsp& m) { m.set_info ("banned"); }), "12 06 62 61 6E 6E 65 64" },
        { "conn_rsp with chain and server name",
          body<msg_conn_rsp> ([] (msg_conn_rsp& m) {
              m.set_granted (true);
              // The chain takes 10 hex or 16 bytes: 2 for its id, 3 for each of the two texts and
              // 8 for the row with its tag and length.
              auto* chain = m.add_chains();
              chain->set_chain_id (1);
              chain->set_name ("A");
              chain->set_category ("B");
              // A third level of nesting. The row's bytes, 08 05 10 06 28 01, are the same as in
              // the case that serialises such a row alone, since a message doesn't know where it
              // is embedded.
              auto* r = chain->add_rows();
              r->set_left (5);
              r->set_right (6);
              r->set_analog (true);
              // Field 8 comes after the chains in field 7, so 42 01 53 closes the message.
              m.set_server_name ("S");
          }),
          "08 01 3A 10 08 01 12 01 41 1A 01 42 22 06 08 05 10 06 28 01 42 01 53" },
        { "server_reset 0 is an empty member", envelope (msg_base::SERVER_RESET, [] (msg_base& e) { e.mutable_server_reset()->set_reset_time (0); }), "08 32 A2 03 00" },
        { "splash hidden without text is an empty member", envelope (msg_base::SPLASH_SCREEN, [] (msg_base& e) { e.mutable_splash_screen()->set_show (false); }), "08 1A E2 01 00" },
        { "splash shown with reset", body<msg_splash_screen> ([] (msg_splash_screen& m) { m.set_show (true); m.set_reset (true); m.set_msg ("Hi"); }), "08 01 10 01 1A 02 48 69" },
        { "error message", body<msg_error_message> ([] (msg_error_message& m) { m.set_error_message ("ERROR, x"); }), "0A 08 45 52 52 4F 52 2C 20 78" },
        { "crash_info packed lists",
          body<msg_crash_info> ([] (msg_crash_info& m) { m.add_ints_5 (1); m.add_ints_5 (-1); m.add_floats_6 (0.5f); }),
          "2A 0B 01 FF FF FF FF FF FF FF FF FF 01 32 04 00 00 00 3F" },

        // Audio link, controls and MIDI.
        { "set_control", body<msg_set_control> ([] (msg_set_control& m) { m.set_equip_id (12); m.set_control_index (3); m.set_value (0.5f); }), "08 0C 10 03 1D 00 00 00 3F" },
        { "SET_CONTROL envelope",
          envelope (msg_base::SET_CONTROL, [] (msg_base& e) { auto* c = e.mutable_set_control(); c->set_equip_id (12); c->set_control_index (3); c->set_value (0.5f); }),
          "08 07 4A 09 08 0C 10 03 1D 00 00 00 3F" },
        { "set_control value -0.0 is written", body<msg_set_control> ([] (msg_set_control& m) { m.set_value (-0.0f); }), "1D 00 00 00 80" },
        { "set_control value +0.0 is not", body<msg_set_control> ([] (msg_set_control& m) { m.set_value (0.0f); }), "" },
        { "audio_cmd PAUSE", body<msg_audio_cmd> ([] (msg_audio_cmd& m) { m.set_cmd (msg_audio_cmd::PAUSE); m.set_delay_ms (1200.0); }), "08 01 11 00 00 00 00 00 C0 92 40" },
        { "AUDIO_CMD envelope PAUSE",
          envelope (msg_base::AUDIO_CMD, [] (msg_base& e) { e.mutable_audio_cmd()->set_cmd (msg_audio_cmd::PAUSE); e.mutable_audio_cmd()->set_delay_ms (1200.0); }),
          "08 06 42 0B 08 01 11 00 00 00 00 00 C0 92 40" },
        { "AUDIO_CMD envelope START zero delay", envelope (msg_base::AUDIO_CMD, [] (msg_base& e) { e.mutable_audio_cmd()->set_cmd (msg_audio_cmd::START); }), "08 06 42 00" },
        { "audio_cmd GO", body<msg_audio_cmd> ([] (msg_audio_cmd& m) { m.set_cmd (msg_audio_cmd::GO); }), "08 04" },
        { "set_codec FLAC 24 bit 48000",
          body<msg_set_codec> ([] (msg_set_codec& m) { m.set_type (0); m.set_depth (24); m.set_bit_rate (512001); m.set_sample_rate (48000.0); }),
          "10 18 18 81 A0 1F 21 00 00 00 00 00 70 E7 40" },
        { "set_codec Opus 128000",
          body<msg_set_codec> ([] (msg_set_codec& m) { m.set_type (1); m.set_depth (24); m.set_bit_rate (128000); m.set_sample_rate (48000.0); }),
          "08 01 10 18 18 80 E8 07 21 00 00 00 00 00 70 E7 40" },
        { "queue_size packed with a zero element",
          body<msg_queue_size> ([] (msg_queue_size& m) { m.add_queue_ms (12.5); m.add_queue_ms (0.0); }),
          "0A 10 00 00 00 00 00 00 29 40 00 00 00 00 00 00 00 00" },
        { "queue_size underflow", body<msg_queue_size> ([] (msg_queue_size& m) { m.set_underflow (true); }), "10 01" },
        { "modify_queue_size -25 ms", body<msg_modify_queue_size> ([] (msg_modify_queue_size& m) { m.set_channel (1); m.set_delta_ms (-25.0); }), "08 01 11 00 00 00 00 00 00 39 C0" },
        { "modify_queue_size channel -1", body<msg_modify_queue_size> ([] (msg_modify_queue_size& m) { m.set_channel (-1); }), "08 FF FF FF FF FF FF FF FF FF 01" },
        { "audio channel 1", body<msg_audio> ([] (msg_audio& m) { m.set_channel (1); m.set_data (std::string ("\x01\x02\x03", 3)); }), "10 01 1A 03 01 02 03" },
        { "audio channel 0", body<msg_audio> ([] (msg_audio& m) { m.set_data (std::string ("\x01\x02\x03", 3)); }), "1A 03 01 02 03" },
        { "audio spare fields", body<msg_audio> ([] (msg_audio& m) { m.set_spare_flag (true); m.add_spare_values (0.5f); }), "08 01 22 04 00 00 00 3F" },
        { "indicator meter reading", body<msg_indicator> ([] (msg_indicator& m) { m.set_equip_id (7); m.set_index (2); m.set_value (0.25); }), "08 07 10 02 21 00 00 00 00 00 00 D0 3F" },
        { "indicator display text",
          body<msg_indicator> ([] (msg_indicator& m) { m.set_equip_id (7); m.set_spare_float (1.0f); m.set_value (1.99); m.set_display ("x"); }),
          "08 07 1D 00 00 80 3F 21 D7 A3 70 3D 0A D7 FF 3F 2A 01 78" },
        { "set_audio_link",
          body<msg_set_audio_link> ([] (msg_set_audio_link& m) { m.set_position (2); m.set_mix (1.0f); m.set_gain_left (1.0f); m.set_gain_right (1.0f); m.set_analog (true); }),
          "08 02 15 00 00 80 3F 25 00 00 80 3F 2D 00 00 80 3F 38 01" },
        { "set_audio_link flags", body<msg_set_audio_link> ([] (msg_set_audio_link& m) { m.set_spare_float (0.5f); m.set_mid_side (true); m.set_bypass (true); }), "1D 00 00 00 3F 30 01 40 01" },
        { "audio_link_ind",
          body<msg_audio_link_ind> ([] (msg_audio_link_ind& m) { m.set_position (1); m.set_level_left (0.5f); m.set_level_right (1.0f); m.set_clip_left (true); m.set_clip_right (true); m.set_has_analog (true); }),
          "08 01 15 00 00 00 3F 1D 00 00 80 3F 20 01 28 01 30 01" },
        { "controls of unit 12",
          body<msg_controls> ([] (msg_controls& m) {
              m.set_equip_id (12);
              // The index stays at 0 and is left out, so this element is 12 05 with nothing but
              // the float, 1D 00 00 80 3F.
              m.add_controls()->set_value (1.0f);
              auto* second = m.add_controls();
              second->set_control_index (1);
              // Setting zero explicitly looks the same on the wire as leaving it unset: the second
              // element shrinks to 12 02 10 01. A receiver has to read the missing value as 0.
              second->set_value (0.0f);
          }),
          "08 0C 12 05 1D 00 00 80 3F 12 02 10 01" },
        { "controls element at defaults", body<msg_controls> ([] (msg_controls& m) { m.add_controls(); }), "12 00" },
        { "midi_cmd", body<msg_midi_cmd> ([] (msg_midi_cmd& m) { m.set_equip_id (3); m.set_data (std::string ("\xF0\x7F\xF7", 3)); }), "08 03 22 03 F0 7F F7" },
        { "midi_cmd spare fields", body<msg_midi_cmd> ([] (msg_midi_cmd& m) { m.set_channel (1); m.set_spare_int (2); }), "10 01 18 02" },
        { "controls_ack", body<msg_controls_ack> ([] (msg_controls_ack& m) { m.set_spare_int (1); }), "08 01" },
        { "capture_cmd", body<msg_capture_cmd> ([] (msg_capture_cmd& m) { m.set_cmd (static_cast<msg_capture_cmd::cmd_e> (3)); m.set_spare_int (4); }), "08 03 10 04" },
        { "offline member between fields 3 and 7",
          body<msg_offline> ([] (msg_offline& m) {
              // SET_CONTROL is 7 in this enumeration, giving 08 07.
              m.set_cmd (msg_offline::SET_CONTROL);
              m.set_spare_int_b (1);
              // The member is field 5 and lands between fields 3 and 7 as 2A 02 08 0C. Its place
              // in the bytes is what this case pins down.
              m.mutable_set_control()->set_equip_id (12);
              // The cast sets the value by number; 2 is written as 38 02.
              m.set_spare_enum (static_cast<msg_offline::spare_e> (2));
              m.set_spare_flag (true);
          }),
          "08 07 18 01 2A 02 08 0C 38 02 40 01" },
        { "offline configure member", body<msg_offline> ([] (msg_offline& m) { m.set_cmd (msg_offline::CONFIGURE); m.set_spare_int_a (1); m.mutable_configure(); }), "08 06 10 01 22 00" },
        { "offline set_audio_link member", body<msg_offline> ([] (msg_offline& m) { m.mutable_set_audio_link()->set_position (3); }), "32 02 08 03" },
        { "offline_audio", body<msg_offline_audio> ([] (msg_offline_audio& m) { m.set_spare_int (1); m.set_spare_bytes ("A"); m.add_spare_values (0.5f); m.set_spare_int64 (2); }),
          "08 01 12 01 41 1A 04 00 00 00 3F 20 02" },

        // File transfers.
        { "REQUEST_DOWNLOAD",
          body<msg_audio_file_cmd> ([] (msg_audio_file_cmd& m) { m.set_file_name ("Bounces/a.wav"); m.set_cmd (msg_audio_file_cmd::REQUEST_DOWNLOAD); }),
          "12 0D 42 6F 75 6E 63 65 73 2F 61 2E 77 61 76 18 02" },
        { "server START_TRANSFER",
          body<msg_audio_file_cmd> ([] (msg_audio_file_cmd& m) {
              // The id comes first as 08 07. The two transfer commands around this case show what
              // differs: the request carries a command but no id, while this one has an id and a
              // command that leaves no bytes.
              m.set_id (7);
              m.set_file_name ("Bounces/a.wav");
              // START_TRANSFER is the zero value, so no 18 appears between the file name and the
              // sample count. REQUEST_DOWNLOAD in the case before is written as 18 02.
              m.set_cmd (msg_audio_file_cmd::START_TRANSFER);
              // 80 EE 05 is 0 + 110 * 128 + 5 * 16384 = 96000. The first byte carries no value
              // bits but must be there to hold the place.
              m.set_num_samples (96000);
              // 80 F7 02 is 119 * 128 + 2 * 16384 = 48000.
              m.set_time_reference (48000);
          }),
          "08 07 12 0D 42 6F 75 6E 63 65 73 2F 61 2E 77 61 76 20 80 EE 05 28 80 F7 02" },
        { "END_TRANSFER", body<msg_audio_file_cmd> ([] (msg_audio_file_cmd& m) { m.set_id (7); m.set_cmd (msg_audio_file_cmd::END_TRANSFER); }), "08 07 18 01" },
        { "CANCEL_TRANSFER envelope",
          envelope (msg_base::AUDIO_FILE_CMD, [] (msg_base& e) { e.mutable_audio_file_cmd()->set_cmd (msg_audio_file_cmd::CANCEL_TRANSFER); }),
          "08 33 AA 03 02 18 03" },
        { "audio_file_data", body<msg_audio_file_data> ([] (msg_audio_file_data& m) { m.set_id (7); m.set_data ("wvpk"); }), "08 07 12 04 77 76 70 6B" },
        { "audio_file_status", body<msg_audio_file_status> ([] (msg_audio_file_status& m) { m.set_status ("<a/>"); }), "0A 04 3C 61 2F 3E" },
        { "audio_file_property",
          body<msg_audio_file_property> ([] (msg_audio_file_property& m) { m.set_file_name ("x.wav"); m.set_property ("progress"); m.set_value ("0.4567"); }),
          "0A 05 78 2E 77 61 76 12 08 70 72 6F 67 72 65 73 73 1A 06 30 2E 34 35 36 37" },
        { "audio_file_peaks",
          body<msg_audio_file_peaks> ([] (msg_audio_file_peaks& m) {
              m.set_file_name ("x.wav");
              m.set_num_points (1);
              m.set_num_channels (2);
              // Repeated floats are packed: one tag, one length of 10 hex or 16 bytes, then the
              // four values in the order they were added. -0.5 comes first as 00 00 00 BF.
              for (float v : { -0.5f, 0.5f, -0.25f, 0.25f })
                  m.add_peaks (v);
          }),
          "0A 05 78 2E 77 61 76 10 01 18 02 22 10 00 00 00 BF 00 00 00 3F 00 00 80 BE 00 00 80 3E" },
        { "audio_file_move", body<msg_audio_file_move> ([] (msg_audio_file_move& m) { m.set_source ("a"); m.set_destination ("B"); }), "0A 01 61 12 01 42" },
        { "audio_file_delete", body<msg_audio_file_delete> ([] (msg_audio_file_delete& m) { m.set_file_name ("a"); }), "0A 01 61" },
        { "audio_file_rename",
          body<msg_audio_file_rename> ([] (msg_audio_file_rename& m) { m.set_file_name ("Bounces/a.wav"); m.set_new_name ("b.wav"); }),
          "0A 0D 42 6F 75 6E 63 65 73 2F 61 2E 77 61 76 12 05 62 2E 77 61 76" },
        { "audio_file_new_dir", body<msg_audio_file_new_dir> ([] (msg_audio_file_new_dir& m) { m.set_parent_path ("B"); m.set_dir_name ("n"); }), "0A 01 42 12 01 6E" },
        { "AUDIO_FILE_DUPLICATE envelope",
          envelope (msg_base::AUDIO_FILE_DUPLICATE, [] (msg_base& e) { e.mutable_audio_file_duplicate()->set_file_name ("a"); }),
          "08 44 B2 04 03 0A 01 61" },

        // Playback, channels, bounce and reservations.
        { "STOP_PLAYBACK", envelope (msg_base::STOP_PLAYBACK), "08 3E" },
        { "CANCEL_BOUNCE", envelope (msg_base::CANCEL_BOUNCE), "08 41" },
        { "COMPLETE_BOUNCE", envelope (msg_base::COMPLETE_BOUNCE), "08 42" },
        { "PLAYBACK_STATUS stopped", envelope (msg_base::PLAYBACK_STATUS, [] (msg_base& e) { e.mutable_playback_status()->set_playing (false); }), "08 31 9A 03 00" },
        { "PLAYBACK_STATUS playing", envelope (msg_base::PLAYBACK_STATUS, [] (msg_base& e) { e.mutable_playback_status()->set_playing (true); }), "08 31 9A 03 02 08 01" },
        { "START_PLAYBACK at 0", envelope (msg_base::START_PLAYBACK, [] (msg_base& e) { e.mutable_start_playback(); }), "08 3D FA 03 00" },
        { "START_PLAYBACK at 1500 ms with sync",
          envelope (msg_base::START_PLAYBACK, [] (msg_base& e) { e.mutable_start_playback()->set_position_ms (1500.0); e.mutable_start_playback()->set_sync_to_daw (true); }),
          "08 3D FA 03 0B 09 00 00 00 00 00 70 97 40 10 01" },
        { "START_BOUNCE 44100 16 bit mono WAV",
          envelope (msg_base::START_BOUNCE, [] (msg_base& e) {
              // The member sits in field 66, whose tag 66 * 8 + 2 = 530 needs two bytes, 92 04.
              // The length 0A covers the 10 bytes set below.
              auto* b = e.mutable_start_bounce();
              // C4 D8 02 is 68 + 88 * 128 + 2 * 16384 = 44100.
              b->set_sample_rate (44100);
              b->set_bits_per_sample (16);
              b->set_channel_format (1);
              // Zero seconds are left out, so the bytes go from field 3, 18 01, straight to field
              // 5, 28 01.
              b->set_extend_secs (0);
              b->set_file_type (1);
          }),
          "08 40 92 04 0A 08 C4 D8 02 10 10 18 01 28 01" },
        { "start_file_set_bounce",
          body<msg_start_file_set_bounce> ([] (msg_start_file_set_bounce& m) {
              // The directory is field 1 here, so each setting has a number one higher than in
              // START_BOUNCE: the sample rate moves from tag 08 to tag 10.
              m.set_file_set_dir ("Mix");
              m.set_sample_rate (48000);
              m.set_bits_per_sample (24);
              m.set_channel_format (2);
              // With a value other than zero the field does appear, as 28 02, in contrast to the
              // bounce above.
              m.set_extend_secs (2);
              m.set_file_type (2);
          }),
          "0A 03 4D 69 78 10 80 F7 02 18 18 20 02 28 02 30 02" },
        { "SET_LOOP without a loop",
          envelope (msg_base::SET_LOOP, [] (msg_base& e) { e.mutable_set_loop()->set_loop_start_ms (-1.0); e.mutable_set_loop()->set_loop_end_ms (-1.0); }),
          "08 3F 8A 04 12 09 00 00 00 00 00 00 F0 BF 11 00 00 00 00 00 00 F0 BF" },
        { "CHANNEL_CONFIG of two host inputs",
          envelope (msg_base::CHANNEL_CONFIG, [] (msg_base& e) { fillChannelConfig (*e.mutable_channel_config()); }),
          "08 3C F2 03 3E 0A 00 0A 02 10 01 "
          "0A 02 08 02 0A 02 08 02 0A 02 08 02 0A 02 08 02 0A 02 08 02 0A 02 08 02 0A 02 08 02 "
          "0A 02 08 02 0A 02 08 02 0A 02 08 02 0A 02 08 02 0A 02 08 02 0A 02 08 02 0A 02 08 02" },
        { "channel source file",
          body<msg_channel_config> ([] (msg_channel_config& m) { auto* s = m.add_channels(); s->set_source_type (msg_channel_source::FILE); s->set_file_name ("a.wav"); }),
          "0A 09 08 01 1A 05 61 2E 77 61 76" },
        { "reservation paid by credits",
          body<msg_reservation_info> ([] (msg_reservation_info& m) {
              // 101 is below 128 and fits one varint byte, 65.
              m.set_prod_id (101);
              m.set_start_time (1000);
              m.set_end_time (4600);
              m.set_tz ("CET");
              m.set_email ("a@b");
              // The double 2.5 is 4004000000000000 in hex, written under tag 31. No time bank is
              // set, so field 7 is absent; the next case is the reverse and has 38 90 1C but no
              // cost.
              m.set_cost (2.5);
          }),
          "08 65 10 E8 07 18 F8 23 22 03 43 45 54 2A 03 61 40 62 31 00 00 00 00 00 00 04 40" },
        { "reservation from the time bank",
          body<msg_reservation_info> ([] (msg_reservation_info& m) { m.set_prod_id (101); m.set_time_bank_secs (3600); }),
          "08 65 38 90 1C" },
        { "calendar_info covered by a subscription",
          body<msg_calendar_info> ([] (msg_calendar_info& m) { auto* r = m.add_reservations(); r->set_prod_id (101); r->set_start_time (1000); }),
          "0A 05 08 65 10 E8 07" },
        { "reservation_cancel",
          body<msg_reservation_cancel> ([] (msg_reservation_cancel& m) {
              // The reservation's own id comes first in this message, so prod_id is field 2 with
              // tag 10, not field 1 as in the reservation itself.
              m.set_reservation_id (9);
              m.set_prod_id (101);
              m.set_start_time (4600);
              // 88 40 is 8 + 64 * 128 = 8200.
              m.set_end_time (8200);
              m.set_email ("a@b");
          }),
          "08 09 10 65 18 F8 23 20 88 40 2A 03 61 40 62" },

        // Further file-store commands.
        { "SEND_STATE with every flag",
          envelope (msg_base::SEND_STATE, [] (msg_base& e) {
              // The member is field 48 with the two-byte tag 82 03. Its length is 08, two bytes
              // for each of the four flags; the following case has the same tag with length 00
              // when no flag is set.
              auto* s = e.mutable_send_state();
              s->set_flag_1 (true);
              s->set_flag_2 (true);
              s->set_flag_3 (true);
              s->set_flag_4 (true);
          }),
          "08 2E 82 03 08 08 01 10 01 18 01 20 01" },
        { "SEND_STATE with empty member", envelope (msg_base::SEND_STATE, [] (msg_base& e) { e.mutable_send_state(); }), "08 2E 82 03 00" },
        { "CFS_OPEN", envelope (msg_base::CFS_OPEN), "08 1B" },
        { "CFS_CMD", envelope (msg_base::CFS_CMD, [] (msg_base& e) { e.mutable_cfs_cmd()->set_cmd (msg_cfs_cmd::CLEAR_ALL_CTS_TRACKS); }), "08 1D FA 01 02 08 01" },
        { "cfs_curr_peak_info with three values",
          body<msg_cfs_curr_peak_info> ([] (msg_cfs_curr_peak_info& m) { m.add_values_1 (1.0f); m.add_values_1 (2.0f); m.add_values_1 (3.0f); }),
          "0A 0C 00 00 80 3F 00 00 00 40 00 00 40 40" },
        { "cfs_curr_peak_info empty arrays", body<msg_cfs_curr_peak_info> ([] (msg_cfs_curr_peak_info& m) { m.set_item_key ("k"); }), "1A 01 6B" },
        { "cfs_add_audio_from_file",
          body<msg_cfs_add_audio_from_file> ([] (msg_cfs_add_audio_from_file& m) {
              // The enumeration value is given by number and written as 08 01.
              m.set_value_1 (static_cast<msg_cfs_add_audio_from_file::value_1_e> (1));
              // Fields 2 to 6 stay unset, so the next tag after 08 01 is 38, field 7.
              m.set_value_7 (2);
              m.set_extention ("wav");
              // -1 fills ten bytes after tag 60, nine in the form FF and a last 01, because the
              // sign is extended to 64 bits first.
              m.set_value_12 (-1);
          }),
          "08 01 38 02 42 03 77 61 76 60 FF FF FF FF FF FF FF FF FF 01" },
        { "cfs_load_start", body<msg_cfs_load_start> ([] (msg_cfs_load_start& m) { m.set_item_key_to_load ("k"); m.set_value_2 (1); m.set_cmd (msg_cfs_load_start::CANCEL); }), "0A 01 6B 10 01 18 02" },
        { "cfs_download_audio",
          body<msg_cfs_download_audio> ([] (msg_cfs_download_audio& m) { m.set_value_5 (1); m.set_value_6 (2); m.set_data ("A"); m.add_values_8 (0.5f); }),
          "28 01 30 02 3A 01 41 42 04 00 00 00 3F" },
        { "cfs_dl_playback", body<msg_cfs_dl_playback> ([] (msg_cfs_dl_playback& m) { m.set_cmd (msg_cfs_dl_playback::SET_PB_HEAD); m.set_value_2 (5); }), "08 02 10 05" },
    };
}
}

// The reference stays valid until the program ends, so callers can keep pointers to the cases or
// walk them without a copy.
const std::vector<GoldenCase>& goldenCases()
{
    // A local static is initialised once, on the first call, and the language makes concurrent
    // first calls wait for it.
    static const std::vector<GoldenCase> cases = makeCases();
    return cases;
}

// Reads the table's notation: "08 45" becomes the two bytes 08 and 45 hex. White space is dropped
// before the digits are paired, so it may stand anywhere, and a text without digits gives an empty
// result.
std::string bytesFromHex (const std::string& hex)
{
    std::string digits;
    for (char c : hex)
        if (! std::isspace (static_cast<unsigned char> (c)))
            digits += c;

    // A digit lost while editing the table would shift all pairs after it, so an odd count throws
    // with the original text in the message.
    if (digits.size() % 2 != 0)
        throw std::invalid_argument ("odd number of hex digits: " + hex);

    std::string bytes;
    // Two digits make one byte: "F0" is parsed as 240 and narrowed to a char. The string keeps its
    // own length, so zero bytes inside a message don't end it.
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes += static_cast<char> (std::stoi (digits.substr (i, 2), nullptr, 16));
    return bytes;
}

// The counterpart of bytesFromHex. It writes upper case with single blanks, as the table does, so
// a mismatch can be compared with the expected text by eye.
std::string hexFromBytes (const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    // Taking the bytes as unsigned keeps F0 at 240. As a negative char, its shifted value would
    // index in front of the digit table.
    for (unsigned char b : bytes)
    {
        // The blank goes before each pair except the first, which leaves none at either end.
        if (! hex.empty())
            hex += ' ';
        // The high half comes first: for F0 the shift gives 15, F, and the mask below gives 0.
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}
}
