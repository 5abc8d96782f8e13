#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace support {

std::string meterSimPath() {
    const char* path = std::getenv("METER_SIM");
    return path ? path : "meter-sim";
}

SimProcess::SimProcess(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork");
    if (m_pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (const auto& [key, value] : env) ::setenv(key.c_str(), value.c_str(), 1);
        std::vector<std::string> argv{meterSimPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    m_out = out[0];
    m_err = err[0];
}

SimProcess::~SimProcess() {
    if (!m_exit && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) ::close(m_out);
    if (m_err >= 0) ::close(m_err);
}

void SimProcess::drain(std::chrono::milliseconds wait) {
    pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(wait.count())) <= 0) return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) (i == 0 ? m_outText : m_errText).append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> SimProcess::readLine(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        if (const auto end = m_outText.find('\n'); end != std::string::npos) {
            std::string line = m_outText.substr(0, end);
            m_outText.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        drain(std::min(left, std::chrono::milliseconds(50)));
    }
}

void SimProcess::signal(int number) {
    ::kill(m_pid, number);
}

bool SimProcess::running() {
    if (m_exit) return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

std::optional<int> SimProcess::waitExit(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (running() && std::chrono::steady_clock::now() < deadline) {
        drain(std::chrono::milliseconds(20));
    }
    if (m_exit) {
        // Collect what is left in the pipes.
        for (int i = 0; i < 20; ++i) drain(std::chrono::milliseconds(1));
    }
    return m_exit;
}

std::string SimProcess::restOfOutput() {
    drain(std::chrono::milliseconds(1));
    return m_outText;
}

const std::string& SimProcess::errors() {
    drain(std::chrono::milliseconds(1));
    return m_errText;
}

}  // namespace support
