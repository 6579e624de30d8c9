#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace rkw::test
{
LoopbackPeer::LoopbackPeer()
    : work (boost::asio::make_work_guard (io))
{
    executorThread = std::thread ([this] { io.run(); });

    listenFd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof (addr);
    if (listenFd < 0 || ::bind (listenFd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0
        || ::listen (listenFd, 1) != 0 || ::getsockname (listenFd, reinterpret_cast<sockaddr*> (&addr), &len) != 0)
        throw std::runtime_error ("loopback listen failed");

    int accepted = -1;
    std::thread acceptor ([&] { accepted = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC); });
    const bool connected = client.connectToSocket ("127.0.0.1", ntohs (addr.sin_port), 2000);
    acceptor.join();
    if (! connected || accepted < 0)
        throw std::runtime_error ("loopback connect failed");
    server.adoptSocket (accepted);

    clientSender = std::make_unique<Sender> (client, &io);
    clientSender->start();
}

LoopbackPeer::~LoopbackPeer()
{
    pauseReading (false);
    clientSender.reset();
    client.disconnect();
    server.disconnect();
    if (listenFd >= 0)
        ::close (listenFd);
    work.reset();
    io.stop();
    executorThread.join();
}

void LoopbackPeer::messageReceived (std::vector<std::uint8_t>&& payload)
{
    std::string error;
    auto envelope = decodeEnvelope (payload.data(), payload.size(), &error);
    std::unique_lock<std::mutex> g (lock);
    changed.wait (g, [this] { return ! readingPaused; });
    if (envelope != nullptr)
        envelopes.push_back (envelope);
    changed.notify_all();
}

void LoopbackPeer::pauseReading (bool paused)
{
    std::lock_guard<std::mutex> g (lock);
    readingPaused = paused;
    changed.notify_all();
}

std::vector<EnvelopePtr> LoopbackPeer::received() const
{
    std::lock_guard<std::mutex> g (lock);
    return envelopes;
}

bool LoopbackPeer::waitFor (const std::function<bool (const std::vector<EnvelopePtr>&)>& pred, int timeoutMs) const
{
    std::unique_lock<std::mutex> g (lock);
    return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), [&] { return pred (envelopes); });
}

bool LoopbackPeer::waitForCommand (int cmd, int timeoutMs) const
{
    return waitFor ([cmd] (const auto& all) {
        for (const auto& e : all)
            if (e->id() == ClientAudio::msg_base::AUDIO_FILE_CMD && e->audio_file_cmd().cmd() == cmd)
                return true;
        return false;
    }, timeoutMs);
}
}
