#include "capture_cycle.h"

#include <QSignalSpy>
#include <QtTest>

#include "fake_comm_port.h"
#include "scripted_decoders.h"

using namespace std::chrono_literals;
using lodrix::CaptureCycle;
using lodrix::CaptureState;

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
    serial::FakeCommPort* port = nullptr;
    lodrix::test::ScriptedDecoderFactory* decoders = nullptr;
    CaptureCycle* cycle = nullptr;
    QSignalSpy* lines = nullptr;
    QSignalSpy* warnings = nullptr;

    void start() {
        cycle->toggle();
        QCOMPARE(cycle->state(), CaptureState::Capturing);
    }

private slots:
    void init() {
        port = new serial::FakeCommPort;
        decoders = new lodrix::test::ScriptedDecoderFactory;
        cycle = new CaptureCycle(*port, *decoders);
        cycle->load();
        lines = new QSignalSpy(cycle, &CaptureCycle::lineReceived);
        warnings = new QSignalSpy(cycle, &CaptureCycle::warning);
    }
    void cleanup() {
        delete lines;
        delete warnings;
        delete cycle;
        delete decoders;
        delete port;
    }

    void loadConfiguresTheLink() {
        QCOMPARE(port->InputLen(), 14);
        QCOMPARE(port->RThreshold(), 14);
        QCOMPARE(port->InputMode(), 1);
        QCOMPARE(port->NullDiscard(), false);
        QCOMPARE(port->Settings(), QString("9600,N,8,1"));
        QCOMPARE(port->CommPort(), 1);
        QVERIFY(!port->PortOpen());
    }

    void startAndStopFollowThePort() {
        start();
        QVERIFY(port->PortOpen());
        QCOMPARE(cycle->DataRequestTimer.interval(), 70ms);
        QVERIFY(cycle->DataRequestTimer.running());
        QCOMPARE(cycle->TimeOutTimer1.interval(), 4000ms);
        QVERIFY(cycle->TimeOutTimer1.running());

        cycle->toggle();
        QCOMPARE(cycle->state(), CaptureState::Stopped);
        QVERIFY(!port->PortOpen());
        QCOMPARE(cycle->DataRequestTimer.interval(), 0ms);
        QVERIFY(!cycle->DataRequestTimer.running());
        QVERIFY(!cycle->TimeOutTimer1.running());
        QCOMPARE(warnings->count(), 0);
    }

    void failedOpenWarnsAndStaysStopped() {
        port->failNextOpen("Com1 (/dev/ttyS0): no such device.");
        QSignalSpy states(cycle, &CaptureCycle::stateChanged);
        cycle->toggle();
        QCOMPARE(warnings->count(), 1);
        QCOMPARE(warnings->at(0).at(0).toString(), QString("Com1 (/dev/ttyS0): no such device."));
        QCOMPARE(cycle->state(), CaptureState::Stopped);
        QCOMPARE(states.count(), 1);
        QVERIFY(!cycle->TimeOutTimer1.running());
    }

    void failedCloseWarnsAndStaysCapturing() {
        start();
        port->failNextClose("cannot close");
        cycle->toggle();
        QCOMPARE(warnings->count(), 1);
        QCOMPARE(cycle->state(), CaptureState::Capturing);
        QVERIFY(port->PortOpen());
    }

    void requestTickSendsOnceAndDisarms() {
        start();
        QTRY_COMPARE_WITH_TIMEOUT(port->outputs().size(), 1, 1000);  // after 70 ms
        QCOMPARE(port->outputs().at(0), kRequest);
        QVERIFY(!cycle->DataRequestTimer.running());
        QVERIFY(cycle->TimeOutTimer1.running());
        // The time-out tick repeats the request and keeps running.
        emit cycle->TimeOutTimer1.Timer();
        QCOMPARE(port->outputs().size(), 2);
        QCOMPARE(port->outputs().at(1), kRequest);
        QCOMPARE(cycle->health().timeOuts, 1);
    }

    void noRequestWhileStopped() {
        start();
        cycle->toggle();
        emit cycle->DataRequestTimer.Timer();
        emit cycle->TimeOutTimer1.Timer();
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
        QCOMPARE(cycle->DataRequestTimer.interval().count(), request);
        QVERIFY(cycle->DataRequestTimer.running());
        QCOMPARE(cycle->TimeOutTimer1.interval().count(), timeOut);
        QVERIFY(cycle->TimeOutTimer1.running());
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
        port->deliverWhilePolled({f.mid(14)});
        port->deliver(f.left(14));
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
        QVERIFY(warnings->at(0).at(0).toString().contains("Tervin2.BmClass2"));
        QVERIFY(warnings->at(0).at(0).toString().contains("not registered"));
        QCOMPARE(cycle->state(), CaptureState::Stopped);
        QVERIFY(!port->PortOpen());
        QCOMPARE(lines->count(), 0);
    }

    void lostDeviceStopsWithOneWarning() {
        start();
        port->loseDevice("Com1 (/dev/pts/9): the device is gone.");
        QCOMPARE(warnings->count(), 1);
        QCOMPARE(warnings->at(0).at(0).toString(),
                 QString("Com1 (/dev/pts/9): the device is gone."));
        QCOMPARE(cycle->state(), CaptureState::Stopped);
        // A new start works once the device is back.
        cycle->toggle();
        QCOMPARE(cycle->state(), CaptureState::Capturing);
    }

    void realDecoderHeldLineNeverCarriesOver() {
        // Only this cycle listens to the port.
        delete lines;
        delete warnings;
        delete cycle;
        lines = warnings = nullptr;
        cycle = nullptr;
        lodrix::test::CoreDecoderFactory core;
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
