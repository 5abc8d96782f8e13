#include "capture/capture_cycle.h"

#include <QSignalSpy>
#include <QtTest>

#include "platform/serial/fake_serial_port.h"
#include "tests/support/scripted_decoders.h"

using namespace std::chrono_literals;
using capture::CaptureCycle;
using capture::Failure;
using capture::CaptureState;
using serial::SerialError;

namespace {

const QByteArray kRequest = QByteArray::fromHex("1002000000251003");

QByteArray shortFrame(char status = 0) {
    QByteArray f = QByteArray::fromHex("1002000700040000") + QByteArray(" 5.000");
    f[2] = status;
    return f;
}

QByteArray longFrame() {
    return QByteArray::fromHex("1002000F06000000") + QByteArray(" 1.23456E+0") +
           QByteArray::fromHex("001003");
}

}  // namespace

class CaptureCycleTest : public QObject {
    Q_OBJECT

private:
    serial::FakeSerialPort* port = nullptr;
    support::ScriptedDecoderFactory* decoders = nullptr;
    CaptureCycle* cycle = nullptr;
    QSignalSpy* lines = nullptr;
    QSignalSpy* warnings = nullptr;

    capture::IntervalTimer* requestTimer() {
        return cycle->findChild<capture::IntervalTimer*>("DataRequestTimer");
    }
    capture::IntervalTimer* timeOutTimer() {
        return cycle->findChild<capture::IntervalTimer*>("TimeOutTimer1");
    }
    Failure failure(int i) { return warnings->at(i).at(0).value<Failure>(); }

    void start() {
        cycle->toggle();
        QCOMPARE(cycle->state(), CaptureState::Capturing);
    }

private slots:
    void init() {
        port = new serial::FakeSerialPort;
        decoders = new support::ScriptedDecoderFactory;
        cycle = new CaptureCycle(*port, *decoders);
        cycle->load();
        lines = new QSignalSpy(cycle, &CaptureCycle::lineReceived);
        warnings = new QSignalSpy(cycle, &CaptureCycle::failed);
    }
    void cleanup() {
        delete lines;
        delete warnings;
        delete cycle;
        delete decoders;
        delete port;
    }

    void startOpensPortOneWithTheMeterLine() {
        QCOMPARE(cycle->portNumber(), 1);
        QVERIFY(!port->isOpen());
        start();
        QCOMPARE(port->openedPort(), 1);
        const serial::LineSettings& line = *port->openedSettings();
        QCOMPARE(line.baudRate(), 9600);
        QCOMPARE(line.parity(), QSerialPort::NoParity);
        QCOMPARE(line.dataBits(), QSerialPort::Data8);
        QCOMPARE(line.stopBits(), QSerialPort::OneStop);
        QVERIFY_THROWS_EXCEPTION(SerialError, cycle->setPortNumber(17));
        QCOMPARE(cycle->portNumber(), 1);
    }

    void startAndStopFollowThePort() {
        start();
        QVERIFY(port->isOpen());
        QCOMPARE(requestTimer()->interval(), 70ms);
        QVERIFY(requestTimer()->running());
        QCOMPARE(timeOutTimer()->interval(), 4000ms);
        QVERIFY(timeOutTimer()->running());

        cycle->toggle();
        QCOMPARE(cycle->state(), CaptureState::Stopped);
        QVERIFY(!port->isOpen());
        QCOMPARE(requestTimer()->interval(), 0ms);
        QVERIFY(!requestTimer()->running());
        QVERIFY(!timeOutTimer()->running());
        QCOMPARE(warnings->count(), 0);
    }

    void failedOpenWarnsAndStaysStopped() {
        const SerialError missing(SerialError::Cause::NoSuchDevice,
                                  {1, "/dev/ttyS0", "/home/u/.config/lodrix/ports/com1", false});
        port->failNextOpen(missing);
        QSignalSpy states(cycle, &CaptureCycle::stateChanged);
        cycle->toggle();
        QCOMPARE(warnings->count(), 1);
        QCOMPARE(failure(0).kind, Failure::Kind::OpenFailed);
        QCOMPARE(*failure(0).cause, SerialError::Cause::NoSuchDevice);
        QCOMPARE(failure(0).port.device, QString("/dev/ttyS0"));
        QCOMPARE(failure(0).port.link, missing.port().link);
        QCOMPARE(cycle->state(), CaptureState::Stopped);
        QCOMPARE(states.count(), 1);
        QVERIFY(!timeOutTimer()->running());
    }

    void failedCloseWarnsAndStaysCapturing() {
        start();
        port->failNextClose(SerialError(SerialError::Cause::Other, QStringLiteral("cannot close")));
        cycle->toggle();
        QCOMPARE(warnings->count(), 1);
        QCOMPARE(failure(0).kind, Failure::Kind::CloseFailed);
        QCOMPARE(failure(0).detail, QString("cannot close"));
        QCOMPARE(cycle->state(), CaptureState::Capturing);
        QVERIFY(port->isOpen());
    }

    void requestTickSendsOnceAndDisarms() {
        start();
        QTRY_COMPARE_WITH_TIMEOUT(port->outputs().size(), 1, 1000);  // after 70 ms
        QCOMPARE(port->outputs().at(0), kRequest);
        QVERIFY(!requestTimer()->running());
        QVERIFY(timeOutTimer()->running());
        // The time-out tick repeats the request and keeps running.
        emit timeOutTimer()->fired();
        QCOMPARE(port->outputs().size(), 2);
        QCOMPARE(port->outputs().at(1), kRequest);
        QCOMPARE(cycle->health().timeOuts, 1);
    }

    void noRequestWhileStopped() {
        start();
        cycle->toggle();
        emit requestTimer()->fired();
        emit timeOutTimer()->fired();
        QTest::qWait(150);
        QCOMPARE(port->outputs().size(), 0);
    }

    void pacingFollowsTheLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("timeOut");
        QTest::addColumn<bool>("shown");
        QTest::newRow("CAP E+6") << "CAP, 1.23400E+6\r\n" << 650 << 5000 << true;
        QTest::newRow("CAP E+5") << "CAP, 1.23400E+5\r\n" << 650 << 2000 << true;
        QTest::newRow("CAP E+4") << "CAP, 1.23400E+4\r\n" << 400 << 2000 << true;
        QTest::newRow("CAP E+2") << "CAP, 1.23400E+2\r\n" << 400 << 2000 << true;
        QTest::newRow("CAP E+3 falls through") << "CAP, 1.23400E+3\r\n" << 200 << 2000 << true;
        QTest::newRow("&VV") << "&VV, 1.23450E+0\r\n" << 1500 << 2100 << true;
        QTest::newRow("&mA") << "&mA, 1.23450E+1\r\n" << 1500 << 2100 << true;
        QTest::newRow("&uA") << "&uA, 1.23450E+2\r\n" << 1500 << 2100 << true;
        QTest::newRow("ADA") << "ADA, 1.23450E+0\r\n" << 1500 << 2100 << true;
        QTest::newRow("other") << "DCV, 1.23456E+0\r\n" << 200 << 2000 << true;
        QTest::newRow("0") << "0" << 200 << 2000 << false;
    }
    void pacingFollowsTheLine() {
        QFETCH(QString, line);
        QFETCH(int, request);
        QFETCH(int, timeOut);
        QFETCH(bool, shown);
        decoders->lines = {line.toStdString()};
        start();
        port->deliver(shortFrame());
        QCOMPARE(cycle->resultLine(), line.toStdString());
        QCOMPARE(requestTimer()->interval().count(), request);
        QVERIFY(requestTimer()->running());
        QCOMPARE(timeOutTimer()->interval().count(), timeOut);
        QVERIFY(timeOutTimer()->running());
        QCOMPARE(lines->count(), shown ? 1 : 0);
        if (shown) QCOMPARE(lines->at(0).at(0).toString(), line);
    }

    void everyFrameGetsANewDecoderByName() {
        start();
        for (int i = 0; i < 3; ++i) port->deliver(shortFrame());
        QCOMPARE(decoders->createdNames.size(), 3u);
        for (const auto& name : decoders->createdNames)
            QCOMPARE(name, std::string("Tervin2.BmClass2"));
        QCOMPARE(decoders->alive, 1);  // the previous object is released
        QCOMPARE(lines->count(), 3);
        for (const auto& args : *lines) QVERIFY(args.at(0).toString() != "HELD");
    }

    void longFrameReachesTheDecoderWhole() {
        start();
        const QByteArray f = longFrame();
        port->deliver(f.left(14));
        QCOMPARE(decoders->frames.size(), 0u);  // the tail is awaited without blocking
        port->deliver(f.mid(14));
        QCOMPARE(decoders->frames.size(), 1u);
        std::vector<std::uint8_t> expected(f.begin(), f.begin() + 19);
        expected.resize(22, 0);
        QCOMPARE(decoders->frames[0], expected);
    }

    void decoderFailureStopsWithOneWarning_data() {
        QTest::addColumn<bool>("atCreation");
        QTest::newRow("cannot create") << true;
        QTest::newRow("call fails") << false;
    }
    void decoderFailureStopsWithOneWarning() {
        QFETCH(bool, atCreation);
        (atCreation ? decoders->createFailure : decoders->callFailure) = "not registered";
        start();
        port->deliver(shortFrame());
        port->deliver(shortFrame());  // the port is closed by now: nothing more happens
        QCOMPARE(warnings->count(), 1);
        QCOMPARE(failure(0).kind, Failure::Kind::DecoderFailed);
        QVERIFY(!failure(0).cause);
        QCOMPARE(failure(0).detail, QString("not registered"));
        QCOMPARE(failure(0).decoderClass, std::string("Tervin2.BmClass2"));
        QCOMPARE(cycle->state(), CaptureState::Stopped);
        QVERIFY(!port->isOpen());
        QCOMPARE(lines->count(), 0);
    }

    void lostDeviceStopsWithOneWarning() {
        start();
        port->loseDevice();
        QCOMPARE(warnings->count(), 1);
        QCOMPARE(failure(0).kind, Failure::Kind::DeviceLost);
        QCOMPARE(*failure(0).cause, SerialError::Cause::DeviceLost);
        QVERIFY(failure(0).aboutPort);
        QCOMPARE(cycle->state(), CaptureState::Stopped);
        // A new start works once the device is back.
        cycle->toggle();
        QCOMPARE(cycle->state(), CaptureState::Capturing);
    }

    void journalSignalsShowBytesReadAndThrownAway() {
        QSignalSpy received(cycle, &CaptureCycle::bytesReceived);
        QSignalSpy discarded(cycle, &CaptureCycle::bytesDiscarded);
        QSignalSpy requests(cycle, &CaptureCycle::requestSent);
        QSignalSpy decoded(cycle, &CaptureCycle::frameDecoded);
        start();
        port->deliver(shortFrame() + QByteArray(20, 'b'));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received[0][0].toByteArray(), shortFrame());
        QCOMPARE(decoded.count(), 1);
        QCOMPARE(decoded[0][0].toByteArray(), shortFrame());
        emit requestTimer()->fired();  // what is left goes before the request
        QCOMPARE(discarded.count(), 1);
        QCOMPARE(discarded[0][0].toByteArray(), QByteArray(20, 'b'));
        QCOMPARE(cycle->health().discardedBytes, 20);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests[0][0].toByteArray(), kRequest);
        emit timeOutTimer()->fired();  // nothing waiting: nothing reported
        QCOMPARE(discarded.count(), 1);
    }

    void writeFailureStopsWithOneFailure() {
        start();
        port->failNextWrite(
            SerialError(SerialError::Cause::WriteFailed, {1, "fake", {}, false}, "I/O error"));
        emit requestTimer()->fired();
        QCOMPARE(warnings->count(), 1);
        QCOMPARE(failure(0).kind, Failure::Kind::WriteFailed);
        QCOMPARE(failure(0).detail, QString("I/O error"));
        QCOMPARE(cycle->state(), CaptureState::Stopped);
        QVERIFY(!port->isOpen());
    }

    void realDecoderHeldLineNeverCarriesOver() {
        // Only this cycle listens to the port.
        delete lines;
        delete warnings;
        delete cycle;
        lines = warnings = nullptr;
        cycle = nullptr;
        support::CoreDecoderFactory core;
        CaptureCycle realCycle(*port, core);
        QSignalSpy realLines(&realCycle, &CaptureCycle::lineReceived);
        realCycle.load();
        realCycle.toggle();
        port->deliver(shortFrame(1));  // limit frame: held by that object only
        port->deliver(shortFrame());
        QCOMPARE(realLines.count(), 2);
        QCOMPARE(realLines.at(0).at(0).toString(), QString("FRQ, 5.31000E+7\r\n"));
        QCOMPARE(realLines.at(1).at(0).toString(), QString("FRQ, 5.000\r\n"));
    }
};

QTEST_GUILESS_MAIN(CaptureCycleTest)
#include "capture_cycle_test.moc"
