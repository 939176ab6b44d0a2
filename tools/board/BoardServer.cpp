#include "tools/board/BoardServer.h"

#include "tools/board/ClientConnection.h"
#include "tools/board/LogLine.h"

#include "net/SocketApi.h"

#include <algorithm>
#include <cerrno>
#include <list>
#include <vector>

namespace {

using Clock = ClientConnection::Clock;
using Clients = std::list<ClientConnection>;

// When accept runs out of descriptors or memory, let them come back rather than spin.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

bool listenerBroken(int error)
{
    return error == EBADF || error == EINVAL || error == ENOTSOCK || error == EFAULT;
}

bool outOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// The connection to let go first for a newcomer: an idle one (answered, its
// client keeping it open) before one still waiting for its request, since a
// slow but honest client may yet ask; within each, the one quiet longest.
Clients::iterator quietest(Clients &clients)
{
    return std::min_element(clients.begin(), clients.end(), [](const auto &a, const auto &b) {
        if (a.answered() != b.answered())
            return a.answered();
        return a.quietSince() < b.quietSince();
    });
}

// Answers at once, as the board does, whatever the client does next.
void serve(ClientConnection &client, BoardState &state, LogWriter &log, Clock::time_point now)
{
    std::string response(BoardState::kHead);
    response += state.answer(client.request());
    log.write(LogLine::of(client.request()));
    client.answer(std::move(response), now);
}

} // namespace

std::optional<BoardServer> BoardServer::listen(const std::string &address, int port, std::string &error)
{
    TcpListener listener = TcpListener::open(address, std::uint16_t(port), error, kBacklog);
    if (!listener.valid())
        return std::nullopt;
    return BoardServer(std::move(listener));
}

int BoardServer::run(BoardState &state, LogWriter &log)
{
    Clients clients;
    std::vector<pollfd> fds;
    Clock::time_point acceptPausedUntil;
    auto driftAt = state.drifts() ? Clock::now() + kDriftStep : Clock::time_point::max();
    for (;;) {
        auto now = Clock::now();
        if (now >= driftAt) {
            state.drift();
            driftAt += kDriftStep;
            if (driftAt <= now) // woken late: one step, not a burst of them
                driftAt = now + kDriftStep;
        }
        // When every slot is taken, the listener is watched only once a slot
        // can be had, so that a queue of newcomers does not keep poll awake.
        auto roomAt = now;
        if (clients.size() >= kMaxConnections) {
            const auto since = quietest(clients)->quietSince();
            roomAt = since == Clock::time_point::max() ? since : since + kQuietEnough;
        }
        const auto acceptAt = std::max(roomAt, acceptPausedUntil);
        const bool accepting = acceptAt <= now;

        fds.clear();
        fds.push_back(net::pollEntry(accepting ? m_listener.fd() : -1, POLLIN));
        auto wake = std::min(accepting ? Clock::time_point::max() : acceptAt, driftAt);
        for (const auto &client : clients) {
            fds.push_back(net::pollEntry(client.fd(), client.events()));
            wake = std::min(wake, client.deadline());
        }
        int timeout = -1; // idle: nobody to wait for but the next client
        if (wake != Clock::time_point::max())
            timeout = int(
                std::clamp<long long>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count(), 0, 60000));

        if (net::poll(fds.data(), unsigned(fds.size()), timeout) < 0 && net::lastError() != EINTR)
            return 1;

        now = Clock::now();
        auto pfd = fds.begin() + 1;
        for (auto client = clients.begin(); client != clients.end(); ++pfd) {
            client->advance(pfd->revents, now);
            if (client->phase() == ClientConnection::Phase::Answering)
                serve(*client, state, log, now);
            if (client->phase() == ClientConnection::Phase::Done)
                client = clients.erase(client);
            else
                ++client;
        }

        // New clients join after the ones already served this round, so a
        // flood of connections cannot starve those in the middle of a request.
        while (fds.front().revents) {
            auto dropped = clients.end();
            if (clients.size() >= kMaxConnections) {
                dropped = quietest(clients);
                if (dropped->quietSince() == Clock::time_point::max() || now - dropped->quietSince() < kQuietEnough)
                    break;
            }
            auto taken = m_listener.accept(std::chrono::milliseconds::zero());
            if (taken.outcome == TcpListener::Accepted::Outcome::Connection) {
                if (dropped != clients.end())
                    clients.erase(dropped);
                auto &client = clients.emplace_back(std::move(taken.fd), now);
                // Most requests are in by the time they are accepted.
                client.advance(POLLIN, now);
                if (client.phase() == ClientConnection::Phase::Answering)
                    serve(client, state, log, now);
                if (client.phase() == ClientConnection::Phase::Done)
                    clients.pop_back();
                continue;
            }
            if (taken.outcome == TcpListener::Accepted::Outcome::Failed) {
                if (listenerBroken(taken.error))
                    return 1;
                if (outOfResources(taken.error))
                    acceptPausedUntil = now + kAcceptPause;
                // anything else (a client gone before we took it, a signal) passes
            }
            break;
        }
    }
}
