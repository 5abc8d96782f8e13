#include "apps/meter_sim/sim_runner.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace meter_sim {
namespace {

volatile sig_atomic_t g_stopRequested = 0;

void onStopSignal(int) {
    g_stopRequested = 1;
}

constexpr std::chrono::milliseconds kWriteStall{2000};
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

SimRunner::SimRunner(LineEndpoint& line, MeterSimulator& simulator)
    : m_line(line), m_simulator(simulator) {}

void SimRunner::catchStopSignals() {
    // The stop signals stay blocked except inside ppoll, so one arriving between the check of
    // the flag and the wait cannot be missed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int s : kStopSignals) {
        sigaddset(&stopSignals, s);
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
    }
    ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
}

SimRunner::Ending SimRunner::run() {
    sigset_t waitMask;
    ::sigprocmask(SIG_BLOCK, nullptr, &waitMask);
    for (int s : kStopSignals) sigdelset(&waitMask, s);

    while (true) {
        if (g_stopRequested) return Ending::Signalled;
        if (m_simulator.hangupDue() && m_pending.empty()) {
            if (!m_hangupAt) m_hangupAt = Clock::now() + kHangupLinger;
            if (Clock::now() >= *m_hangupAt) {
                m_line.close();
                return Ending::HungUp;
            }
        }
        timespec timeout{};
        timespec* wait = nullptr;
        std::optional<Clock::time_point> wakeAt = m_hangupAt;
        if (!m_pending.empty()) wakeAt = m_pending.begin()->first.first;
        if (wakeAt) {
            const auto left = std::max(Clock::duration::zero(), *wakeAt - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
            wait = &timeout;
        }
        pollfd fd{m_line.fd(), POLLIN, 0};
        const int ready = ::ppoll(&fd, 1, wait, &waitMask);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Ending::LineError;
        }
        if (fd.revents & POLLIN) {
            if (!readRequests()) return m_failure;
        } else if (fd.revents & (POLLHUP | POLLERR)) {
            // While we hold the slave side ourselves, the master reports no hang-up.
            return Ending::PeerClosed;
        }
        if (!sendDue()) return m_failure;
    }
}

bool SimRunner::readRequests() {
    std::uint8_t buffer[512];
    const ssize_t n = ::read(m_line.fd(), buffer, sizeof buffer);
    if (n > 0) {
        m_line.peerSeen();
        const Clock::time_point now = Clock::now();
        for (Transmission& t : m_simulator.onReceived({buffer, static_cast<std::size_t>(n)})) {
            m_pending.emplace(std::make_pair(now + t.after, m_sequence++), std::move(t.bytes));
        }
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    // A pty master reads EIO (or end of file) once the last opener of the other side closed.
    m_failure = (n == 0 || errno == EIO) ? Ending::PeerClosed : Ending::LineError;
    return false;
}

bool SimRunner::sendDue() {
    while (!m_pending.empty() && m_pending.begin()->first.first <= Clock::now()) {
        const bool ok = writeAll(m_pending.begin()->second);
        m_pending.erase(m_pending.begin());
        if (!ok) return false;
    }
    return true;
}

bool SimRunner::writeAll(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_line.fd(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd fd{m_line.fd(), POLLOUT, 0};
            if (::poll(&fd, 1, static_cast<int>(kWriteStall.count())) <= 0) {
                m_failure = Ending::LineError;
                return false;
            }
        } else {
            m_failure = (n < 0 && errno == EIO) ? Ending::PeerClosed : Ending::LineError;
            return false;
        }
    }
    return true;
}

}  // namespace meter_sim
