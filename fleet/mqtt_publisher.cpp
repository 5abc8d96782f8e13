#include "fleet/mqtt_publisher.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fleet/home_assistant.h"
#include "formats/reading_lines.h"

namespace fleet {
namespace {

// How long one turn of the network loop waits for the socket before looking at the queue.
constexpr int kLoopMs = 20;
// Dropped readings are reported at once, then at most this often while the queue overflows.
constexpr auto kDropReportInterval = std::chrono::seconds(10);

void initLibrary() {
    static const int once = [] { return mosquitto_lib_init(); }();
    (void)once;
}

std::string describe(int rc, int savedErrno) {
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(savedErrno);
    return mosquitto_strerror(rc);
}

}  // namespace

MqttPublisher::MqttPublisher(PublisherConfig config, EventHandler handler)
    : m_config(std::move(config)), m_handler(std::move(handler)) {
    initLibrary();
    m_thread = std::thread([this] { run(); });
}

MqttPublisher::~MqttPublisher() { shutdown(kDefaultShutdownWait); }

void MqttPublisher::publishReading(std::string payload, std::string unit) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_queue.push_back({Kind::Reading, std::move(payload), std::move(unit)});
        ++m_queuedReadings;
        trimQueue();
    }
}

void MqttPublisher::publishHealth(std::string payload) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    if (!m_connected) {
        std::erase_if(m_queue, [](const Pending& p) { return p.kind == Kind::Health; });
    }
    m_queue.push_back({Kind::Health, std::move(payload), {}});
}

bool MqttPublisher::shutdown(std::chrono::milliseconds wait) {
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown) return m_shutdownResult;
        m_stopping = true;
        m_stopDeadline = Clock::now() + wait;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    m_shutDown = true;
    m_shutdownResult = m_queuedReadings == 0 &&
                       std::none_of(m_inFlight.begin(), m_inFlight.end(), [](const auto& p) {
                           return p.second.kind == Kind::Reading;
                       });
    return m_shutdownResult;
}

MqttPublisher::Stats MqttPublisher::stats() const {
    std::lock_guard lock(m_mutex);
    Stats stats = m_stats;
    stats.queued = m_queuedReadings;
    stats.inFlight = m_inFlight.size();
    return stats;
}

bool MqttPublisher::stopping() const {
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void MqttPublisher::trimQueue() {
    while (m_queuedReadings > m_config.queueLimit) {
        const auto oldest = std::find_if(m_queue.begin(), m_queue.end(),
                                         [](const Pending& p) { return p.kind == Kind::Reading; });
        m_queue.erase(oldest);
        --m_queuedReadings;
        ++m_stats.dropped;
        ++m_unreportedDrops;
    }
}

void MqttPublisher::requeueInFlight() {
    // What the broker did not acknowledge goes back before what is still queued, in order.
    for (auto it = m_inFlight.rbegin(); it != m_inFlight.rend(); ++it) {
        if (it->second.kind == Kind::Reading) ++m_queuedReadings;
        m_queue.push_front(std::move(it->second));
    }
    m_inFlight.clear();
    trimQueue();
}

void MqttPublisher::report(EventKind kind, std::string message) {
    if (kind != EventKind::Dropped && m_lastEventKind == kind && m_lastEventMessage == message) {
        return;
    }
    m_lastEventKind = kind;
    m_lastEventMessage = message;
    m_events.push_back({kind, std::move(message)});
}

void MqttPublisher::reportDrops(bool force) {
    const auto now = Clock::now();
    if (m_unreportedDrops == 0) return;
    if (!force && m_lastDropReport != Clock::time_point{} &&
        now - m_lastDropReport < kDropReportInterval) {
        return;
    }
    Event event{EventKind::Dropped,
                "the MQTT queue was full (" + std::to_string(m_config.queueLimit) +
                    " readings): dropped the " + std::to_string(m_unreportedDrops) +
                    " oldest, " + std::to_string(m_stats.dropped) + " in all",
                m_unreportedDrops, m_stats.dropped};
    m_events.push_back(std::move(event));
    m_unreportedDrops = 0;
    m_lastDropReport = now;
}

void MqttPublisher::deliverEvents() {
    std::vector<Event> events;
    {
        std::lock_guard lock(m_mutex);
        reportDrops(false);
        events.swap(m_events);
    }
    if (m_handler) {
        for (const Event& event : events) m_handler(event);
    }
}

void MqttPublisher::waitBeforeRetry(std::chrono::milliseconds wait) {
    const auto until = Clock::now() + wait;
    std::unique_lock lock(m_mutex);
    while (!m_stopping && Clock::now() < until) {
        m_wake.wait_until(lock, std::min(until, Clock::now() + std::chrono::milliseconds(250)));
        reportDrops(false);
        if (!m_events.empty()) {
            lock.unlock();
            deliverEvents();
            lock.lock();
        }
    }
}

void MqttPublisher::run() {
    auto wait = m_config.retryMin;
    while (!stopping()) {
        const bool connected = connectOnce();
        deliverEvents();
        if (stopping()) break;
        wait = connected ? m_config.retryMin : std::min(wait * 2, m_config.retryMax);
        waitBeforeRetry(wait);
    }
    deliverEvents();
}

bool MqttPublisher::connectOnce() {
    mosquitto* mosq = mosquitto_new(m_config.clientId.c_str(), true, this);
    if (mosq == nullptr) {
        std::lock_guard lock(m_mutex);
        report(EventKind::Failed, "cannot create an MQTT client: " + std::string(std::strerror(errno)));
        return false;
    }
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    const std::string status = m_config.statusTopic();
    mosquitto_will_set(mosq, status.c_str(), 7, "offline", 1, true);
    if (m_config.credentials) {
        mosquitto_username_pw_set(mosq, m_config.credentials->username.c_str(),
                                  m_config.credentials->password.c_str());
    }
    const std::string where = m_config.url.hostAndPort();
    if (m_config.url.tls) {
        const int rc = mosquitto_tls_set(mosq, m_config.caFile.c_str(), nullptr, nullptr, nullptr,
                                         nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            std::lock_guard lock(m_mutex);
            report(EventKind::Failed, "MQTT broker " + where + ": cannot use the CA file " +
                                          m_config.caFile + ": " + describe(rc, errno));
            mosquitto_destroy(mosq);
            return false;
        }
    }
    mosquitto_connect_callback_set(mosq, &MqttPublisher::onConnect);
    mosquitto_disconnect_callback_set(mosq, &MqttPublisher::onDisconnect);
    mosquitto_publish_callback_set(mosq, &MqttPublisher::onPublish);
    mosquitto_log_callback_set(mosq, &MqttPublisher::onLog);

    {
        std::lock_guard lock(m_mutex);
        m_refusal.reset();
        m_tlsError.clear();
    }
    const int rc = mosquitto_connect_async(mosq, m_config.url.host.c_str(), m_config.url.port,
                                           m_config.keepAliveSeconds);
    std::string failure = rc == MOSQ_ERR_SUCCESS ? serve(mosq) : describe(rc, errno);
    std::lock_guard lock(m_mutex);
    if (!m_tlsError.empty()) {
        failure += " (" + m_tlsError +
                   "; does --mqtt-ca name the authority that signed the broker's certificate, "
                   "and is that certificate for " + m_config.url.host + "?)";
    }
    const bool connected = m_connected || m_offlineSent;
    const bool wasUp = m_connected;
    m_connected = false;
    m_justConnected = false;
    requeueInFlight();
    if (m_refusal) {
        report(EventKind::Refused,
               "the MQTT broker " + where + " refused the connection: " +
                   mosquitto_connack_string(*m_refusal) +
                   (*m_refusal == 4 || *m_refusal == 5 ? " (check the user name and password)"
                                                        : ""));
    } else if (wasUp && !m_stopping) {
        report(EventKind::Lost, "lost the connection to the MQTT broker " + where +
                                    "; readings wait in the queue (up to " +
                                    std::to_string(m_config.queueLimit) + ")");
    } else if (!wasUp && !m_stopping) {
        report(EventKind::Failed, "cannot connect to the MQTT broker " + where + ": " + failure +
                                      "; trying again");
    }
    mosquitto_destroy(mosq);
    return connected;
}

std::string MqttPublisher::serve(mosquitto* mosq) {
    const std::string where = m_config.url.hostAndPort();
    const auto started = Clock::now();
    while (true) {
        errno = 0;
        const int rc = mosquitto_loop(mosq, kLoopMs, 1);
        if (rc != MOSQ_ERR_SUCCESS) return describe(rc, errno);
        bool quit = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_justConnected) {
                m_justConnected = false;
                m_connected = true;
                ++m_stats.connects;
                report(EventKind::Connected, "connected to the MQTT broker " + where +
                                                 (m_config.url.tls ? " (TLS)" : ""));
                reportDrops(true);  // the whole count of the outage, now that it is over
                publishControl(mosq, m_config.statusTopic(), "online");
                m_configUnit.reset();
                if (m_config.homeAssistant && !m_lastUnit.empty()) {
                    publishControl(mosq, discoveryTopic(m_config),
                                   formats::compactJson(discoveryConfig(m_config, m_lastUnit)));
                    m_configUnit = m_lastUnit;
                }
            }
            if (m_connected) {
                pump(mosq);
            } else if (Clock::now() - started > m_config.connectTimeout) {
                return "no answer within " +
                       std::to_string(m_config.connectTimeout.count() / 1000.0).substr(0, 4) +
                       " s (is an MQTT broker listening there" +
                       (m_config.url.tls ? ", with TLS?)" : "?)");
            }
            if (m_stopping) {
                const auto now = Clock::now();
                if (!m_connected) {
                    quit = true;  // stopping while not connected: nothing to finish
                } else if (!m_disconnectSent) {
                    const bool drained = m_queue.empty() && m_inFlight.empty();
                    if ((drained || now >= m_stopDeadline) && !m_offlineSent) {
                        publishControl(mosq, m_config.statusTopic(), "offline", &m_offlineMid);
                        m_offlineSent = true;
                    }
                    if ((drained && m_offlineAcked) || now >= m_stopDeadline) {
                        mosquitto_disconnect(mosq);
                        m_disconnectSent = true;
                    }
                } else if (now >= m_stopDeadline + std::chrono::seconds(1)) {
                    quit = true;  // the DISCONNECT did not go out in time
                }
            }
        }
        deliverEvents();
        if (quit) return {};
    }
}

void MqttPublisher::publishControl(mosquitto* mosq, const std::string& topic,
                                   const std::string& payload, int* mid) {
    mosquitto_publish(mosq, mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                      1, true);
}

void MqttPublisher::pump(mosquitto* mosq) {
    while (m_connected && !m_disconnectSent && m_inFlight.size() < kWindow && !m_queue.empty()) {
        Pending& next = m_queue.front();
        if (next.kind == Kind::Reading && m_config.homeAssistant && !next.unit.empty() &&
            next.unit != m_configUnit) {
            publishControl(mosq, discoveryTopic(m_config),
                           formats::compactJson(discoveryConfig(m_config, next.unit)));
            m_configUnit = next.unit;
            m_lastUnit = next.unit;
        }
        const std::string topic =
            next.kind == Kind::Reading ? m_config.readingTopic() : m_config.healthTopic();
        int mid = 0;
        const int rc = mosquitto_publish(mosq, &mid, topic.c_str(),
                                         static_cast<int>(next.payload.size()),
                                         next.payload.data(), 1, false);
        if (rc != MOSQ_ERR_SUCCESS) break;  // the connection is going; the loop will notice
        if (next.kind == Kind::Reading) --m_queuedReadings;
        m_inFlight.emplace_back(mid, std::move(next));
        m_queue.pop_front();
    }
}

void MqttPublisher::onConnect(mosquitto*, void* self, int rc) {
    auto* p = static_cast<MqttPublisher*>(self);
    std::lock_guard lock(p->m_mutex);
    if (rc == 0) {
        p->m_justConnected = true;
    } else {
        p->m_refusal = rc;
    }
}

void MqttPublisher::onDisconnect(mosquitto*, void* self, int) {
    auto* p = static_cast<MqttPublisher*>(self);
    std::lock_guard lock(p->m_mutex);
    // The connection is over; serve() sees the loop fail and requeues what was in flight.
    (void)p;
}

void MqttPublisher::onLog(mosquitto*, void* self, int, const char* text) {
    // OpenSSL's reason for a failed handshake reaches us only through the library's log.
    const std::string_view line(text);
    constexpr std::string_view marker = "OpenSSL Error";
    if (line.find(marker) == line.npos) return;
    auto* p = static_cast<MqttPublisher*>(self);
    std::lock_guard lock(p->m_mutex);
    if (p->m_tlsError.empty()) {
        const std::size_t colon = line.find(": ");
        p->m_tlsError = std::string(colon == line.npos ? line : line.substr(colon + 2));
    }
}

void MqttPublisher::onPublish(mosquitto*, void* self, int mid) {
    auto* p = static_cast<MqttPublisher*>(self);
    std::lock_guard lock(p->m_mutex);
    if (mid == p->m_offlineMid) p->m_offlineAcked = true;
    const auto it = std::find_if(p->m_inFlight.begin(), p->m_inFlight.end(),
                                 [mid](const auto& entry) { return entry.first == mid; });
    if (it == p->m_inFlight.end()) return;
    if (it->second.kind == Kind::Reading) ++p->m_stats.delivered;
    p->m_inFlight.erase(it);
}

}  // namespace fleet
