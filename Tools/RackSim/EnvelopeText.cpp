/*
 * Turns one message into a single line of text: the name of its id, then labelled fields from the
 * payload that the id selects. The switch on the id decides which payload is read, and each case
 * adds to the same stream. Long contents such as audio and control lists are given as sizes or
 * counts, while MIDI bytes are written out in full. Nothing is kept between calls.
 */
#include "EnvelopeText.h"

#include "MessageIds.h"

#include <sstream>

namespace rkw::sim
{
// Only the id is consulted, not whether its payload is present. Protobuf accessors return defaults
// for an unset payload, so such a message prints zeros and empty quotes instead of failing.
std::string EnvelopeText::describe (const ClientAudio::msg_base& e)
{
    using ClientAudio::msg_base;
    // The stream keeps its default format, so bool fields print as 0 or 1.
    std::ostringstream s;
    // Written before the switch, so an id without a case below still gets a line.
    s << messageIdName (int (e.id()));
    switch (e.id())
    {
        case msg_base::CONN_REQ:
        {
            const auto& m = e.conn_req();
            s << " email \"" << m.email() << "\" inputs " << m.num_inputs() << " outputs " << m.num_outputs() << " api \""
              << m.api() << "\" version " << m.version() << " protocol " << m.protocol_version();
            break;
        }
        case msg_base::CONN_RSP:
            // The equipment and chains are given as counts only; their contents are not printed.
            s << " granted " << e.conn_rsp().granted() << " info \"" << e.conn_rsp().info() << "\" equips "
              << e.conn_rsp().equips_size() << " chains " << e.conn_rsp().chains_size();
            break;
        case msg_base::SET_CODEC:
            s << " type " << e.set_codec().type() << " depth " << e.set_codec().depth() << " bit_rate "
              << e.set_codec().bit_rate() << " sample_rate " << e.set_codec().sample_rate();
            break;
        case msg_base::AUDIO_CMD:
            // The command is printed by its enum name, unlike the codec type above, which goes to
            // the stream as it is.
            s << " cmd " << ClientAudio::msg_audio_cmd_cmd_e_Name (e.audio_cmd().cmd()) << " delay_ms "
              << e.audio_cmd().delay_ms();
            break;
        case msg_base::AUDIO:
            // Only the size of the samples is printed, so the line stays short however large the
            // block is.
            s << " channel " << e.audio().channel() << " bytes " << e.audio().data().size();
            break;
        case msg_base::SET_CONTROL:
            s << " equip " << e.set_control().equip_id() << " index " << e.set_control().control_index() << " value "
              << e.set_control().value();
            break;
        case msg_base::CONTROLS:
            // Gives the number of controls without their values; a single SET_CONTROL prints its
            // value.
            s << " equip " << e.controls().equip_id() << " controls " << e.controls().controls_size();
            break;
        case msg_base::CONFIGURE:
            s << " rows";
            // A row with left 3, right 4 and analog set prints as " (3,4,analog)"; without analog
            // it is " (3,4)". An empty configuration leaves just "rows".
            for (const auto& r : e.configure().rows())
                s << " (" << r.left() << "," << r.right() << (r.analog() ? ",analog" : "") << ")";
            break;
        case msg_base::SET_AUDIO_LINK:
        {
            const auto& m = e.set_audio_link();
            s << " position " << m.position() << " mix " << m.mix() << " gain " << m.gain_left() << "/" << m.gain_right()
              << " mid_side " << m.mid_side() << " analog " << m.analog() << " bypass " << m.bypass();
            break;
        }
        case msg_base::QUEUE_SIZE:
            s << " ms";
            // One number per entry, in the message's order: entries 10 and 12 print as "ms 10 12",
            // and the underflow label marks where the list ends.
            for (const auto v : e.queue_size().queue_ms())
                s << " " << v;
            s << " underflow " << e.queue_size().underflow();
            break;
        case msg_base::MODIFY_QUEUE_SIZE:
            s << " channel " << e.modify_queue_size().channel() << " delta_ms " << e.modify_queue_size().delta_ms();
            break;
        case msg_base::CLIENT_INFO:
            s << " sample_rate " << e.client_info().sample_rate() << " block_size " << e.client_info().block_size();
            break;
        case msg_base::ERROR_MESSAGE:
            s << " \"" << e.error_message().error_message() << "\"";
            break;
        case msg_base::PLAYBACK_STATUS:
            s << " playing " << e.playback_status().playing();
            break;
        case msg_base::START_PLAYBACK:
            s << " position_ms " << e.start_playback().position_ms() << " sync " << e.start_playback().sync_to_daw();
            break;
        case msg_base::MIDI_CMD:
        {
            // The whole message, so that a recording shows what the unit got.
            const auto& data = e.midi_cmd().data();
            s << " equip " << e.midi_cmd().equip_id() << " bytes " << data.size() << " data";
            static const char* const hex = "0123456789ABCDEF";
            // The bytes are taken as unsigned because a signed char of 0x90 would be negative and
            // index before the digit table. Here 0x90 splits into 9 and 0 and prints as " 90"; the
            // bytes 90 3C 7F give "bytes 3 data 90 3C 7F".
            for (unsigned char c : data)
                s << ' ' << hex[c >> 4] << hex[c & 15];
            break;
        }
        case msg_base::INDICATOR:
            s << " equip " << e.indicator().equip_id() << " index " << e.indicator().index() << " value "
              << e.indicator().value();
            break;
        case msg_base::AUDIO_LINK_IND:
            s << " position " << e.audio_link_ind().position() << " levels " << e.audio_link_ind().level_left() << "/"
              << e.audio_link_ind().level_right();
            break;
        case msg_base::STATUS_RSP:
            // Only the number of statuses is shown, followed by the credits and their rate.
            s << " statuses " << e.status_rsp().statuses_size() << " credits " << e.status_rsp().credits() << " rate "
              << e.status_rsp().credit_rate();
            break;
        case msg_base::SPLASH_SCREEN:
            // The message text comes last and in quotes, so its blanks are not mistaken for field
            // separators.
            s << " show " << e.splash_screen().show() << " reset " << e.splash_screen().reset() << " \""
              << e.splash_screen().msg() << "\"";
            break;
        case msg_base::SERVER_RESET:
            s << " reset_time " << e.server_reset().reset_time();
            break;
        // Other ids print their name alone; a new message type needs its own case before its
        // fields show.
        default:
            break;
    }
    // The text has no line end of its own, so the caller adds one where it is wanted.
    return s.str();
}
}
