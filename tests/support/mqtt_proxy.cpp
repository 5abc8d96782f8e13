#include "tests/support/mqtt_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace support {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// Writes all of `data`; false when the other side is gone.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

MqttProxy::MqttProxy(int brokerPort) : m_brokerPort(brokerPort) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    sockaddr_in bound{};
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        ::close(m_listener);
        throw std::runtime_error("the proxy cannot listen");
    }
    m_port = ntohs(bound.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

MqttProxy::~MqttProxy() {
    m_stop = true;
    m_acceptor.join();
    std::lock_guard lock(m_mutex);
    for (auto& t : m_relays) t.join();
    ::close(m_listener);
}

std::string MqttProxy::url(const std::string& prefix) const {
    return "mqtt://127.0.0.1:" + std::to_string(m_port) + "/" + prefix;
}

void MqttProxy::closeAfterConnack(bool on, std::chrono::milliseconds grace) {
    m_graceMs = grace.count();
    m_closeAfterConnack = on;
}

void MqttProxy::acceptLoop() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++m_connections;
        std::lock_guard lock(m_mutex);
        m_relays.emplace_back([this, client] { relay(client); });
    }
}

void MqttProxy::relay(int client) {
    const int broker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(m_brokerPort);
    if (::connect(broker, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(broker);
        ::close(client);
        return;
    }
    const bool hostile = m_closeAfterConnack;
    std::size_t fromBroker = 0;            // bytes passed on to the client
    std::optional<Clock::time_point> closeAt;
    char buffer[16384];
    while (!m_stop && (!closeAt || Clock::now() < *closeAt)) {
        // Once CONNACK (4 bytes) went through, the broker's side is no longer read.
        const bool readBroker = !hostile || fromBroker < 4;
        pollfd p[2] = {{client, POLLIN, 0}, {broker, static_cast<short>(readBroker ? POLLIN : 0), 0}};
        if (::poll(p, 2, 10) < 0) break;
        if (p[0].revents != 0) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0 || !sendAll(broker, buffer, static_cast<std::size_t>(n))) break;
        }
        if (readBroker && p[1].revents != 0) {
            const std::size_t room = hostile ? 4 - fromBroker : sizeof buffer;
            const ssize_t n = ::recv(broker, buffer, room, 0);
            if (n <= 0 || !sendAll(client, buffer, static_cast<std::size_t>(n))) break;
            fromBroker += static_cast<std::size_t>(n);
            if (hostile && fromBroker >= 4) {
                closeAt = Clock::now() + std::chrono::milliseconds(m_graceMs.load());
            }
        }
    }
    ::close(client);
    ::close(broker);
}

}  // namespace support
