#include "meter_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "event_wait.h"
#include "fake_comm_port.h"
#include "process_runner.h"
#include "pty_pair.h"
#include "serial_comm_port.h"

namespace capture {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Status = MeterLink::ReplyStatus;
using serial::CommPortInterface;

Bytes run(std::uint8_t first, std::size_t count) {
    Bytes v(count);
    for (std::size_t i = 0; i < count; ++i) v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first 14 bytes of a reply with the given length selector at index 3.
Bytes firstBlock(std::uint8_t selector) {
    Bytes b = run(0x20, 14);
    b[0] = 0x10;
    b[1] = 0x02;
    b[2] = 0x00;
    b[3] = selector;
    return b;
}

QByteArray qbytes(const Bytes& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// The link on the real serial layer, reaching a test pty as Com1.
class MeterLinkOverPty : public ::testing::Test {
protected:
    MeterLinkOverPty() {
        fs::create_directories(m_portsDir);
        fs::create_symlink(m_pty.slavePath(), m_portsDir / "com1");
        MeterLink::ConfigurePort(m_port);
        QObject::connect(&m_port, &CommPortInterface::OnComm, &m_port, [this] {
            if (m_port.CommEvent() != CommPortInterface::kCommEventReceive) return;
            m_results.push_back(m_link.ReadReplyFrame());
            m_frames.push_back(m_link.ReplyBuffer());
        });
    }

    // Plays the meter: each block is written after its delay.
    void play(const std::vector<std::pair<std::chrono::milliseconds, Bytes>>& blocks) {
        std::thread meter([&] {
            for (const auto& [delay, bytes] : blocks) {
                std::this_thread::sleep_for(delay);
                m_pty.write(bytes);
            }
        });
        const std::size_t before = m_results.size();
        serial_testing::waitUntil([&] { return m_results.size() > before; }, 3s);
        meter.join();
    }

    testing_support::TempDir m_temp;
    fs::path m_portsDir = fs::path(m_temp.path()) / "lodrix" / "ports";
    serial_testing::PtyPair m_pty;
    serial::SerialCommPort m_port{serial::PortMap(m_portsDir)};
    MeterLink m_link{m_port};
    std::vector<Status> m_results;
    std::vector<Bytes> m_frames;
};

TEST_F(MeterLinkOverPty, RequestIsExactAndGoesOutOnlyWhileOpen) {
    m_link.SendRequest();  // closed: nothing, no error
    m_port.setPortOpen(true);
    EXPECT_TRUE(m_pty.read(100ms).empty());
    m_link.SendRequest();
    EXPECT_EQ(m_pty.read(1s, 8), (Bytes{0x10, 0x02, 0x00, 0x00, 0x00, 0x25, 0x10, 0x03}));
    m_port.setPortOpen(false);
    m_link.SendRequest();
    m_port.setPortOpen(true);
    EXPECT_TRUE(m_pty.read(100ms).empty());
}

TEST(MeterLinkRequest, SumIsComputedFromTheOtherBytes) {
    EXPECT_EQ(MeterLink::BuildRequest(0x00),
              (Bytes{0x10, 0x02, 0x00, 0x00, 0x00, 0x25, 0x10, 0x03}));
    EXPECT_EQ(MeterLink::BuildRequest(0x01)[5], 0x26);
    EXPECT_EQ(MeterLink::BuildRequest(0xF0)[5], 0x15);  // low byte of 0x115
}

struct ReplyCase {
    const char* name;
    std::vector<std::pair<std::chrono::milliseconds, Bytes>> blocks;
    Status status;
    Bytes frame;
    int leftWaiting;
};

TEST_F(MeterLinkOverPty, RepliesAreAssembledAsTheMeterSendsThem) {
    const Bytes tail = run(0x40, 8);
    const Bytes longFrame = concat(concat(firstBlock(0x0F), run(0x40, 5)), {0, 0, 0});
    const ReplyCase cases[] = {
        {"short form, with bytes of a next reply behind it",
         {{0ms, concat(firstBlock(0x07), tail)}},
         Status::Complete,
         firstBlock(0x07),
         8},
        {"long form split 14 + 8",
         {{0ms, firstBlock(0x0F)}, {40ms, tail}},
         Status::Complete,
         longFrame,
         0},
        {"selector 0x00 is a long form as well",
         {{0ms, firstBlock(0x00)}, {20ms, tail}},
         Status::Complete,
         concat(concat(firstBlock(0x00), run(0x40, 5)), {0, 0, 0}),
         0},
        {"16 more waiting: 14 taken, 2 left",
         {{0ms, concat(firstBlock(0x0F), run(0x40, 16))}},
         Status::Complete,
         longFrame,
         2},
        {"tail cut short: dropped after the wait, buffer cleared",
         {{0ms, firstBlock(0x0F)}, {20ms, run(0x40, 3)}},
         Status::DroppedTailTimeOut,
         {},
         0},
    };
    m_port.setPortOpen(true);
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_port.setInBufferCount(0);
        m_results.clear();
        m_frames.clear();
        play(c.blocks);
        ASSERT_EQ(m_results.size(), 1u);
        EXPECT_EQ(m_results[0], c.status);
        EXPECT_EQ(m_frames[0], c.frame);
        EXPECT_EQ(m_port.InBufferCount(), c.leftWaiting);
        if (c.blocks.size() == 1 && c.frame.size() == 22) {
            EXPECT_EQ(m_link.ExtraBuffer(), run(0x40, 14));
        }
    }
}

TEST_F(MeterLinkOverPty, AfterADroppedReplyTheNextOneIsInStep) {
    m_port.setPortOpen(true);
    play({{0ms, firstBlock(0x0F)}, {10ms, run(0x40, 3)}});
    ASSERT_EQ(m_results.back(), Status::DroppedTailTimeOut);
    play({{0ms, firstBlock(0x0F)}, {10ms, run(0x40, 8)}});
    EXPECT_EQ(m_results.back(), Status::Complete);
    EXPECT_EQ(m_frames.back(), concat(concat(firstBlock(0x0F), run(0x40, 5)), {0, 0, 0}));
    play({{0ms, firstBlock(0x07)}});
    EXPECT_EQ(m_frames.back(), firstBlock(0x07)) << "a short frame replaces a long one whole";
}

TEST_F(MeterLinkOverPty, TheOtherSideClosingDuringTheTailWaitEndsIt) {
    m_port.setPortOpen(true);
    std::thread meter([&] {
        m_pty.write(firstBlock(0x0F));
        std::this_thread::sleep_for(40ms);
        m_pty.closeMaster();
    });
    serial_testing::waitUntil([&] { return !m_results.empty(); }, 3s);
    meter.join();
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0], Status::DroppedPortClosed);
    EXPECT_FALSE(m_port.PortOpen());
    EXPECT_TRUE(serial_testing::waitUntil(
        [&] { return m_port.CommEvent() == CommPortInterface::kCommEventDeviceLost; }));
}

TEST(MeterLinkOnFake, FirstReadTooShortIsDroppedAndTheBufferCleared) {
    serial::FakeCommPort port;
    MeterLink::ConfigurePort(port);
    port.setInputLen(3);
    port.setPortOpen(true);
    port.deliver(qbytes({0x10, 0x02, 0x00, 0x0F, 0x01}));
    MeterLink link(port);
    EXPECT_EQ(link.ReadReplyFrame(), Status::DroppedShortRead);
    EXPECT_TRUE(link.ReplyBuffer().empty());
    EXPECT_EQ(port.InBufferCount(), 0);
}

TEST(MeterLinkOnFake, TailArrivingInPiecesDuringThePoll) {
    serial::FakeCommPort port;
    MeterLink::ConfigurePort(port);
    port.setPortOpen(true);
    port.deliver(qbytes(firstBlock(0x0F)));
    port.deliverWhilePolled(
        {QByteArray(), qbytes(run(0x40, 3)), QByteArray(), qbytes(run(0x43, 5))});
    MeterLink link(port, 2s);
    EXPECT_EQ(link.ReadReplyFrame(), Status::Complete);
    EXPECT_EQ(link.ReplyBuffer(), concat(concat(firstBlock(0x0F), run(0x40, 5)), {0, 0, 0}));
    EXPECT_EQ(link.ExtraBuffer(), run(0x40, 8));

    port.deliver(qbytes(firstBlock(0x0F)));
    port.deliverWhilePolled({qbytes(run(0x40, 7))});
    MeterLink quick(port, 20ms);
    EXPECT_EQ(quick.ReadReplyFrame(), Status::DroppedTailTimeOut);
    EXPECT_EQ(port.InBufferCount(), 0);
}

}  // namespace
}  // namespace capture
