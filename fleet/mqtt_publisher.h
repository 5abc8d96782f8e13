#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fleet/fleet_options.h"

struct mosquitto;

namespace fleet {

// Publishes readings on an MQTT broker with QoS 1, in order, through libmosquitto. One network
// thread owns the client: it connects, reconnects with a growing wait, and hands queued
// messages over; the caller's thread only appends to a queue and never waits for the network.
//
// Each connection is a new client object, so what was not acknowledged when a connection went
// away comes back to the front of the queue and is sent again, in order, on the next one (at
// least once: the broker may see a reading twice). While there is no connection, readings wait
// in a queue of `queueLimit`; when it is full the oldest go, and Dropped events say how many.
//
// Topics: <prefix>/<meter>/reading, <prefix>/<meter>/status (retained "online"/"offline", the
// last will "offline"), <prefix>/<meter>/health; with Home Assistant, the discovery config.
class MqttPublisher {
public:
    enum class EventKind {
        Connected,  // connected, or connected again
        Lost,       // the connection went away; readings wait in the queue
        Failed,     // no connection: host unknown or unreachable, TLS failure, ...
        Refused,    // the broker refused the connection (CONNACK code): bad credentials, ...
        Dropped,    // the queue was full: `count` oldest readings went since the last report
    };
    struct Event {
        EventKind kind;
        std::string message;     // a sentence for the log
        std::size_t count = 0;   // Dropped: readings dropped since the last report
        std::size_t total = 0;   // Dropped: readings dropped in all
    };
    // Called on the network thread, never with a lock held; an event kind is not repeated with
    // the same message until something else happened in between.
    using EventHandler = std::function<void(const Event&)>;

    struct Stats {
        std::size_t queued = 0;     // readings waiting for a connection
        std::size_t inFlight = 0;   // messages handed over, not yet acknowledged
        std::size_t delivered = 0;  // readings acknowledged by the broker
        std::size_t dropped = 0;    // readings dropped from the full queue
        std::size_t connects = 0;   // connections made
    };

    static constexpr std::size_t kWindow = 100;  // unacknowledged messages at most

    // Starts the network thread, which connects at once.
    MqttPublisher(PublisherConfig config, EventHandler handler);
    ~MqttPublisher();  // shutdown(kDefaultShutdownWait) unless done
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    static constexpr std::chrono::milliseconds kDefaultShutdownWait{3000};

    // A reading's JSON payload and its unit (for the Home Assistant config). Thread-safe.
    void publishReading(std::string payload, std::string unit);
    // The link-health object; while there is no connection only the latest one waits.
    void publishHealth(std::string payload);

    // Hands over what is queued, publishes "offline", waits up to `wait` for the broker to
    // acknowledge, and disconnects cleanly. True when every reading was delivered.
    bool shutdown(std::chrono::milliseconds wait = kDefaultShutdownWait);

    Stats stats() const;
    const PublisherConfig& config() const { return m_config; }

private:
    enum class Kind { Reading, Health };
    struct Pending {
        Kind kind;
        std::string payload;
        std::string unit;
    };
    using Clock = std::chrono::steady_clock;

    void run();
    bool connectOnce();           // true when the connection was made
    std::string serve(mosquitto* mosq);  // until the connection ends; why it ended
    void pump(mosquitto* mosq);
    void publishControl(mosquitto* mosq, const std::string& topic, const std::string& payload,
                        int* mid = nullptr);
    void trimQueue();
    void requeueInFlight();
    void reportDrops(bool force);
    void report(EventKind kind, std::string message);
    void deliverEvents();
    bool stopping() const;
    void waitBeforeRetry(std::chrono::milliseconds wait);

    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onLog(mosquitto*, void* self, int level, const char* text);

    const PublisherConfig m_config;
    const EventHandler m_handler;

    mutable std::recursive_mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Pending> m_queue;                      // not yet handed over, oldest first
    std::deque<std::pair<int, Pending>> m_inFlight;   // handed over, not yet acknowledged
    std::size_t m_queuedReadings = 0;
    Stats m_stats;
    std::size_t m_unreportedDrops = 0;
    Clock::time_point m_lastDropReport{};
    bool m_connected = false;
    bool m_justConnected = false;
    std::optional<int> m_refusal;                     // CONNACK code of the last attempt
    std::string m_tlsError;                           // OpenSSL's reason, last attempt
    bool m_stopping = false;
    Clock::time_point m_stopDeadline{};
    bool m_offlineSent = false;
    int m_offlineMid = -1;
    bool m_offlineAcked = false;
    bool m_disconnectSent = false;
    bool m_shutDown = false;
    bool m_shutdownResult = false;
    std::optional<std::string> m_configUnit;          // unit of the discovery config sent
    std::string m_lastUnit;                           // unit of the latest reading
    std::vector<Event> m_events;
    std::optional<EventKind> m_lastEventKind;
    std::string m_lastEventMessage;
    std::thread m_thread;
};

}  // namespace fleet
