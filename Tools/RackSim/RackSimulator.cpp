/*
 * Plays the server side of a rack connection over TCP for one client at a time. An accept thread
 * takes connections, each connection's callbacks decode and record frames into a timed queue, and
 * a worker thread handles those frames, runs the audio loop, sends periodic reports and fires
 * scripted faults. Replies go back to the connection with a due time that emulates network and
 * processing delay. stateLock guards the connection, rack and audio loop, recordLock the message
 * records and log, and eventLock the change counter behind waitFor(). They are taken in that
 * order, and connections are destroyed with none of them held.
 */
#include "RackSimulator.h"

#include "EnvelopeText.h"
#include "Envelope.h"
#include "FrameParser.h"
#include "MessageIds.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace rkw::sim
{
using ClientAudio::msg_base;

namespace
{
// Oldest lines are dropped beyond this, in log().
constexpr std::size_t maxLogLines = 20000;
// Upper bound for inputs and for outputs separately, checked when a client asks to connect.
constexpr int maxChannels = 16;

// Goes through whole microseconds, so 1.5 ms becomes 1500 µs and any fraction of a microsecond is
// cut off.
std::chrono::microseconds msToDuration (double ms)
{
    return std::chrono::microseconds (std::int64_t (ms * 1000.0));
}

// Sets only the id. The caller fills in the submessage that belongs to it, or leaves it out on
// purpose, as the unknownId fault does.
std::shared_ptr<msg_base> envelopeOf (msg_base::id_e id)
{
    auto e = std::make_shared<msg_base>();
    e->set_id (id);
    return e;
}

// Writes the 8 byte frame header, magic first and then payload length, each with its lowest byte
// first. A length of 258 goes out as 02 01 00 00. The length is taken as given and not compared
// with any payload, which lets the faults announce a length they do not deliver.
void appendHeader (std::vector<std::uint8_t>& out, std::uint32_t magic, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        out.push_back (std::uint8_t (magic >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        out.push_back (std::uint8_t (length >> (8 * i)));
}
}

RackSimulator::RackSimulator (Scenario s)
    : scenario (std::move (s)),
      loop (rack, [this] (int channel, Packet&& packet) {
          // Runs inside the audio loop, with stateLock held by the worker.
          auto e = envelopeOf (msg_base::AUDIO);
          auto* a = e->mutable_audio();
          a->set_channel (channel);
          a->set_data (packet.data(), packet.size());
          // Packets made while no client is connected are dropped. The delays match what queue()
          // adds on the audio lane, so audio and the level messages are held back by the same
          // amounts.
          if (current != nullptr)
              current->queueEnvelope (SimConnection::Lane::audio, std::move (e),
                                      dueTime (Clock::now(), processingDelayMs + audioDelayMs, audioJitterMs));
      }),
      random (scenario.seed),
      startedAt (Clock::now()),
      bookings (std::make_unique<SimCalendar> (scenario))
{
    for (const auto& u : scenario.units)
        rack.addUnit (u.equipId, SimUnit (u.sim, u.simControl));
    // These are working copies: the setters change them at run time under stateLock, while the
    // scenario keeps its initial values.
    grantSetting = scenario.granted;
    refusalSetting = scenario.refusal;
    networkDelayMs = scenario.networkDelayMs;
    networkJitterMs = scenario.networkJitterMs;
    processingDelayMs = scenario.processingDelayMs;
    pingDelayMs = scenario.pingDelayMs;
    credits = scenario.credits;
    creditRate = scenario.creditRate;
    loop.setPacing (scenario.immediatePacing ? Pacing::immediate : Pacing::realTime);
    loop.setMaxQueueSeconds (scenario.maxQueueSeconds);
    // The store's answers enter through sendEnvelope(), which takes stateLock itself, so the store
    // may only call it from a thread that does not hold that lock.
    files = std::make_unique<SimFileStore> ([this] (const SimFileStore::Envelope& e) { sendEnvelope (*e); },
                                            [this] (const std::string& line) { log (line); });
    for (const auto& folder : scenario.storedFolders)
        files->addFolder (folder);
    for (const auto& f : scenario.storedFiles)
    {
        // Frames, not samples: 1.5 s at 48000 Hz gives 72000 whatever the channel count. A
        // fraction of a frame is cut off.
        const auto frames = std::int64_t (f.seconds * f.sampleRate);
        // 32 bits are float samples, as a bounce or a live upload stores them.
        const bool isFloat = f.bits == 32;
        // Any signal name other than "noise" produces a tone at the file's frequency.
        files->addFile (f.path,
                        f.signal == "noise" ? SimAudio::noise (f.channels, f.sampleRate, f.bits, isFloat, frames, 1)
                                            : SimAudio::tone (f.channels, f.sampleRate, f.bits, isFloat, frames, f.frequencyHz),
                        f.createdAtMs);
    }
    files->setPeaksWithStatus (scenario.peakPoints);
    if (scenario.bounceSeconds > 0.0)
        files->setBounce (SimAudio::tone (2, 48000, 24, false, std::int64_t (scenario.bounceSeconds * 48000), 261.63), 10,
                          300.0);
    // Playback fetches its audio by path from the file store. A result without samples is turned
    // into nullptr, so the player has one case to test for instead of an empty file.
    playback = std::make_unique<SimChannels> ([this] (const std::string& path) -> std::shared_ptr<const SimAudio> {
        auto audio = files->fileAudio (path);
        return audio.interleaved.empty() ? nullptr : std::make_shared<const SimAudio> (std::move (audio));
    });
    // Lets stored files play as loop input: the hook hands the loop's input buffers to the player.
    // It runs inside the audio loop, so under stateLock, the same lock that covers the playback
    // messages in handle().
    loop.setInputHook ([this] (std::vector<std::vector<float>>& inputs, std::size_t n, double rate) {
        playback->render (inputs, n, rate);
    });
}

RackSimulator::~RackSimulator()
{
    // Joins both threads first, because they use members that are destroyed after this body.
    stop();
    // After the worker: nothing hands it messages any more.
    files.reset();
}

// Opens the listener and starts both threads. Returns the port really bound, so port 0 lets the
// system choose a free one. A call while already running changes nothing and returns the current
// port. Throws std::runtime_error if the socket cannot be made, the address is not IPv4 or
// listening fails, and closes the socket before doing so.
int RackSimulator::start (int port, const std::string& host)
{
    if (running)
        return boundPort;
    const int s = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        throw std::runtime_error (std::string ("rack simulator: socket: ") + std::strerror (errno));
    int one = 1;
    ::setsockopt (s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one));
    // The size a socket has unless told otherwise; the kernel doubles what
    // it is given, so half of it gives the same back.
    int systemSize = 0;
    socklen_t sizeLength = sizeof (systemSize);
    if (::getsockopt (s, SOL_SOCKET, SO_RCVBUF, &systemSize, &sizeLength) == 0)
        systemReceiveBufferBytes = systemSize / 2;
    // On the listener: an accepted socket takes its size, and the window
    // scale the connection agrees on follows from it.
    if (scenario.receiveBufferBytes > 0)
        ::setsockopt (s, SOL_SOCKET, SO_RCVBUF, &scenario.receiveBufferBytes, sizeof (int));
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons (std::uint16_t (port));
    if (::inet_pton (AF_INET, host.c_str(), &addr.sin_addr) != 1)
    {
        ::close (s);
        throw std::runtime_error ("rack simulator: not an IPv4 address: " + host);
    }
    if (::bind (s, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0 || ::listen (s, 4) != 0)
    {
        // Taken before close(), which may overwrite errno.
        const std::string why = std::strerror (errno);
        ::close (s);
        throw std::runtime_error ("rack simulator: cannot listen on " + host + ":" + std::to_string (port) + ": " + why);
    }
    // Reads the address back, since with port 0 the number is known only after bind().
    socklen_t len = sizeof (addr);
    ::getsockname (s, reinterpret_cast<sockaddr*> (&addr), &len);
    listenFd = s;
    boundPort = ntohs (addr.sin_port);
    // Set before the threads start, as both loops end as soon as they see it false.
    running = true;
    log ("listening on " + host + " port " + std::to_string (boundPort.load()) + ", server \"" + scenario.serverName + "\"");
    workerThread = std::thread ([this] { workerLoop(); });
    acceptThread = std::thread ([this] { acceptLoop(); });
    return boundPort;
}

// Shuts down in a fixed order: accept thread, listener, worker, then the connections. The exchange
// lets one caller do the work, and later calls return at once.
void RackSimulator::stop()
{
    if (! running.exchange (false))
        return;
    // Joined before the listener is closed, because the thread polls that descriptor. It notices
    // the flag within one poll timeout of 50 ms.
    if (acceptThread.joinable())
        acceptThread.join();
    ::close (listenFd);
    listenFd = -1;
    {
        // The empty locked block closes a gap: the worker tests running under this lock, so after
        // it the worker has either seen false or is already waiting and gets the notification.
        std::lock_guard<std::mutex> g (stateLock);
    }
    workerWake.notify_all();
    if (workerThread.joinable())
        workerThread.join();
    // Connections are moved out under the lock but destroyed after it is released, since their
    // threads may be waiting for stateLock and the destructor joins them.
    std::vector<std::unique_ptr<SimConnection>> dead;
    {
        std::lock_guard<std::mutex> g (stateLock);
        dead = std::move (ended);
        ended.clear();
        // May append a null pointer when no client is connected, which the clear below handles
        // like any other entry.
        dead.push_back (std::move (current));
    }
    dead.clear();
    log ("stopped");
}

// ----------------------------------------------------------------------------

void RackSimulator::acceptLoop()
{
    while (running)
    {
        // Polls with a timeout instead of blocking in accept, so that stop() is noticed without
        // having to disturb the descriptor.
        pollfd p { listenFd, POLLIN, 0 };
        if (::poll (&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        acceptClient (fd);
    }
}

// Takes over the descriptor: it either becomes the current connection or is closed here.
// Everything runs under stateLock, so callbacks from the new connection's threads wait until its
// state is set up.
void RackSimulator::acceptClient (int fd)
{
    std::lock_guard<std::mutex> g (stateLock);
    // One client at a time. A refused connection gets no index and is not included in
    // acceptedConnections().
    if (current != nullptr)
    {
        log ("refusing a second connection: already serving connection " + std::to_string (current->index()));
        ::close (fd);
        changed();
        return;
    }
    const int index = ++connectionCounter;
    // The callbacks carry the connection's index, so onFrame() and onLost() can ignore late calls
    // from a connection that has already been replaced.
    SimConnection::Callbacks cb;
    cb.frame = [this, index] (std::vector<std::uint8_t>&& payload, TimePoint arrival) { onFrame (index, std::move (payload), arrival); };
    cb.lost = [this, index] { onLost (index); };
    cb.sent = [this, index] (const SimConnection::EnvelopeRef& e, std::size_t bytes, TimePoint t) { onSent (index, e, bytes, t); };
    cb.log = [this] (const std::string& line) { log (line); };
    current = std::make_unique<SimConnection> (fd, index, std::move (cb));
    // Has to come before the faults are armed below, because it clears the armed list.
    resetConnectionState();
    acceptedAt = Clock::now();
    // The scenario's faults are armed afresh for each connection, while those left by setFault()
    // with no client present are used for this one and then forgotten.
    armed = scenario.faults;
    armed.insert (armed.end(), pendingForNext.begin(), pendingForNext.end());
    pendingForNext.clear();
    log ("connection " + std::to_string (index) + " accepted");
    current->start();
    // Fires what is already due before any frame is handled, such as faults with afterFrames 0,
    // atMs 0 or neither set.
    checkFaults (acceptedAt);
    workerWake.notify_all();
    changed();
}

// Resets what belongs to a single connection. Grant setting, network delays, credits and faults
// pending for the next connection carry over. The caller holds stateLock.
void RackSimulator::resetConnectionState()
{
    granted = false;
    refuseNext = false;
    refuseNextText.clear();
    silent = false;
    garbleNextConnRsp = false;
    framesHandled = 0;
    badAudioLogged = 0;
    configureAnswered = false;
    audioDelayMs = 0.0;
    audioJitterMs = 0.0;
    incoming.clear();
    // Otherwise a long delay on the previous connection could hold back the first frames of the
    // next one, as onFrame() never lets due times go backwards.
    lastIncomingDue = {};
    armed.clear();
    // Stereo until the connection request names the real channel counts.
    loop.setChannels (2, 2);
}

// Decodes, records and queues one frame; handle() sees it later on the worker thread. The record
// is made on arrival, so waitForReceived() can succeed before the message has had any effect,
// above all with network delay set.
void RackSimulator::onFrame (int connection, std::vector<std::uint8_t>&& payload, TimePoint arrival)
{
    std::string error;
    // Decoded before taking the lock, so a large frame does not hold up the worker.
    auto envelope = decodeEnvelope (payload.data(), payload.size(), &error);

    std::lock_guard<std::mutex> g (stateLock);
    // The connection may have been lost or replaced while this frame was being decoded.
    if (current == nullptr || current->index() != connection)
        return;
    // A frame that cannot be decoded is neither recorded nor counted towards afterFrames.
    if (envelope == nullptr)
    {
        log ("malformed envelope of " + std::to_string (payload.size()) + " bytes from the client (" + error
             + "), closing connection " + std::to_string (connection));
        current->shutdown();
        return;
    }

    RecordedMessage m;
    m.envelope = envelope;
    m.time = arrival;
    m.ms = std::chrono::duration<double, std::milli> (arrival - startedAt).count();
    m.connection = connection;
    m.payloadBytes = payload.size();
    if (dumpReceived)
    {
        const auto id = envelope->id();
        // The steady AUDIO and QUEUE_SIZE traffic is left out of the dump unless asked for.
        if (dumpStreaming || (id != msg_base::AUDIO && id != msg_base::QUEUE_SIZE))
            log ("recv " + EnvelopeText::describe (*envelope));
    }
    {
        std::lock_guard<std::mutex> r (recordLock);
        record (received, std::move (m));
    }

    Incoming in;
    in.connection = connection;
    in.envelope = std::move (envelope);
    in.due = arrival;
    if (networkDelayMs > 0.0 || networkJitterMs > 0.0)
    {
        std::uniform_real_distribution<double> jitter (-networkJitterMs, networkJitterMs);
        // A delay of 20 ms with 30 ms jitter gives -10 to 50, and the negative part becomes 0, so
        // a frame is never due before it arrived.
        in.due = arrival + msToDuration (std::max (0.0, networkDelayMs + jitter (random)));
    }
    // Keeps arrival order despite jitter, as a byte stream would: if one frame is due at 45 ms and
    // the next draws 30, the next moves to 45. The worker relies on this when it looks only at the
    // front of the queue.
    if (in.due < lastIncomingDue)
        in.due = lastIncomingDue;
    lastIncomingDue = in.due;
    incoming.push_back (std::move (in));
    workerWake.notify_all();
    changed();
}

void RackSimulator::onLost (int connection)
{
    std::lock_guard<std::mutex> g (stateLock);
    if (current == nullptr || current->index() != connection)
        return;
    // The slot is free from here on: what hasClient() reports and what
    // acceptClient() checks change together, so a client that reconnects as
    // soon as the old one is gone is served. The worker joins the ended
    // connection's threads outside the lock (they may be waiting for it).
    ended.push_back (std::move (current));
    granted = false;
    // Frames still waiting out their delay are dropped with the connection.
    incoming.clear();
    // Without a connection checkFaults() does nothing, so a timed fault left here would keep the
    // worker's wake time in the past and stop it from sleeping.
    armed.clear();
    workerWake.notify_all();
    changed();
}

// Takes recordLock but not stateLock, so it can finish while the worker holds the latter. It does
// not compare the index with the current connection: a message written just before a connection
// ended is still recorded under its own number.
void RackSimulator::onSent (int connection, const SimConnection::EnvelopeRef& envelope, std::size_t bytes, TimePoint written)
{
    RecordedMessage m;
    m.envelope = envelope;
    m.time = written;
    m.ms = std::chrono::duration<double, std::milli> (written - startedAt).count();
    m.connection = connection;
    m.payloadBytes = bytes;
    {
        std::lock_guard<std::mutex> r (recordLock);
        record (sent, std::move (m));
    }
    changed();
}

// ----------------------------------------------------------------------------

void RackSimulator::workerLoop()
{
    std::unique_lock<std::mutex> g (stateLock);
    while (running)
    {
        if (! ended.empty())
        {
            auto dead = std::move (ended);
            ended.clear();
            for (const auto& c : dead)
                log ("connection " + std::to_string (c->index()) + " closed");
            // The connection joins its threads, which may wait for stateLock.
            g.unlock();
            dead.clear();
            g.lock();
            changed();
            // The lock was released, so the running flag and all state are looked at again from
            // the top.
            continue;
        }

        // Read once per pass: frames that become due while others are handled wait for the next
        // pass, so a steady stream cannot starve the timers.
        auto now = Clock::now();
        while (! incoming.empty() && incoming.front().due <= now)
        {
            auto in = std::move (incoming.front());
            incoming.pop_front();
            if (current == nullptr || in.connection != current->index())
                continue;
            try
            {
                handle (*in.envelope, now);
            }
            catch (const std::exception& ex)
            {
                // An exception that left the thread function would end the whole process, so it
                // costs only this connection.
                log ("error handling " + messageIdName (int (in.envelope->id())) + ": " + ex.what()
                     + ", closing connection " + std::to_string (in.connection));
                current->shutdown();
            }
            // Counts ignored and failed frames too. Faults are checked after every frame, so one
            // with afterFrames 3 fires between the third and the fourth even when both are due in
            // the same pass.
            ++framesHandled;
            checkFaults (now);
        }
        if (current != nullptr)
        {
            runTimers (now);
            checkFaults (now);
        }

        // Longest sleep; the earliest deadline below shortens it.
        auto wake = now + std::chrono::milliseconds (50);
        if (! incoming.empty())
            wake = std::min (wake, incoming.front().due);
        if (current != nullptr && granted)
        {
            wake = std::min ({ wake, nextStatus, nextQueueSize, nextLevels });
            // The tick shortens the sleep only during real time playback. Otherwise it runs on
            // whichever wake comes next.
            if (loop.getPacing() == Pacing::realTime && loop.stats().state == RackAudioLoop::State::playing)
                wake = std::min (wake, nextTick);
        }
        for (const auto& f : armed)
            if (f.atMs >= 0.0)
                wake = std::min (wake, acceptedAt + msToDuration (f.atMs));
        // Waking early does no harm, since each step compares its own due time with the clock.
        workerWake.wait_until (g, wake);
    }
}

// The tick comes first, so queue sizes and levels reported in the same pass include its work. Each
// next time counts from now and not from the missed deadline: with a 1000 ms interval, a report
// due at 1000 but sent at 1030 is followed by one at 2030, without a burst to catch up.
void RackSimulator::runTimers (TimePoint now)
{
    if (! granted || silent)
        return;
    if (now >= nextTick)
    {
        loop.tick (now);
        nextTick = now + msToDuration (scenario.tickMs);
    }
    if (now >= nextStatus)
    {
        sendStatus (now);
        nextStatus = now + msToDuration (scenario.statusIntervalMs);
    }
    if (now >= nextQueueSize)
    {
        sendQueueSize (now);
        nextQueueSize = now + msToDuration (scenario.queueSizeIntervalMs);
    }
    if (now >= nextLevels)
    {
        sendLevels (now);
        nextLevels = now + msToDuration (scenario.levelsIntervalMs);
    }
}

// Adds the network delay to the caller's own delay and draws one jitter value from both ranges
// together: 20 ms network delay, 10 ms extra and 5 ms jitter on each side give 20 to 40 ms.
// Clamped so nothing is due before now. Unlike onFrame() it does not compare with earlier due
// times. The caller holds stateLock, which also guards the random generator.
RackSimulator::TimePoint RackSimulator::dueTime (TimePoint now, double extraMs, double jitterMs)
{
    double ms = networkDelayMs + extraMs;
    const double j = networkJitterMs + jitterMs;
    if (j > 0.0)
        ms += std::uniform_real_distribution<double> (-j, j) (random);
    return now + msToDuration (std::max (0.0, ms));
}

// The usual way out for envelopes when stateLock is already held; sendEnvelope() is the entry for
// everyone else. Envelopes are dropped without a word if there is no client or the server has gone
// silent. The audio lane adds processing and audio delay, the control lane only the network's.
void RackSimulator::queue (SimConnection::Lane lane, std::shared_ptr<msg_base> envelope, TimePoint now)
{
    if (current == nullptr || silent)
        return;
    const bool audioLane = lane == SimConnection::Lane::audio;
    current->queueEnvelope (lane, std::move (envelope),
                            dueTime (now, audioLane ? processingDelayMs + audioDelayMs : 0.0, audioLane ? audioJitterMs : 0.0));
}

// Carries out one client message on the worker thread, with stateLock held. Anything called from
// here must therefore not take stateLock again. Before a grant only connection requests and pings
// get through. Exceptions go up to workerLoop(), which closes the connection.
void RackSimulator::handle (const msg_base& e, TimePoint now)
{
    const auto id = e.id();
    // A frame read just before the server went silent stays unanswered.
    if (silent)
        return;
    if (id != msg_base::CONN_REQ && id != msg_base::PING_REQ && ! granted)
    {
        log ("ignored " + messageIdName (int (id)) + " before the connection was granted");
        return;
    }

    switch (id)
    {
        case msg_base::CONN_REQ:
            handleConnectionRequest (e.conn_req(), now);
            break;

        case msg_base::PING_REQ:
        {
            auto rsp = envelopeOf (msg_base::PING_RSP);
            // Accessing the submessage marks it as present, even though no field is set.
            rsp->mutable_ping_rsp();
            // Queued directly, because queue() has no way to add the ping delay, and the silent
            // check was already made above.
            if (current != nullptr)
                current->queueEnvelope (SimConnection::Lane::control, std::move (rsp), dueTime (now, pingDelayMs, 0.0));
            break;
        }

        case msg_base::SET_CODEC:
        {
            const auto& m = e.set_codec();
            SimStreamFormat f;
            f.type = m.type();
            f.depth = m.depth();
            f.bitRate = m.bit_rate();
            f.sampleRate = m.sample_rate();
            // The echo below is sent whether or not the format was accepted, so it does not tell
            // the client that the change took effect.
            if (const auto problem = loop.setFormat (f); ! problem.empty())
                log ("SET_CODEC not applied: " + problem + "; audio stays in the previous format");
            else
                log ("set codec, type " + std::to_string (f.type) + ", depth " + std::to_string (f.depth) + ", bit rate "
                     + std::to_string (f.bitRate) + ", rate " + std::to_string (int (f.transmitRate())));
            // The copy goes back exactly as it came.
            queue (SimConnection::Lane::control, std::make_shared<msg_base> (e), now);
            break;
        }

        case msg_base::AUDIO_CMD:
        {
            const auto cmd = e.audio_cmd().cmd();
            log ("audio cmd " + ClientAudio::msg_audio_cmd_cmd_e_Name (cmd) + ", delay_ms "
                 + std::to_string (e.audio_cmd().delay_ms()));
            switch (cmd)
            {
                case ClientAudio::msg_audio_cmd::ARM: loop.arm(); break;
                case ClientAudio::msg_audio_cmd::GO:
                    loop.go (now);
                    // Starts a fresh interval, so the first tick comes a full tickMs after GO,
                    // whatever was left of the old one.
                    nextTick = now + msToDuration (scenario.tickMs);
                    break;
                case ClientAudio::msg_audio_cmd::PAUSE: loop.pause (now); break;
                case ClientAudio::msg_audio_cmd::RESUME:
                    loop.resume (now);
                    nextTick = now + msToDuration (scenario.tickMs);
                    break;
                default: log ("audio cmd " + std::to_string (int (cmd)) + " has no effect"); break;
            }
            break;
        }

        case msg_base::AUDIO:
        {
            const auto& a = e.audio();
            // The packet goes to the loop in any case; the limit of 20 per connection applies only
            // to the log lines, so a stream of bad packets cannot push out everything else.
            if (const auto problem = loop.receive (a.channel(), reinterpret_cast<const std::uint8_t*> (a.data().data()), a.data().size());
                ! problem.empty() && badAudioLogged < 20)
            {
                ++badAudioLogged;
                log (problem);
            }
            break;
        }

        case msg_base::MODIFY_QUEUE_SIZE:
        {
            const auto& m = e.modify_queue_size();
            log ("modify queue size, channel " + std::to_string (m.channel()) + ", delta_ms " + std::to_string (m.delta_ms()));
            if (const auto problem = loop.modifyQueue (m.channel(), m.delta_ms()); ! problem.empty())
                log (problem);
            break;
        }

        case msg_base::SET_CONTROL:
        {
            const auto& m = e.set_control();
            if (! rack.setControl (m.equip_id(), m.control_index(), m.value()))
                log ("SET_CONTROL for unknown unit " + std::to_string (m.equip_id()));
            break;
        }

        case msg_base::CONTROLS:
        {
            const auto& m = e.controls();
            if (! rack.hasUnit (m.equip_id()))
            {
                log ("CONTROLS for unknown unit " + std::to_string (m.equip_id()));
                break;
            }
            // The unit was checked above, so the results need no look.
            for (const auto& c : m.controls())
                rack.setControl (m.equip_id(), c.control_index(), c.value());
            break;
        }

        case msg_base::CONFIGURE:
        {
            std::vector<RackProcessor::Row> rows;
            for (const auto& r : e.configure().rows())
            {
                // Unknown units are only reported. The row is still passed on, so later positions
                // keep their numbers.
                for (const int side : { r.left(), r.right() })
                    if (side != RackProcessor::emptySide && ! rack.hasUnit (side))
                        log ("CONFIGURE names unknown unit " + std::to_string (side) + "; it passes audio unchanged");
                rows.push_back ({ r.left(), r.right(), r.analog() });
            }
            const auto taken = rack.configure (rows);
            log ("configure, " + std::to_string (taken) + " positions");
            if (taken < rows.size())
                log ("CONFIGURE has " + std::to_string (rows.size()) + " rows; only the first " + std::to_string (taken) + " are used");
            // Sent once per connection, in reply to the first rack that has rows. An empty
            // CONFIGURE does not use it up.
            if (! scenario.configureAnswer.empty() && ! configureAnswered && ! rows.empty())
            {
                configureAnswered = true;
                auto answer = std::make_shared<msg_base>();
                answer->set_id (msg_base::CONFIGURE);
                for (const auto& row : scenario.configureAnswer)
                {
                    auto* r = answer->mutable_configure()->add_rows();
                    r->set_left (row.left);
                    r->set_right (row.right);
                    r->set_analog (row.analog);
                }
                log ("configure answered with the scripted rack, " + std::to_string (scenario.configureAnswer.size()) + " rows");
                queue (SimConnection::Lane::control, answer, now);
            }
            break;
        }

        case msg_base::SET_AUDIO_LINK:
        {
            const auto& m = e.set_audio_link();
            RackProcessor::Link l;
            l.mix = m.mix();
            l.gainLeft = m.gain_left();
            l.gainRight = m.gain_right();
            l.midSide = m.mid_side();
            l.analog = m.analog();
            l.bypass = m.bypass();
            // A NaN would survive every multiplication and sum it enters and spread through the
            // audio, so the whole link is ignored and the old one stays.
            if (! std::isfinite (l.mix) || ! std::isfinite (l.gainLeft) || ! std::isfinite (l.gainRight))
                log ("SET_AUDIO_LINK with a value that is not a number ignored");
            else if (! rack.setLink (m.position(), l))
                log ("SET_AUDIO_LINK for position " + std::to_string (m.position()) + " ignored");
            break;
        }

        // Accepted without a log line, which the default branch would otherwise write for every
        // report.
        case msg_base::QUEUE_SIZE:
            break;

        case msg_base::AUDIO_FILE_CMD:
        case msg_base::AUDIO_FILE_DATA:
        case msg_base::AUDIO_FILE_MOVE:
        case msg_base::AUDIO_FILE_DELETE:
        case msg_base::AUDIO_FILE_RENAME:
        case msg_base::AUDIO_FILE_NEW_DIR:
        case msg_base::AUDIO_FILE_DUPLICATE:
        case msg_base::START_BOUNCE:
        case msg_base::START_FILE_SET_BOUNCE:
        case msg_base::CANCEL_BOUNCE:
            // The store must not answer from inside this call: its callback is sendEnvelope(),
            // which would wait for the stateLock held here.
            files->receive (e);
            break;

        case msg_base::CHANNEL_CONFIG:
            playback->receiveConfig (e.channel_config());
            log ("received " + EnvelopeText::describe (e));
            break;
        case msg_base::SET_LOOP:
            playback->receiveLoop (e.set_loop());
            log ("received " + EnvelopeText::describe (e));
            break;
        case msg_base::START_PLAYBACK:
            playback->startPlayback (e.start_playback().position_ms());
            log ("received " + EnvelopeText::describe (e));
            break;
        case msg_base::STOP_PLAYBACK:
            playback->stopPlayback();
            log ("received " + EnvelopeText::describe (e));
            break;

        case msg_base::CLIENT_INFO:
        case msg_base::PLAYBACK_STATUS:
        case msg_base::ERROR_MESSAGE:
        case msg_base::MIDI_CMD:
            log ("received " + EnvelopeText::describe (e));
            break;

        case msg_base::CALENDAR_INFO:
        case msg_base::RESERVATION_CANCEL:
        {
            log ("received " + EnvelopeText::describe (e));
            const auto logged = bookings->lines().size();
            // What book() returns is taken from the balance, which stops at 0: 5 credits less 8
            // leave 0.
            if (id == msg_base::CALENDAR_INFO)
                credits = std::max (0.0f, credits - float (bookings->book (e.calendar_info())));
            else
                bookings->cancel (e.reservation_cancel());
            const auto lines = bookings->lines();
            for (auto i = logged; i < lines.size(); ++i)
                log (lines[i]);
            // The answer is the next reservation list, sent at once.
            sendStatus (now);
            break;
        }

        default:
            log ("unhandled message id " + std::to_string (int (id)) + " (" + messageIdName (int (id)) + ")");
            break;
    }
}

// Answers a request to connect and, if granted, starts the periodic reports. Units and chains are
// listed in a refusal as well. The caller holds stateLock and has made sure that there is a
// current connection.
void RackSimulator::handleConnectionRequest (const ClientAudio::msg_conn_req& req, TimePoint now)
{
    // A refusal set by a fault overrides the general setting and brings its own text. It stays in
    // force until the connection's state is reset, so a repeated request is refused too.
    bool grant = refuseNext ? false : grantSetting;
    std::string info = refuseNext ? refuseNextText : refusalSetting;
    const int inputs = req.num_inputs(), outputs = req.num_outputs();
    // Only a request that would be granted is tested, so a scripted refusal keeps its own text. 1
    // and 16 channels pass, 0 and 17 do not.
    if (grant && (inputs < 1 || inputs > maxChannels || outputs < 1 || outputs > maxChannels))
    {
        grant = false;
        info = "invalid channel count";
    }
    log ("conn req, email \"" + req.email() + "\", inputs " + std::to_string (inputs) + ", outputs " + std::to_string (outputs)
         + (grant ? ": granted" : ": refused, \"" + info + "\""));

    auto e = envelopeOf (msg_base::CONN_RSP);
    auto* rsp = e->mutable_conn_rsp();
    rsp->set_granted (grant);
    if (! grant)
        rsp->set_info (info);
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
        q->set_new_user_free (u.newUserFree);
        q->set_base_price (u.basePrice);
        q->set_quarter_price (u.quarterPrice);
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
    if (garbleNextConnRsp)
    {
        // Well framed, but no envelope: the client cannot read the answer,
        // and the server waits for a client that thinks it was granted.
        garbleNextConnRsp = false;
        log ("conn rsp garbled");
        std::vector<std::uint8_t> bytes;
        const std::uint8_t payload[] = { 0x08, 0x01, 0x1a, 0x7f, 0xff, 0xff };
        appendHeader (bytes, FrameParser::magic, std::uint32_t (sizeof (payload)));
        bytes.insert (bytes.end(), std::begin (payload), std::end (payload));
        // Sent as raw bytes, so the magic and length are right and only the payload is unreadable.
        // The return below leaves the granted flag as it was, so no reports start and a later
        // request gets a proper answer.
        current->queueRaw (SimConnection::Lane::control, std::move (bytes), dueTime (now, 0.0, 0.0), false);
        return;
    }
    // Queued ahead of the first status, so the answer is the first of the two in the lane.
    queue (SimConnection::Lane::control, std::move (e), now);

    granted = grant;
    if (grant)
    {
        loop.setChannels (inputs, outputs);
        // Set before the first status, which would otherwise charge for the time before the grant.
        lastCharge = now;
        sendStatus (now);
        files->connectionStarted();
        playback->connectionStarted();
        // First reports come one full interval from now; the status was sent just above.
        nextStatus = now + msToDuration (scenario.statusIntervalMs);
        nextQueueSize = now + msToDuration (scenario.queueSizeIntervalMs);
        nextLevels = now + msToDuration (scenario.levelsIntervalMs);
        nextTick = now + msToDuration (scenario.tickMs);
    }
}

// Charges for the time since the last charge, then sends the balance with every unit's state and
// reservations. At 2 credits an hour, 90 s are 0.025 h and cost 0.05. Since only elapsed time
// counts, extra calls, as after a booking, do not raise the total. The balance never drops below
// 0.
void RackSimulator::sendStatus (TimePoint now)
{
    const double hours = std::chrono::duration<double> (now - lastCharge).count() / 3600.0;
    lastCharge = now;
    credits = std::max (0.0f, credits - float (double (creditRate) * hours));

    auto e = envelopeOf (msg_base::STATUS_RSP);
    auto* rsp = e->mutable_status_rsp();
    rsp->set_credits (credits);
    rsp->set_credit_rate (creditRate);
    for (const auto& u : scenario.units)
    {
        auto* s = rsp->add_statuses();
        s->set_equip_id (u.equipId);
        s->set_state (ClientAudio::equip_status::state_e (u.status.state));
        s->set_usage (ClientAudio::equip_status::usage_e (u.status.usage));
        s->set_preview (u.status.preview);
        s->set_minutes_per_credit (u.status.minutesPerCredit);
        s->set_time_bank (u.status.timeBank);
        s->set_priority (u.status.priority);
        s->set_included (u.status.included);
        s->set_level (u.status.level);
        for (const auto& r : bookings->reservationsOf (u.equipId))
        {
            auto* q = s->add_reservations();
            q->set_start_ms (r.startMs);
            q->set_end_ms (r.endMs);
            q->set_email (r.email);
            q->set_reservation_id (r.reservationId);
        }
    }
    queue (SimConnection::Lane::control, std::move (e), now);
}

void RackSimulator::sendQueueSize (TimePoint now)
{
    auto e = envelopeOf (msg_base::QUEUE_SIZE);
    auto* q = e->mutable_queue_size();
    for (const auto ms : loop.queueMs())
        q->add_queue_ms (ms);
    q->set_underflow (loop.takeUnderflow());
    queue (SimConnection::Lane::control, std::move (e), now);
}

// Sends one message per rack position and up to two per unit. They use the audio lane, so they get
// the same delays as the audio they were measured on.
void RackSimulator::sendLevels (TimePoint now)
{
    auto levels = rack.takeLevels();
    // Nothing went through the rack, so there are no levels to report.
    if (! levels.processed)
        return;
    const auto& rows = rack.rows();
    // Limited by both lists, as the rack may have been configured anew since the levels were
    // measured.
    for (std::size_t p = 0; p < levels.positions.size() && p < rows.size(); ++p)
    {
        const auto& lv = levels.positions[p];
        auto e = envelopeOf (msg_base::AUDIO_LINK_IND);
        auto* m = e->mutable_audio_link_ind();
        m->set_position (int (p));
        m->set_level_left (lv.left);
        m->set_level_right (lv.right);
        m->set_clip_left (lv.clipLeft);
        m->set_clip_right (lv.clipRight);
        bool analog = false;
        // A position counts as analog if the unit on either side has an analog part, so one such
        // unit is enough.
        for (const auto& u : scenario.units)
            if (u.equipId == rows[p].left || u.equipId == rows[p].right)
                analog = analog || u.hasAnalog;
        m->set_has_analog (analog);
        queue (SimConnection::Lane::audio, std::move (e), now);
    }
    for (const auto& [equipId, unitLevels] : levels.units)
    {
        // Stays 0 for a unit the scenario does not list, which then sends no indicators.
        int indicators = 0;
        for (const auto& u : scenario.units)
            if (u.equipId == equipId)
                indicators = u.numIndicators;
        // Index 0 is the unit's output peak, index 1 its input peak.
        const double readings[] = { unitLevels.output, unitLevels.input };
        // Only two readings exist: a unit with one indicator sends its output, and one with five
        // still sends just indexes 0 and 1.
        for (int i = 0; i < indicators && i < 2; ++i)
        {
            auto e = envelopeOf (msg_base::INDICATOR);
            auto* m = e->mutable_indicator();
            m->set_equip_id (equipId);
            m->set_index (i);
            m->set_value (readings[i]);
            queue (SimConnection::Lane::audio, std::move (e), now);
        }
    }
}

// ----------------------------------------------------------------------------

void RackSimulator::checkFaults (TimePoint now)
{
    if (current == nullptr)
        return;
    for (std::size_t i = 0; i < armed.size();)
    {
        const auto& f = armed[i];
        const bool byFrames = f.afterFrames >= 0 && framesHandled >= f.afterFrames;
        const bool byTime = f.atMs >= 0.0 && now >= acceptedAt + msToDuration (f.atMs);
        const bool atOnce = f.afterFrames < 0 && f.atMs < 0.0;
        if (byFrames || byTime || atOnce)
        {
            // Copied first, as f refers into the vector that the erase changes. The index stays
            // put, because the next fault has moved into this slot.
            const auto fault = f;
            armed.erase (armed.begin() + std::ptrdiff_t (i));
            fire (fault, now);
        }
        else
            ++i;
    }
}

// Carries out one fault. Needs stateLock and a current connection, which checkFaults() has tested.
// Faults that go through queue() have no effect once the server is silent.
void RackSimulator::fire (const SimFault& f, TimePoint now)
{
    log ("fault: " + SimFault::actionName (f.action) + " after " + std::to_string (framesHandled) + " frames");
    using A = SimFault::Action;
    const auto control = SimConnection::Lane::control;
    switch (f.action)
    {
        case A::refuse:
            refuseNext = true;
            refuseNextText = f.text;
            break;
        case A::close:
            // Takes its turn with the network delay, unlike closeConnection(), which shuts down at
            // once.
            current->queueClose (control, dueTime (now, 0.0, 0.0));
            break;
        case A::unknownId:
            queue (control, envelopeOf (msg_base::id_e (f.messageId)), now);
            break;
        case A::wrongMagic:
        {
            std::vector<std::uint8_t> bytes;
            // Only the magic is wrong: the length of 2 matches the two bytes that follow.
            appendHeader (bytes, 0xDEADBEEFu, 2);
            bytes.push_back (0x08);
            bytes.push_back (0x0F);
            current->queueRaw (control, std::move (bytes), dueTime (now, 0.0, 0.0), false);
            break;
        }
        case A::truncatedFrame:
        {
            msg_base splash;
            splash.set_id (msg_base::SPLASH_SCREEN);
            // Long text gives the payload enough bytes to be cut well inside the message.
            splash.mutable_splash_screen()->set_msg (std::string (200, 'x'));
            std::vector<std::uint8_t> payload;
            encodeEnvelope (splash, payload);
            std::vector<std::uint8_t> bytes;
            appendHeader (bytes, FrameParser::magic, std::uint32_t (payload.size()));
            // The header announces the full size but half of it follows: for a payload of 210
            // bytes it says 210 and 105 are sent, so the reader is left waiting for the rest.
            bytes.insert (bytes.end(), payload.begin(), payload.begin() + std::ptrdiff_t (payload.size() / 2));
            current->queueRaw (control, std::move (bytes), dueTime (now, 0.0, 0.0), true);
            break;
        }
        case A::oversizeLength:
        {
            std::vector<std::uint8_t> bytes;
            // One byte more than the parser's limit, the smallest length that exceeds it. Only 64
            // zero bytes follow the header, 72 in all.
            appendHeader (bytes, FrameParser::magic, std::uint32_t (FrameParser::maxPayloadBytes + 1));
            bytes.resize (bytes.size() + 64, 0);
            current->queueRaw (control, std::move (bytes), dueTime (now, 0.0, 0.0), false);
            break;
        }
        case A::stopReading:
            current->stopReading (f.durationMs);
            break;
        case A::resumeReading:
            current->resumeReading();
            break;
        case A::goSilent:
            // Stops handling, timers and queue() on this side, while the call below tells the
            // connection itself. Cleared when the next client is accepted.
            silent = true;
            current->goSilent();
            break;
        case A::garbleConnRsp:
            garbleNextConnRsp = true;
            break;
        case A::audioDelay:
            // Applies to envelopes queued from now on, until another such fault replaces it or the
            // next connection resets it. Negative values count as 0.
            audioDelayMs = std::max (0.0, f.delayMs);
            audioJitterMs = std::max (0.0, f.jitterMs);
            break;
        case A::splashScreen:
        {
            auto e = envelopeOf (msg_base::SPLASH_SCREEN);
            auto* m = e->mutable_splash_screen();
            m->set_show (f.show);
            m->set_reset (f.reset);
            m->set_msg (f.text);
            queue (control, std::move (e), now);
            break;
        }
        case A::serverReset:
        {
            auto e = envelopeOf (msg_base::SERVER_RESET);
            // An offset of 0 or more is added to the current wall clock time in seconds, so 60
            // means one minute from now. With a negative offset the fault's fixed time is used
            // instead.
            const auto resetTime = f.offlineInSeconds >= 0
                                       ? std::chrono::duration_cast<std::chrono::seconds> (
                                             std::chrono::system_clock::now().time_since_epoch()).count()
                                             + f.offlineInSeconds
                                       : f.resetTime;
            e->mutable_server_reset()->set_reset_time (resetTime);
            queue (control, std::move (e), now);
            break;
        }
    }
    changed();
}

// ----------------------------------------------------------------------------

void RackSimulator::record (std::deque<RecordedMessage>& list, RecordedMessage&& m)
{
    list.push_back (std::move (m));
    while (list.size() > recordLimit)
        list.pop_front();
}

// Callable from any thread, with or without stateLock, but not with recordLock or eventLock held.
// Lines begin with milliseconds since construction, so 1234.5 ms reads "[  1234.500] ".
void RackSimulator::log (const std::string& line)
{
    const double ms = std::chrono::duration<double, std::milli> (Clock::now() - startedAt).count();
    char stamp[32];
    std::snprintf (stamp, sizeof (stamp), "[%10.3f] ", ms);
    const std::string text = stamp + line;
    std::function<void (const std::string&)> sink;
    {
        std::lock_guard<std::mutex> r (recordLock);
        lines.push_back (text);
        while (lines.size() > maxLogLines)
            lines.pop_front();
        // Copied and called after the lock is released, so a sink may read logLines(). Many
        // callers hold stateLock, though, so a sink must not call anything that takes it, such as
        // hasClient(). Calls can come from several threads at once.
        sink = logSink;
    }
    if (sink)
        sink (text);
    changed();
}

// Tells waitFor() to test its condition again. The counter changes under eventLock, so a waiter
// cannot miss the step between its check and its sleep. No other lock is taken while eventLock is
// held, which makes this callable under stateLock.
void RackSimulator::changed() const
{
    {
        std::lock_guard<std::mutex> g (eventLock);
        ++generation;
    }
    eventWake.notify_all();
}

// The slot is free as soon as onLost() has run, even if the worker has not yet joined the old
// connection's threads.
bool RackSimulator::waitUntilFree (int timeoutMs) const
{
    return waitFor ([this] { return ! hasClient(); }, timeoutMs);
}

// Tests the condition after every change and returns its last result at the deadline. The
// condition runs with no lock of this class held, so it may call the getters; the calling thread
// must not hold stateLock either.
bool RackSimulator::waitFor (const std::function<bool()>& condition, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        std::uint64_t seen;
        {
            std::lock_guard<std::mutex> g (eventLock);
            // Read before the condition is tested: a change during the test makes the counter
            // differ, and the wait below returns at once instead of sleeping through it.
            seen = generation;
        }
        if (condition())
            return true;
        std::unique_lock<std::mutex> g (eventLock);
        // Timed waits also cover conditions on the clock alone.
        if (! eventWake.wait_until (g, std::min (deadline, Clock::now() + std::chrono::milliseconds (20)),
                                    [&] { return generation != seen; })
            && Clock::now() >= deadline)
        {
            g.unlock();
            // One last test, for a condition that came true just at the deadline. It runs unlocked
            // like the first.
            return condition();
        }
    }
}

// Counts everything in the record, including messages from before this call, so clearRecords()
// comes first when only new ones matter. A count above the record limit is never reached, as older
// messages are dropped.
bool RackSimulator::waitForReceived (int id, std::size_t count, int timeoutMs) const
{
    return waitFor ([&] { return recordedMessages (id).size() >= count; }, timeoutMs);
}

bool RackSimulator::waitForSent (int id, std::size_t count, int timeoutMs) const
{
    return waitFor ([&] { return sentMessages (id).size() >= count; }, timeoutMs);
}

std::vector<RecordedMessage> RackSimulator::recordedMessages() const
{
    std::lock_guard<std::mutex> r (recordLock);
    return { received.begin(), received.end() };
}

// Filtered and copied under the lock, so the result stays valid while more messages come in.
std::vector<RecordedMessage> RackSimulator::recordedMessages (int id) const
{
    std::vector<RecordedMessage> out;
    std::lock_guard<std::mutex> r (recordLock);
    for (const auto& m : received)
        if (m.id() == id)
            out.push_back (m);
    return out;
}

std::vector<RecordedMessage> RackSimulator::sentMessages() const
{
    std::lock_guard<std::mutex> r (recordLock);
    return { sent.begin(), sent.end() };
}

std::vector<RecordedMessage> RackSimulator::sentMessages (int id) const
{
    std::vector<RecordedMessage> out;
    std::lock_guard<std::mutex> r (recordLock);
    for (const auto& m : sent)
        if (m.id() == id)
            out.push_back (m);
    return out;
}

void RackSimulator::clearRecords()
{
    std::lock_guard<std::mutex> r (recordLock);
    received.clear();
    sent.clear();
}

void RackSimulator::setRecordLimit (std::size_t limit)
{
    std::lock_guard<std::mutex> r (recordLock);
    // At least 1, so the newest message is always kept. The lists are shortened when the next
    // message is recorded, not here.
    recordLimit = std::max<std::size_t> (1, limit);
}

int RackSimulator::acceptedConnections() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return connectionCounter;
}

int RackSimulator::connectionReceiveBufferBytes() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return current != nullptr ? current->receiveBufferBytes() : 0;
}

bool RackSimulator::hasClient() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return current != nullptr;
}

// The flag alone is not enough: a caller also needs a client that is still there.
bool RackSimulator::isGranted() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return current != nullptr && granted;
}

std::vector<std::string> RackSimulator::logLines() const
{
    std::lock_guard<std::mutex> r (recordLock);
    return { lines.begin(), lines.end() };
}

bool RackSimulator::logContains (const std::string& text) const
{
    std::lock_guard<std::mutex> r (recordLock);
    for (const auto& l : lines)
        if (l.find (text) != std::string::npos)
            return true;
    return false;
}

// The worker changes the loop and rack under stateLock, so this getter and those below take it and
// return copies.
RackAudioLoop::Stats RackSimulator::audioStats() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return loop.stats();
}

SimStreamFormat RackSimulator::streamFormat() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return loop.format();
}

float RackSimulator::unitControl (int equipId, int index) const
{
    std::lock_guard<std::mutex> g (stateLock);
    return rack.control (equipId, index);
}

std::vector<RackProcessor::Row> RackSimulator::rackRows() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return rack.rows();
}

RackProcessor::Link RackSimulator::audioLink (int position) const
{
    std::lock_guard<std::mutex> g (stateLock);
    return rack.link (position);
}

void RackSimulator::setPacing (Pacing pacing)
{
    std::lock_guard<std::mutex> g (stateLock);
    loop.setPacing (pacing);
    // Pacing decides whether the tick counts in the worker's wake time, so it has to work that out
    // again.
    workerWake.notify_all();
}

void RackSimulator::setProcessingDelayMs (double ms)
{
    std::lock_guard<std::mutex> g (stateLock);
    processingDelayMs = std::max (0.0, ms);
}

void RackSimulator::setPingDelayMs (double ms)
{
    std::lock_guard<std::mutex> g (stateLock);
    pingDelayMs = std::max (0.0, ms);
}

// Returns false for an unit the rack does not know. The change is announced after the lock is
// released, so a waiter woken by it can read the value straight away.
bool RackSimulator::setUnitControl (int equipId, int index, float value)
{
    bool known = false;
    {
        std::lock_guard<std::mutex> g (stateLock);
        known = rack.setControl (equipId, index, value);
    }
    changed();
    return known;
}

// Applies in both directions, to frames from the client and to answers: with 20 ms here and a ping
// delay of 5, a ping is answered after about 45 ms. Frames already queued keep their due time.
void RackSimulator::setNetworkEmulation (double delayMs, double jitterMs)
{
    std::lock_guard<std::mutex> g (stateLock);
    networkDelayMs = std::max (0.0, delayMs);
    networkJitterMs = std::max (0.0, jitterMs);
}

// Used at the next connection request. A client that is already granted stays granted.
void RackSimulator::setGrant (bool grant, const std::string& refusal)
{
    std::lock_guard<std::mutex> g (stateLock);
    grantSetting = grant;
    refusalSetting = refusal;
}

void RackSimulator::setCredits (float c, float rate)
{
    std::lock_guard<std::mutex> g (stateLock);
    credits = c;
    creditRate = rate;
    // Starts the charge anew, so time that has already passed is not billed at the new rate.
    lastCharge = Clock::now();
}

// With no client the fault waits for the next connection. Otherwise its limits still count from
// the start of the connection, so atMs 500 set 800 ms after accepting fires right here.
void RackSimulator::setFault (const SimFault& fault)
{
    std::lock_guard<std::mutex> g (stateLock);
    if (current == nullptr)
    {
        pendingForNext.push_back (fault);
        return;
    }
    armed.push_back (fault);
    checkFaults (Clock::now());
    workerWake.notify_all();
}

void RackSimulator::setReceiveBufferBytes (int bytes)
{
    // Zero or less restores the size read in start(). Set on the listener, so it reaches
    // connections accepted later and not the current one.
    const int size = bytes > 0 ? bytes : systemReceiveBufferBytes;
    if (listenFd >= 0 && size > 0)
        ::setsockopt (listenFd, SOL_SOCKET, SO_RCVBUF, &size, sizeof (size));
}

void RackSimulator::clearFaults()
{
    std::lock_guard<std::mutex> g (stateLock);
    // Removes faults that have not fired. What earlier ones caused, such as silence or audio
    // delay, lasts until the next connection.
    armed.clear();
    pendingForNext.clear();
}

// For callers that do not hold stateLock, including the file store's callback. Sends a copy on the
// control lane, which is dropped if there is no client or the server is silent.
void RackSimulator::sendEnvelope (const msg_base& envelope)
{
    std::lock_guard<std::mutex> g (stateLock);
    queue (SimConnection::Lane::control, std::make_shared<msg_base> (envelope), Clock::now());
}

// Only starts the end of the connection: the slot stays taken until onLost() runs, so
// waitUntilFree() is the way to wait for it.
void RackSimulator::closeConnection()
{
    std::lock_guard<std::mutex> g (stateLock);
    if (current != nullptr)
        current->shutdown();
}

void RackSimulator::setLogSink (std::function<void (const std::string&)> sink)
{
    // A line being logged on another thread may still reach the old sink after this returns,
    // because log() calls its own copy outside the lock.
    std::lock_guard<std::mutex> r (recordLock);
    logSink = std::move (sink);
}

void RackSimulator::setDumpReceived (bool dump, bool includeStreaming)
{
    std::lock_guard<std::mutex> g (stateLock);
    dumpReceived = dump;
    dumpStreaming = includeStreaming;
}
}
