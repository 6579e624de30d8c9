/*
 * Checks the ClientAudio wire format at byte level through hex text: messages are built or
 * decoded, re-encoded and compared with the expected bytes. Most tests go through encodeToHex and
 * decodeHex, which pass envelopes through rkw::encodeEnvelope and rkw::decodeEnvelope, so the
 * helpers are exercised along with the generated classes. Tables drive the broad checks, with each
 * row traced by name so that a failure points at its input. The catalogue ties ids, member names
 * and body types together, and its order by id matters. The remaining tests cover framing, log
 * names, receipt logging and large bodies.
 */
#include "Envelope.h"
#include "FrameParser.h"
#include "GoldenCases.h"
#include "MessageIds.h"

#include <gtest/gtest.h>

#include <climits>
#include <mutex>
#include <set>

using namespace ClientAudio;
using rkw::test::bytesFromHex;
using rkw::test::hexFromBytes;

namespace
{
// Passing the text through bytes and back gives it the spacing and letter case of hexFromBytes, so
// expected strings can be typed freely and still compare equal as strings.
std::string normalisedHex (const std::string& hex) { return hexFromBytes (bytesFromHex (hex)); }

// An envelope is recognised by its runtime type and goes through encodeEnvelope, while a bare body
// is serialised directly. One helper can therefore serve golden cases of both kinds.
std::string encodeToHex (const google::protobuf::MessageLite& message)
{
    if (auto* envelope = dynamic_cast<const msg_base*> (&message))
    {
        std::vector<std::uint8_t> out;
        // This has to be EXPECT and not ASSERT, because a fatal assertion returns without a value
        // and does not compile in a function that returns a string.
        EXPECT_TRUE (rkw::encodeEnvelope (*envelope, out));
        return hexFromBytes (std::string (out.begin(), out.end()));
    }
    return hexFromBytes (message.SerializeAsString());
}

// Returns null when the payload is refused, so callers check the pointer before they use it. The
// error text is optional.
rkw::EnvelopePtr decodeHex (const std::string& hex, std::string* error = nullptr)
{
    const std::string bytes = bytesFromHex (hex);
    return rkw::decodeEnvelope (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size(), error);
}

// Builds a base-128 varint, lowest seven bits first, independently of the protobuf runtime so that
// it can serve as an expected value. For 130 the first group is 2 and more follows, giving 82,
// then 1 gives 01, so the result is "82 01".
std::string varintHex (std::uint64_t value)
{
    std::string bytes;
    // The body runs at least once, so zero yields the single byte 00 and not an empty string.
    do
    {
        auto b = static_cast<std::uint8_t> (value & 0x7f);
        value >>= 7;
        // The value has already been shifted here, so a non-zero rest means another group follows
        // and the continuation bit must be set.
        bytes += static_cast<char> (value != 0 ? (b | 0x80) : b);
    } while (value != 0);
    return hexFromBytes (bytes);
}

// Collects what the protobuf runtime logs while a test runs.
struct LogCapture
{
    LogCapture()
    {
        // The sink holds a pointer to this object, so a capture must stay where it was constructed
        // and must not be copied or moved while installed.
        rkw::setProtocolLogSink ([this] (const std::string& line) {
            std::lock_guard<std::mutex> lock (mutex);
            lines.push_back (line);
        });
    }
    // Installing an empty sink removes the callback before the members it writes to are destroyed.
    // A sink that was set before the capture is not put back.
    ~LogCapture() { rkw::setProtocolLogSink ({}); }

    // Matches a substring within a single line, so a test can look for a field name without fixing
    // the wording of the log message around it.
    bool contains (const std::string& text)
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (auto& line : lines)
            if (line.find (text) != std::string::npos)
                return true;
        return false;
    }

    // Guards lines, which the sink appends to and contains reads.
    std::mutex mutex;
    std::vector<std::string> lines;
};
}

// ---------------------------------------------------------------------------
// Golden bytes, both ways.

TEST (ProtocolGolden, EncodesToDocumentedBytes)
{
    for (const auto& c : rkw::test::goldenCases())
    {
        SCOPED_TRACE (c.name);
        // The builder is called afresh for this comparison, so no state carries over from another
        // test.
        EXPECT_EQ (encodeToHex (*c.build()), normalisedHex (c.hex));
    }
}

TEST (ProtocolGolden, DecodesDocumentedBytesIntoTheSameMessage)
{
    for (const auto& c : rkw::test::goldenCases())
    {
        SCOPED_TRACE (c.name);
        const auto built = c.build();
        // New gives an empty message of the same concrete type as the built one, which lets the
        // loop parse any case without knowing its class.
        std::unique_ptr<google::protobuf::MessageLite> decoded (built->New());
        ASSERT_TRUE (decoded->ParseFromString (bytesFromHex (c.hex)));
        // Same bytes out, and nothing unknown kept: every field was recognised.
        EXPECT_EQ (encodeToHex (*decoded), normalisedHex (c.hex));
        // MessageLite offers no field comparison, so equality with the built message is judged by
        // the serialised bytes of both.
        EXPECT_EQ (decoded->SerializeAsString(), built->SerializeAsString());
    }
}

TEST (ProtocolGolden, FramesCarryMagicAndLittleEndianLength)
{
    std::vector<std::uint8_t> payload;
    ASSERT_TRUE (rkw::encodeEnvelope (*rkw::makeEnvelope (msg_base::PING_REQ), payload));
    auto frame = rkw::FrameParser::makeFrame (payload.data(), payload.size());
    // The payload 08 0E is two bytes long, so the length after the four magic bytes reads 02 00 00
    // 00. The length counts the payload only, not the eight header bytes.
    EXPECT_EQ (hexFromBytes (std::string (frame.begin(), frame.end())), "2C 9E B4 F2 02 00 00 00 08 0E");

    // A default envelope has id 0 and no member, and neither is written, so the payload is empty
    // and the frame is the header alone.
    ASSERT_TRUE (rkw::encodeEnvelope (msg_base(), payload));
    frame = rkw::FrameParser::makeFrame (payload.data(), payload.size());
    EXPECT_EQ (hexFromBytes (std::string (frame.begin(), frame.end())), "2C 9E B4 F2 00 00 00 00");

    std::uint8_t header[8] {};
    // 300 is 0x012C, so the low byte 2C comes first and 01 second. A length above 255 is needed to
    // show the byte order across two non-zero bytes.
    rkw::FrameParser::writeHeader (header, 300);
    EXPECT_EQ (hexFromBytes (std::string (header, header + 8)), "2C 9E B4 F2 2C 01 00 00");
}

// ---------------------------------------------------------------------------
// Decoding rules: what is kept, merged, replaced or refused.

TEST (ProtocolDecode, EnvelopeCases)
{
    struct Case
    {
        const char* name;
        const char* input;
        // Runs on the decoded envelope before it is encoded again. A fatal assertion inside it
        // leaves only this function, and the loop still goes on to compare the bytes.
        std::function<void (const msg_base&)> check;
        const char* reencoded; // null: the input itself
    };

    // Rows are input bytes, a check on the decoded fields and the bytes expected on re-encoding.
    // The last column is filled only where encoding changes the form. For example, 85 80 80 80 10
    // decodes to 5 plus 2 to the power 32; only the low 32 bits reach the id, leaving 5, which is
    // written back as the single byte 05. Unknown fields come out after the known ones, so the row
    // that starts with field 71 ends with it.
    const Case cases[] = {
        { "empty payload", "", [] (const msg_base& e) { EXPECT_EQ (e.id(), msg_base::CONN_REQ); EXPECT_EQ (e.sub_msg_case(), msg_base::SUB_MSG_NOT_SET); }, nullptr },
        { "no field 1 is CONN_REQ whatever the member", "1A 02 08 01",
          [] (const msg_base& e) { EXPECT_EQ (e.id(), msg_base::CONN_REQ); EXPECT_TRUE (e.conn_rsp().granted()); }, nullptr },
        { "id -1", "08 FF FF FF FF FF FF FF FF FF 01", [] (const msg_base& e) { EXPECT_EQ (static_cast<int> (e.id()), -1); }, nullptr },
        { "id 100 kept as its number", "08 64", [] (const msg_base& e) { EXPECT_EQ (static_cast<int> (e.id()), 100); }, nullptr },
        { "id read from the low 32 bits", "08 85 80 80 80 10", [] (const msg_base& e) { EXPECT_EQ (e.id(), msg_base::SET_CODEC); }, "08 05" },
        { "field 71 retained after known fields", "B8 04 01 08 0E",
          [] (const msg_base& e) { EXPECT_EQ (e.id(), msg_base::PING_REQ); EXPECT_EQ (e.sub_msg_case(), msg_base::SUB_MSG_NOT_SET); }, "08 0E B8 04 01" },
        { "member field with varint wire type retained", "08 0F 28 01",
          [] (const msg_base& e) { EXPECT_EQ (e.id(), msg_base::PING_RSP); EXPECT_EQ (e.sub_msg_case(), msg_base::SUB_MSG_NOT_SET); }, nullptr },
        { "field 1 length-delimited retained", "0A 01 41",
          [] (const msg_base& e) { EXPECT_EQ (e.id(), msg_base::CONN_REQ); EXPECT_EQ (e.sub_msg_case(), msg_base::SUB_MSG_NOT_SET); }, nullptr },
        { "the later of two members remains", "1A 02 08 01 4A 02 08 0C",
          [] (const msg_base& e) { EXPECT_FALSE (e.has_conn_rsp()); EXPECT_EQ (e.set_control().equip_id(), 12); }, "4A 02 08 0C" },
        { "the same member twice merges", "4A 02 08 0C 4A 07 10 03 1D 00 00 00 3F",
          [] (const msg_base& e) {
              // The second occurrence carries only control_index and value, so equip_id must
              // survive from the first. The two bodies of 2 and 7 bytes merge into one of 9, which
              // is the 09 in the expected encoding.
              EXPECT_EQ (e.set_control().equip_id(), 12);
              EXPECT_EQ (e.set_control().control_index(), 3);
              EXPECT_EQ (e.set_control().value(), 0.5f);
          },
          "4A 09 08 0C 10 03 1D 00 00 00 3F" },
        { "repeated elements append across occurrences", "08 17 CA 01 02 12 00 CA 01 04 12 02 10 01",
          [] (const msg_base& e) { ASSERT_EQ (e.controls().controls_size(), 2); EXPECT_EQ (e.controls().controls (1).control_index(), 1); },
          "08 17 CA 01 06 12 00 12 02 10 01" },
        { "PING_RSP without member reads the default", "08 0F",
          [] (const msg_base& e) { EXPECT_FALSE (e.has_ping_rsp()); EXPECT_EQ (&e.ping_rsp(), &msg_ping_rsp::default_instance()); }, nullptr },
        { "COMPLETE_BOUNCE without member", "08 42", [] (const msg_base& e) { EXPECT_EQ (e.id(), msg_base::COMPLETE_BOUNCE); EXPECT_FALSE (e.has_complete_bounce()); }, nullptr },
        { "INDICATOR without member reads zeros", "08 08",
          [] (const msg_base& e) { EXPECT_EQ (e.indicator().value(), 0.0); EXPECT_EQ (e.indicator().display(), ""); }, nullptr },
        { "any non-zero bool varint is true", "08 31 9A 03 02 08 05", [] (const msg_base& e) { EXPECT_TRUE (e.playback_status().playing()); }, "08 31 9A 03 02 08 01" },
        { "state 9 and usage 3 kept as numbers", "08 03 2A 06 0A 04 08 09 30 03",
          [] (const msg_base& e) {
              // The size is asserted first because the next lines index element 0. Enum fields are
              // open in this format, so numbers without an enumerator are kept and written back
              // unchanged.
              ASSERT_EQ (e.status_rsp().statuses_size(), 1);
              EXPECT_EQ (static_cast<int> (e.status_rsp().statuses (0).state()), 9);
              EXPECT_EQ (static_cast<int> (e.status_rsp().statuses (0).usage()), 3);
          },
          nullptr },
        { "queue_ms from single elements", "08 0A 62 12 09 00 00 00 00 00 00 29 40 09 00 00 00 00 00 00 00 00",
          [] (const msg_base& e) {
              // Each 09 tag carries one double by itself, and the parser accepts that form for a
              // packed field. Encoding always packs, so the two elements come back under one 0A
              // tag with a length of 16.
              ASSERT_EQ (e.queue_size().queue_ms_size(), 2);
              EXPECT_EQ (e.queue_size().queue_ms (0), 12.5);
              EXPECT_EQ (e.queue_size().queue_ms (1), 0.0);
          },
          "08 0A 62 12 0A 10 00 00 00 00 00 00 29 40 00 00 00 00 00 00 00 00" },
        { "peaks from single elements", "08 37 CA 03 0A 25 00 00 00 BF 25 00 00 00 3F",
          [] (const msg_base& e) { ASSERT_EQ (e.audio_file_peaks().peaks_size(), 2); EXPECT_EQ (e.audio_file_peaks().peaks (0), -0.5f); },
          "08 37 CA 03 0A 22 08 00 00 00 BF 00 00 00 3F" },
        { "invalid UTF-8 in a bytes field is accepted", "08 09 5A 03 1A 01 FF", [] (const msg_base& e) { EXPECT_EQ (e.audio().data(), "\xFF"); }, nullptr },
        { "body without cmd is a START_TRANSFER", "08 33 AA 03 02 08 07",
          [] (const msg_base& e) { EXPECT_EQ (e.audio_file_cmd().cmd(), msg_audio_file_cmd::START_TRANSFER); EXPECT_EQ (e.audio_file_cmd().id(), 7); }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::string error;
        auto envelope = decodeHex (c.input, &error);
        // Stops before the dereference below and prints the decoder's reason.
        ASSERT_NE (envelope, nullptr) << error;
        c.check (*envelope);
        EXPECT_EQ (encodeToHex (*envelope), normalisedHex (c.reencoded != nullptr ? c.reencoded : c.input));
    }
}

TEST (ProtocolDecode, MalformedPayloadsFail)
{
    // Each input breaks a single rule of the wire format or of text validation. In 12 05 18 02 the
    // member claims five bytes but two remain, and C0 AF is a two-byte spelling of 2F, which UTF-8
    // forbids. The text cases matter because the framing around the bad string is intact, so only
    // UTF-8 checking can refuse them.
    const std::pair<const char*, const char*> cases[] = {
        { "truncated varint", "08" },
        { "varint longer than ten bytes", "08 FF FF FF FF FF FF FF FF FF FF 01" },
        { "length past the data", "12 05 18 02" },
        { "member length past the data", "08 07 4A 09 08 0C" },
        { "tag 0", "00" },
        { "end-group closing no group", "0C" },
        { "invalid UTF-8 in a text field", "08 0C 72 03 0A 01 FF" },
        { "invalid UTF-8 deep inside a record", "08 03 2A 05 0A 03 62 01 FF" },
        { "overlong UTF-8 form of '/' in a text field", "08 0C 72 04 0A 02 C0 AF" },
        { "overlong UTF-8 form of ')' in a text field", "08 0C 72 04 0A 02 C1 A9" },
        { "UTF-8 encoded surrogate in a text field", "08 0C 72 05 0A 03 ED A0 80" },
        { "packed doubles with a partial element", "08 0A 62 07 0A 05 00 00 00 00 00" },
        { "packed floats with a partial element", "08 37 CA 03 05 22 03 00 00 00" },
    };

    for (const auto& [name, hex] : cases)
    {
        SCOPED_TRACE (name);
        std::string error;
        EXPECT_EQ (decodeHex (hex, &error), nullptr);
        // A refusal must also explain itself. The string is new for each row, so text left by an
        // earlier failure cannot satisfy this.
        EXPECT_FALSE (error.empty());
    }
}

TEST (ProtocolDecode, Utf8IsVerifiedOnBothSides)
{
    // Must exist before the first encode, since lines logged earlier are not collected.
    LogCapture log;

    // Outgoing: logged, naming the field, and sent unchanged.
    auto envelope = rkw::makeEnvelope (msg_base::ERROR_MESSAGE);
    // The byte FF never occurs in valid UTF-8, so this one-byte string is certain to fail the
    // check.
    envelope->mutable_error_message()->set_error_message ("\xFF");
    std::vector<std::uint8_t> out;
    ASSERT_TRUE (rkw::encodeEnvelope (*envelope, out));
    EXPECT_EQ (hexFromBytes (std::string (out.begin(), out.end())), "08 0C 72 03 0A 01 FF");
    EXPECT_TRUE (log.contains ("ClientAudio.msg_error_message.error_message"));

    auto status = rkw::makeEnvelope (msg_base::STATUS_RSP);
    // C3 opens a two-byte sequence whose second byte is absent, and it sits in a nested record, so
    // the check has to reach below the top-level body.
    status->mutable_status_rsp()->add_statuses()->set_level ("\xC3");
    ASSERT_TRUE (rkw::encodeEnvelope (*status, out));
    EXPECT_TRUE (log.contains ("ClientAudio.equip_status.level"));

    // Incoming: the whole envelope fails.
    std::string error;
    // Here out still holds the status envelope encoded just above, so the bytes that were sent
    // with only a log line are the ones refused on the way in.
    EXPECT_EQ (rkw::decodeEnvelope (out.data(), out.size(), &error), nullptr);

    // Valid multi-byte text passes both ways.
    auto text = rkw::makeEnvelope (msg_base::ERROR_MESSAGE);
    // A hex escape takes in every hex digit that follows it. The letter t is not one, so the
    // escapes end where intended; a letter from a to f there would need the literal to be split.
    text->mutable_error_message()->set_error_message ("ERROR, \xC3\xA9t\xC3\xA9");
    ASSERT_TRUE (rkw::encodeEnvelope (*text, out));
    auto back = rkw::decodeEnvelope (out.data(), out.size(), &error);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->error_message().error_message(), "ERROR, \xC3\xA9t\xC3\xA9");
}

// ---------------------------------------------------------------------------
// The catalogue: every id has its own member at id + 2, named after its type.

namespace
{
// One row of the catalogue. The two functions hide the generated accessor names, so a single loop
// can treat every member alike.
struct MemberEntry
{
    msg_base::id_e id;
    const char* idName;
    const char* member;
    // Goes through the mutable accessor, so calling it makes the member the active one even if
    // nothing is then set in it.
    std::function<google::protobuf::MessageLite* (msg_base&)> select;
    // Reads presence without changing which member is active.
    std::function<bool (const msg_base&)> has;
};

// The id is turned into both an enumerator and its text, and the member name is pasted into the
// accessor names, so a misspelt id or member fails to compile.
#define RKW_MEMBER(ID, member) \
    MemberEntry { msg_base::ID, #ID, #member, [] (msg_base& e) -> google::protobuf::MessageLite* { return e.mutable_##member(); }, [] (const msg_base& e) { return e.has_##member(); } }

// The rows must stay in id order, starting at 0 and without gaps, because the test below compares
// each id with its index. The list is built on the first call and shared afterwards.
const std::vector<MemberEntry>& catalogue()
{
    static const std::vector<MemberEntry> entries {
        RKW_MEMBER (CONN_REQ, conn_req), RKW_MEMBER (CONN_RSP, conn_rsp), RKW_MEMBER (STATUS_REQ, status_req),
        RKW_MEMBER (STATUS_RSP, status_rsp), RKW_MEMBER (CONFIGURE, configure), RKW_MEMBER (SET_CODEC, set_codec),
        RKW_MEMBER (AUDIO_CMD, audio_cmd), RKW_MEMBER (SET_CONTROL, set_control), RKW_MEMBER (INDICATOR, indicator),
        RKW_MEMBER (AUDIO, audio), RKW_MEMBER (QUEUE_SIZE, queue_size), RKW_MEMBER (MODIFY_QUEUE_SIZE, modify_queue_size),
        RKW_MEMBER (ERROR_MESSAGE, error_message), RKW_MEMBER (CAPTURE_CMD, capture_cmd), RKW_MEMBER (PING_REQ, ping_req),
        RKW_MEMBER (PING_RSP, ping_rsp), RKW_MEMBER (CLIENT_INFO, client_info), RKW_MEMBER (SET_AUDIO_LINK, set_audio_link),
        RKW_MEMBER (AUDIO_LINK_IND, audio_link_ind), RKW_MEMBER (OFFLINE, offline), RKW_MEMBER (OFFLINE_AUDIO, offline_audio),
        RKW_MEMBER (CRASH_INFO, crash_info), RKW_MEMBER (MIDI_CMD, midi_cmd), RKW_MEMBER (CONTROLS, controls),
        RKW_MEMBER (CONTROLS_ACK, controls_ack), RKW_MEMBER (CONTROLS_REQ, controls_req), RKW_MEMBER (SPLASH_SCREEN, splash_screen),
        RKW_MEMBER (CFS_OPEN, cfs_open), RKW_MEMBER (CFS_DISPLAY_INFO, cfs_display_info), RKW_MEMBER (CFS_CMD, cfs_cmd),
        RKW_MEMBER (CFS_DELETE_ENTITY, cfs_delete_entity), RKW_MEMBER (CFS_RENAME_ENTITY, cfs_rename_entity),
        RKW_MEMBER (CFS_ADD_SUBDIR, cfs_add_subdir), RKW_MEMBER (CFS_CLEAR_CTS, cfs_clear_cts),
        RKW_MEMBER (CFS_ADD_AUDIO_FROM_FILE, cfs_add_audio_from_file), RKW_MEMBER (CFS_ADD_AUDIO_FROM_PLAYBACK, cfs_add_audio_from_playback),
        RKW_MEMBER (CFS_UPLOAD_AUDIO, cfs_upload_audio), RKW_MEMBER (CFS_LOAD_START, cfs_load_start),
        RKW_MEMBER (CFS_DISK_LOAD_COMPLETE, cfs_disk_load_complete), RKW_MEMBER (CFS_REQUEST_PEAK_INFO, cfs_request_peak_info),
        RKW_MEMBER (CFS_CURR_PEAK_INFO, cfs_curr_peak_info), RKW_MEMBER (CFS_DOWNLOAD_FILE, cfs_download_file),
        RKW_MEMBER (CFS_DOWNLOAD_AUDIO, cfs_download_audio), RKW_MEMBER (CFS_PROCESS_COMPLETE, cfs_process_complete),
        RKW_MEMBER (CFS_PLACEHOLDER_FILE, cfs_placeholder_file), RKW_MEMBER (CFS_DL_PLAYBACK, cfs_dl_playback),
        RKW_MEMBER (SEND_STATE, send_state), RKW_MEMBER (CALENDAR_INFO, calendar_info), RKW_MEMBER (RESERVATION_CANCEL, reservation_cancel),
        RKW_MEMBER (PLAYBACK_STATUS, playback_status), RKW_MEMBER (SERVER_RESET, server_reset), RKW_MEMBER (AUDIO_FILE_CMD, audio_file_cmd),
        RKW_MEMBER (AUDIO_FILE_DATA, audio_file_data), RKW_MEMBER (AUDIO_FILE_STATUS, audio_file_status),
        RKW_MEMBER (AUDIO_FILE_PROPERTY, audio_file_property), RKW_MEMBER (AUDIO_FILE_PEAKS, audio_file_peaks),
        RKW_MEMBER (AUDIO_FILE_MOVE, audio_file_move), RKW_MEMBER (AUDIO_FILE_DELETE, audio_file_delete),
        RKW_MEMBER (AUDIO_FILE_RENAME, audio_file_rename), RKW_MEMBER (AUDIO_FILE_NEW_DIR, audio_file_new_dir),
        RKW_MEMBER (CHANNEL_CONFIG, channel_config), RKW_MEMBER (START_PLAYBACK, start_playback), RKW_MEMBER (STOP_PLAYBACK, stop_playback),
        RKW_MEMBER (SET_LOOP, set_loop), RKW_MEMBER (START_BOUNCE, start_bounce), RKW_MEMBER (CANCEL_BOUNCE, cancel_bounce),
        RKW_MEMBER (COMPLETE_BOUNCE, complete_bounce), RKW_MEMBER (START_FILE_SET_BOUNCE, start_file_set_bounce),
        RKW_MEMBER (AUDIO_FILE_DUPLICATE, audio_file_duplicate),
    };
    return entries;
}
#undef RKW_MEMBER
}

TEST (ProtocolCatalogue, EveryIdHasItsOwnMemberAtIdPlusTwo)
{
    // Pins the number of ids, so one added to or dropped from the list has to be reflected here
    // and in the checks at the end of the test.
    ASSERT_EQ (catalogue().size(), 69u);
    std::set<std::string> typeNames;

    for (std::size_t i = 0; i < catalogue().size(); ++i)
    {
        const auto& entry = catalogue()[i];
        SCOPED_TRACE (entry.idName);
        const int id = static_cast<int> (entry.id);
        // With the size fixed above, position equal to id means that the rows cover 0 to 68 with
        // no gap and no duplicate.
        EXPECT_EQ (id, static_cast<int> (i));
        EXPECT_EQ (msg_base::id_e_Name (entry.id), entry.idName);

        auto envelope = rkw::makeEnvelope (entry.id);
        EXPECT_EQ (envelope->sub_msg_case(), msg_base::SUB_MSG_NOT_SET);
        // makeEnvelope sets only the id, as the check above shows, so the member becomes active
        // here.
        auto* member = entry.select (*envelope);
        EXPECT_EQ (static_cast<int> (envelope->sub_msg_case()), id + 2);
        EXPECT_EQ (member->GetTypeName(), std::string ("ClientAudio.msg_") + entry.member);
        typeNames.insert (member->GetTypeName());

        // An empty member is its tag and a zero length; the id precedes it unless 0.
        const std::string expected = (id != 0 ? "08 " + varintHex (static_cast<std::uint64_t> (id)) + " " : std::string())
                                     + varintHex (static_cast<std::uint64_t> ((id + 2) * 8 + 2)) + " 00";
        // For PING_REQ, id 14, the member field is 16 and its tag is 16 * 8 + 2 = 130, so the
        // bytes are 08 0E 82 01 00. CONN_REQ has id 0, which is left out, and gives just 12 00.
        EXPECT_EQ (encodeToHex (*envelope), normalisedHex (expected));

        auto decoded = decodeHex (expected);
        ASSERT_NE (decoded, nullptr);
        EXPECT_EQ (decoded->id(), entry.id);
        // An empty body still counts as present after decoding, since its tag and zero length are
        // on the wire.
        EXPECT_TRUE (entry.has (*decoded));
        EXPECT_EQ (static_cast<int> (decoded->sub_msg_case()), id + 2);
    }

    // The set drops repeated names, so it reaches the full count only if no two members share a
    // body type.
    EXPECT_EQ (typeNames.size(), 69u) << "a body type serves two members";
    EXPECT_FALSE (msg_base::id_e_IsValid (69));
    EXPECT_FALSE (msg_base::id_e_IsValid (-1));
}

TEST (ProtocolCatalogue, SelectingAMemberReplacesTheOther)
{
    auto envelope = rkw::makeEnvelope (msg_base::AUDIO_FILE_CMD);
    envelope->mutable_audio_file_cmd()->set_id (7);
    // The members share one slot, so touching the second discards the first along with its id of
    // 7.
    envelope->mutable_audio_file_data()->set_id (8);
    EXPECT_FALSE (envelope->has_audio_file_cmd());
    // Reading an inactive member is allowed and gives the default body, without making it active.
    EXPECT_EQ (envelope->audio_file_cmd().id(), 0);
    EXPECT_EQ (envelope->audio_file_data().id(), 8);

    envelope->clear_sub_msg();
    EXPECT_EQ (envelope->sub_msg_case(), msg_base::SUB_MSG_NOT_SET);
    // The id is an ordinary field outside the member slot, so clearing the member leaves it as it
    // was.
    EXPECT_EQ (envelope->id(), msg_base::AUDIO_FILE_CMD);
}

TEST (ProtocolCatalogue, MergeCopiesOnlyWhatIsSet)
{
    // Starts with id 7, equip_id 12 and the unknown field 71, one of each kind of content that a
    // merge could disturb.
    auto target = decodeHex ("08 07 4A 02 08 0C B8 04 01");
    ASSERT_NE (target, nullptr);

    msg_base source;
    // Only the value is set, so equip_id in the source is still its default and must not overwrite
    // the 12 in the target.
    source.mutable_set_control()->set_value (0.5f);
    target->MergeFrom (source);
    EXPECT_EQ (target->id(), msg_base::SET_CONTROL); // source id 0 is not copied
    EXPECT_EQ (target->set_control().equip_id(), 12);
    EXPECT_EQ (target->set_control().value(), 0.5f);

    msg_base other;
    other.set_id (msg_base::PING_RSP);
    // Selects the member without filling it. Both sides now hold different members, so the merge
    // replaces set_control instead of combining the two.
    other.mutable_ping_rsp();
    target->MergeFrom (other);
    EXPECT_EQ (target->id(), msg_base::PING_RSP);
    EXPECT_TRUE (target->has_ping_rsp());
    // Field 71 has survived both merges and is written last. The empty ping_rsp is field 17, with
    // the tag 17 * 8 + 2 = 138, encoded as 8A 01.
    EXPECT_EQ (encodeToHex (*target), "08 0F 8A 01 00 B8 04 01");

    // Clearing also drops the unknown field, otherwise its bytes would remain in the output.
    target->Clear();
    EXPECT_EQ (encodeToHex (*target), "");
}

TEST (ProtocolCatalogue, EnumerationValues)
{
    // A wrong value here changes what the server does, so pin the ones the
    // client sends and reads.
    EXPECT_EQ (equip_status::OUT_FOR_REPAIR, 7);
    EXPECT_EQ (equip_status::NOT_RESERVED, 6);
    EXPECT_EQ (equip_status::USED_BY_ME, 2);
    EXPECT_EQ (msg_audio_cmd::GO, 4);
    EXPECT_EQ (msg_audio_cmd::ARM, 3);
    EXPECT_EQ (msg_audio_file_cmd::CANCEL_TRANSFER, 3);
    EXPECT_EQ (msg_channel_source::NONE, 2);
    EXPECT_EQ (msg_offline::SET_AUDIO_LINK, 8);
    EXPECT_EQ (msg_cfs_cmd::DISABLE_DL_ONLY, 7);
    EXPECT_EQ (msg_cfs_load_start::CANCEL, 2);
    EXPECT_EQ (msg_cfs_download_file::CANCEL_COMPLETE, 2);
    EXPECT_EQ (msg_cfs_dl_playback::SET_PB_HEAD, 2);
    EXPECT_EQ (msg_capture_cmd::WRITTEN, 8);
    EXPECT_EQ (msg_cfs_upload_audio::READY_TO_RECV, 7);
    EXPECT_EQ (msg_cfs_upload_audio::WAITING_TO_SEND, 6);
    EXPECT_EQ (msg_cfs_add_audio_from_playback::CAPTURED, 5);
    EXPECT_EQ (msg_offline_audio::PROGRESS_IND, 5);
    EXPECT_EQ (msg_offline::PROCESSED, 5);
    EXPECT_EQ (msg_cfs_load_start::PROCESS_COMPLETE_EVENT, 7);
    EXPECT_EQ (msg_cfs_add_audio_from_file::STEREO, 1);
}

// ---------------------------------------------------------------------------
// Log names.

TEST (ProtocolIds, LogNames)
{
    // Log names are not simply the enumerator names. Id 46 is logged as CFS_SEND_STATE though its
    // enumerator is SEND_STATE, and 56, 60 and 63 are reported as unknown although the catalogue
    // has them. The extreme values show that the lookup accepts any 32-bit number and prints its
    // sign correctly.
    const std::pair<std::int32_t, const char*> cases[] = {
        { 0, "CONN_REQ" },
        { 14, "PING_REQ" },
        { 45, "CFS_DL_PLAYBACK" },
        { 46, "CFS_SEND_STATE" },
        { 55, "AUDIO_FILE_PEAKS" },
        { 56, "UNKNOWN_MSG id: 56" },
        { 60, "UNKNOWN_MSG id: 60" },
        { 63, "UNKNOWN_MSG id: 63" },
        { 64, "START_BOUNCE" },
        { 68, "AUDIO_FILE_DUPLICATE" },
        { 69, "UNKNOWN_MSG id: 69" },
        { 100, "UNKNOWN_MSG id: 100" },
        { -1, "UNKNOWN_MSG id: -1" },
        { INT_MIN, "UNKNOWN_MSG id: -2147483648" },
        { INT_MAX, "UNKNOWN_MSG id: 2147483647" },
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ (rkw::messageIdName (id), name) << id;

    // Every other catalogue id is logged under its enumerator's name.
    for (int id = 0; id <= 68; ++id)
    {
        // Leaves out the one renamed id and the range 56 to 63, whose log names do not follow the
        // enumerators.
        if (id != 46 && (id < 56 || id > 63))
        {
            EXPECT_EQ (rkw::messageIdName (id), msg_base::id_e_Name (static_cast<msg_base::id_e> (id))) << id;
        }
    }
}

TEST (ProtocolIds, ReceiptLogging)
{
    // Ids whose arrival is not logged. Every other number in the range below must be logged.
    const std::set<int> neverLogged { 3, 8, 9, 10, 15, 18, 20, 42, 43, 50, 52, 54 };
    // The range runs past both ends of the catalogue, 0 to 68, so negative and unknown ids are
    // shown to be logged too.
    for (int id = -3; id <= 200; ++id)
        EXPECT_EQ (rkw::isLoggedOnReceipt (id), neverLogged.count (id) == 0) << id;
    EXPECT_TRUE (rkw::isLoggedOnReceipt (INT_MIN));
}

// ---------------------------------------------------------------------------
// Envelope helpers.

TEST (ProtocolEnvelope, EncodeSizesExactlyAndRoundTripsLargeBodies)
{
    auto envelope = rkw::makeEnvelope (msg_base::AUDIO);
    EXPECT_EQ (envelope->id(), msg_base::AUDIO);
    EXPECT_FALSE (envelope->has_audio());

    auto* audio = envelope->mutable_audio();
    audio->set_channel (3);
    // At 70000 bytes the length needs a three-byte varint, since two bytes reach only 16383. This
    // exercises sizes well beyond those of the small cases.
    std::string data (70000, '\0');
    // Multiplying by 7 and keeping the low byte runs through all 256 values before repeating, so
    // zeros and bytes that are not valid UTF-8 are included and a shifted or cut copy would show.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char> (i * 7);
    audio->set_data (data);

    std::vector<std::uint8_t> out (5, 0xAA); // stale contents must go
    ASSERT_TRUE (rkw::encodeEnvelope (*envelope, out));
    // The buffer must be exactly as long as the message, with neither the old five bytes nor spare
    // room left in it.
    EXPECT_EQ (out.size(), envelope->ByteSizeLong());

    std::string error;
    auto decoded = rkw::decodeEnvelope (out.data(), out.size(), &error);
    ASSERT_NE (decoded, nullptr) << error;
    EXPECT_EQ (decoded->audio().channel(), 3);
    EXPECT_EQ (decoded->audio().data(), data);

    // One byte short is a truncated member.
    EXPECT_EQ (rkw::decodeEnvelope (out.data(), out.size() - 1, &error), nullptr);
    // A null pointer is accepted when the size is zero. The result is a default envelope and not a
    // failure, which is why it can be dereferenced directly.
    EXPECT_EQ (rkw::decodeEnvelope (nullptr, 0, &error)->id(), msg_base::CONN_REQ);
}
