/*
 * Sets a framed connection against a bare loopback socket, so that each test decides which bytes
 * arrive, in what pieces, and when the other end goes away. A round connects first, then accepts
 * on the peer, then exchanges bytes. The connection reports to a listener that stores the events
 * under a lock and wakes the waiting test. On the wire a frame is four magic bytes, the payload
 * length in four bytes with the low byte first, then the payload, so a two-byte payload takes ten
 * bytes.
 */
#include "FrameParser.h"
#include "FramedConnection.h"
#include "LoopbackListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <sys/socket.h>

using rkw::FrameParser;
using rkw::FramedConnection;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

namespace
{
// A plain loopback listener whose accepted socket the test writes raw bytes to.
class RawPeer : public rkw::test::LoopbackListener
{
public:
    // Cuts the bytes without regard to frame borders; the last piece may be shorter. The piece
    // size must be above zero, or the loop would never advance. MSG_NOSIGNAL turns a write to a
    // closed socket into an error instead of a signal that would end the test program.
    void write (const Bytes& b, std::size_t pieceSize)
    {
        for (std::size_t i = 0; i < b.size(); i += pieceSize)
        {
            ::send (peer(), b.data() + i, std::min (pieceSize, b.size() - i), MSG_NOSIGNAL);
            if (pieceSize < b.size())
                std::this_thread::sleep_for (100us);
        }
    }
    // Loops because one recv may return less than was asked for. On a close or an error it gives
    // back what came so far, so the caller sees a short result.
    Bytes readExactly (std::size_t n)
    {
        Bytes out (n);
        std::size_t got = 0;
        while (got < n)
        {
            const auto r = ::recv (peer(), out.data() + got, n - got, 0);
            if (r <= 0)
                break;
            got += std::size_t (r);
        }
        out.resize (got);
        return out;
    }
    // A single recv that waits for data and takes what is there, up to max. An empty result means
    // the other end closed or the read failed.
    Bytes readSome (std::size_t max)
    {
        Bytes out (max);
        const auto r = ::recv (peer(), out.data(), max, 0);
        out.resize (r > 0 ? std::size_t (r) : 0);
        return out;
    }
};

// Each callback changes its field and notifies under the same lock that waitFor holds while it
// tests its condition, so no wake-up is missed between test and sleep.
class Recorder : public FramedConnection::Listener
{
public:
    void connectionMade() override
    {
        std::lock_guard<std::mutex> g (lock);
        ++made;
        changed.notify_all();
    }
    void connectionLost() override
    {
        std::lock_guard<std::mutex> g (lock);
        ++lost;
        changed.notify_all();
    }
    void messageReceived (Bytes&& payload) override
    {
        std::lock_guard<std::mutex> g (lock);
        payloads.push_back (std::move (payload));
        changed.notify_all();
    }
    // The condition runs with the lock held: it may read the fields directly but must not take the
    // lock again. Returns false if the condition still fails when the time is up.
    bool waitFor (const std::function<bool()>& cond, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> g (lock);
        return changed.wait_for (g, timeout, cond);
    }

    std::mutex lock;
    std::condition_variable changed;
    int made = 0, lost = 0;
    std::vector<Bytes> payloads;
};

// The frames follow each other with nothing between them, so one write can carry several.
Bytes frames (const std::vector<Bytes>& payloads)
{
    Bytes out;
    for (auto& p : payloads)
    {
        auto f = FrameParser::makeFrame (p.data(), p.size());
        out.insert (out.end(), f.begin(), f.end());
    }
    return out;
}
}

TEST (FramedConnection, ReceivesFramesSplitIntoSingleBytesOrPackedTogether)
{
    const std::vector<Bytes> payloads { { 0x08, 0x0E }, Bytes (1000, 7), {}, { 0x08, 0x0F, 0x8A, 0x01, 0x00 } };
    // The third payload is empty: its frame is sent as a bare header, and no message is expected
    // for it.
    const std::vector<Bytes> expected { payloads[0], payloads[1], payloads[3] };

    // The four frames make 4 * 8 + 1007 = 1039 bytes: the first pass sends them in 1039 writes,
    // which also splits the headers, the second in one.
    for (std::size_t piece : { std::size_t (1), std::size_t (1 << 20) })
    {
        RawPeer peer;
        Recorder rec;
        FramedConnection conn (rec);
        ASSERT_TRUE (conn.connectToSocket ("127.0.0.1", peer.getPort(), 2000));
        peer.accept();
        peer.write (frames (payloads), piece);
        EXPECT_TRUE (rec.waitFor ([&] { return rec.payloads.size() == expected.size(); })) << "piece " << piece;
        EXPECT_EQ (rec.payloads, expected);
        EXPECT_EQ (rec.made, 1);
        EXPECT_EQ (rec.lost, 0);
        conn.disconnect();
        // Read without a wait: disconnect has to make the lost callback before it returns.
        EXPECT_EQ (rec.lost, 1);
    }
}

TEST (FramedConnection, MalformedStreamsEndTheConnectionAsLost)
{
    struct Case { const char* name; Bytes bytes; bool closeAfter; const char* errorPart; };
    Bytes midBody = FrameParser::makeFrame ("abcdefgh", 8);
    // The whole frame has 16 bytes; 12 leave the header and four of the eight payload bytes.
    midBody.resize (12);
    // The first two cases leave the peer open, so the connection must end on the bytes alone. The
    // second announces 0x10000001 bytes and sends none of them, so the length has to be refused
    // from the header. A close between frames also counts as lost, but with its own error text.
    const Case cases[] = {
        { "wrong magic", { 0x00, 0x9E, 0xB4, 0xF2, 0x02, 0, 0, 0, 0x08, 0x0E }, false, "magic" },
        { "oversize length", { 0x2C, 0x9E, 0xB4, 0xF2, 0x01, 0x00, 0x00, 0x10 }, false, "exceeds" },
        { "closed mid-header", { 0x2C, 0x9E, 0xB4 }, true, "middle of a frame" },
        { "closed mid-body", midBody, true, "middle of a frame" },
        { "closed between frames", frames ({ { 1 } }), true, "closed by peer" },
    };
    for (const auto& c : cases)
    {
        RawPeer peer;
        Recorder rec;
        FramedConnection conn (rec);
        ASSERT_TRUE (conn.connectToSocket ("127.0.0.1", peer.getPort(), 2000));
        peer.accept();
        peer.write (c.bytes, c.bytes.size());
        if (c.closeAfter)
            peer.closePeer();
        EXPECT_TRUE (rec.waitFor ([&] { return rec.lost == 1; })) << c.name;
        EXPECT_FALSE (conn.isConnected()) << c.name;
        EXPECT_NE (conn.lastError().find (c.errorPart), std::string::npos) << c.name << ": " << conn.lastError();
        // Nothing partial is ever delivered.
        for (auto& p : rec.payloads)
            EXPECT_EQ (p, Bytes { 1 }) << c.name;
        EXPECT_FALSE (conn.sendFrame ("x", 1)) << c.name;
    }
}

TEST (FramedConnection, SendsEachFrameInOneBlockAndSurvivesAResetPeer)
{
    RawPeer peer;
    Recorder rec;
    FramedConnection conn (rec);
    ASSERT_TRUE (conn.connectToSocket ("127.0.0.1", peer.getPort(), 2000));
    peer.accept();

    const Bytes ping { 0x08, 0x0E };
    ASSERT_TRUE (conn.sendFrame (ping.data(), ping.size()));
    EXPECT_EQ (peer.readExactly (10), (Bytes { 0x2C, 0x9E, 0xB4, 0xF2, 0x02, 0, 0, 0, 0x08, 0x0E }));

    // Writers on several threads never interleave their frames.
    std::vector<std::thread> writers;
    // Each writer fills its frames with its own number, so a frame with another writer's bytes in
    // it shows up as mixed.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([&conn, t] {
            const Bytes body (5000, std::uint8_t (t + 1));
            for (int i = 0; i < 50; ++i)
                conn.sendFrame (body.data(), body.size());
        });
    FrameParser parser;
    int count = 0;
    bool uniform = true;
    // 4 * 50 = 200 frames of 5008 bytes are due. They are read before the joins, since writers
    // could block on full socket buffers with nobody reading. Chunks end anywhere; the parser
    // keeps the unfinished rest for the next feed.
    while (count < 200)
    {
        auto chunk = peer.readSome (65536);
        ASSERT_FALSE (chunk.empty());
        ASSERT_TRUE (parser.feed (chunk.data(), chunk.size(), [&] (Bytes&& p) {
            ++count;
            uniform = uniform && p.size() == 5000 && std::all_of (p.begin(), p.end(), [&] (auto b) { return b == p[0]; });
        }));
    }
    for (auto& w : writers)
        w.join();
    EXPECT_TRUE (uniform);

    // A peer that goes away: writes fail, nothing raises SIGPIPE.
    peer.closePeer();
    EXPECT_TRUE (rec.waitFor ([&] { return rec.lost == 1; }));
    const Bytes big (1 << 20, 1);
    EXPECT_FALSE (conn.sendFrame (big.data(), big.size()));
}

TEST (FramedConnection, ConnectFailureMakesNoCallbacksAndReconnectWorks)
{
    Recorder rec;
    FramedConnection conn (rec);
    // The port of a listener that is destroyed at the end of the block, so that nothing listens
    // there when the connect is tried.
    int unusedPort;
    {
        RawPeer gone;
        unusedPort = gone.getPort();
    }
    EXPECT_FALSE (conn.connectToSocket ("127.0.0.1", unusedPort, 1000));
    EXPECT_FALSE (conn.lastError().empty());
    EXPECT_EQ (rec.made, 0);

    RawPeer peer;
    // One connection object and one listener serve all rounds, and the recorder is not reset, so
    // its counts equal the round number.
    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_TRUE (conn.connectToSocket ("127.0.0.1", peer.getPort(), 2000));
        peer.accept();
        peer.write (frames ({ { std::uint8_t (round) } }), 64);
        EXPECT_TRUE (rec.waitFor ([&] { return int (rec.payloads.size()) == round; }));
        conn.disconnect();
        peer.closePeer();
        EXPECT_EQ (rec.made, round);
        EXPECT_EQ (rec.lost, round);
    }
}

// A late shutdown of a connection that is ending (the send watchdog's, a
// failed write's) races its close and the next connection, which may get the
// same descriptor number: it must never reach that next connection. The
// thread sanitizer sees the shutdown and the close unordered without the
// guard; every build sees a next connection ended by a stray shutdown.
TEST (FramedConnection, ALateShutdownOfAnEndingConnectionNeverReachesTheNextOne)
{
    RawPeer peer;
    Recorder rec;
    FramedConnection conn (rec);
    std::atomic<std::uint64_t> ending { FramedConnection::anyConnection };
    struct Shutter
    {
        std::atomic<bool> done { false };
        std::thread thread;
        // Joins on a failed assertion's early return too. Declared after the connection and the
        // number, it is destroyed before them, so the thread never touches a dead object.
        ~Shutter()
        {
            done = true;
            thread.join();
        }
    } shutter;
    shutter.thread = std::thread ([&] {
        while (! shutter.done.load())
        {
            if (const auto number = ending.load(); number != FramedConnection::anyConnection)
                conn.shutdownSocket (number);
            std::this_thread::yield();
        }
    });
    // Without the guard a few rounds in a thousand lose their connection.
    constexpr int rounds = 3000;
    for (int round = 1; round <= rounds; ++round)
    {
        ASSERT_TRUE (conn.connectToSocket ("127.0.0.1", peer.getPort(), 2000)) << round;
        ASSERT_TRUE (peer.accept()) << round;
        // The shutdowns aimed at the last connection left this one alone.
        peer.write (frames ({ { std::uint8_t (round) } }), 64);
        // Waits for either outcome, so a connection that was cut fails at once and not after the
        // timeout.
        ASSERT_TRUE (rec.waitFor ([&] { return int (rec.payloads.size()) == round || rec.lost == round; })) << round;
        ASSERT_EQ (int (rec.payloads.size()), round) << "round " << round << " ended before its frame arrived";
        ASSERT_EQ (rec.lost, round - 1) << round;
        // Published while the connection is still up, so the shutdowns overlap its close and go on
        // with the old number through the next round.
        ending = conn.getConnectionNumber();
        conn.disconnect();
    }
}
