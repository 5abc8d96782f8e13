// lodrix-log end to end: the real program against meter-sim on pseudo-terminals.
#include <signal.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <QElapsedTimer>

namespace {

// The time stamp, then the reading for a person with the line beside it, or the line alone.
const QRegularExpression kStampedLine(
    R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)  (?:(.+)  \((.*)\)|([^#].*))$)");
// A reading for a person: a number or OL, then the unit (and the coupling).
const QRegularExpression kPersonText(R"(^(-?\d+(\.\d+)?|OL) \S+( (DC|AC|AC\+DC))?$)");
// A whole reading line; a frame garbled on the line may decode to something else.
const QRegularExpression kReading(R"(^.{4}[ -]\d\.\d{5}E[+-]\d$)");

QStringList lines(const QByteArray& text) {
    return QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
}

QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

class LodrixLogEndToEnd : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::vector<std::unique_ptr<QProcess>> m_sims;

    QString path(const QString& name) const { return m_home.filePath(name); }

    // meter-sim with the arguments; returns the pseudo-terminal it serves.
    QString startSim(const QStringList& args) {
        auto sim = std::make_unique<QProcess>();
        sim->start(METER_SIM, args);
        if (!sim->waitForStarted(5000)) return {};
        QDeadlineTimer deadline(5000);
        while (!sim->canReadLine() && !deadline.hasExpired()) sim->waitForReadyRead(100);
        const QString device = QString::fromUtf8(sim->readLine()).trimmed();
        m_sims.push_back(std::move(sim));
        return device;
    }
    QProcess* lastSim() { return m_sims.back().get(); }

    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    static Run run(const QString& program, const QStringList& args, int waitMs = 60000) {
        QProcess p;
        p.start(program, args);
        Run r;
        if (!p.waitForFinished(waitMs)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
    static QStringList readingTexts(const QByteArray& out) {
        QStringList texts;
        for (const QString& line : lines(out)) {
            const auto m = kStampedLine.match(line);
            if (m.hasMatch()) texts << m.captured(3) + m.captured(4);
        }
        return texts;
    }
    // Waits until the process has printed `count` reading lines.
    static bool waitForReadings(QProcess& p, QByteArray& out, int count) {
        QDeadlineTimer deadline(30000);
        while (readingTexts(out).size() < count && !deadline.hasExpired()) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        return readingTexts(out).size() >= count;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        const Run reg = run(COMPONENT_REGISTER, {TERVIN2_LIBRARY});
        QCOMPARE(reg.exitCode, 0);
    }
    void cleanup() {
        for (auto& sim : m_sims) {
            sim->terminate();
            if (!sim->waitForFinished(5000)) sim->kill();
        }
        m_sims.clear();
    }

    // Readings on standard output and in the CSV file, appended over two runs; the journal
    // replayed offline gives the same lines, also with stray bytes and cut replies on the line.
    void readingsCsvAndJournalReplay() {
        const QString csv = path("run.csv");
        const QString journal = path("run.journal");
        QStringList shown;
        const QStringList sims[] = {
            {"--link", "com1"},
            {"--link", "com1", "--noise", "0.3", "--truncate", "0.15", "--seed", "7"}};
        for (const QStringList& simArgs : sims) {
            const bool clean = &simArgs == &sims[0];
            QVERIFY(!startSim(simArgs).isEmpty());
            const Run r = run(LODRIX_LOG,
                              {"--port", "1", "--count", "8", "--csv", csv, "--journal", journal});
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.err.contains("readings:          8\n"), r.err.constData());
            QDateTime previous;
            const QStringList out = lines(r.out);
            QCOMPARE(out.size(), 8);
            for (const QString& line : out) {
                const auto m = kStampedLine.match(line);
                QVERIFY2(m.hasMatch(), qPrintable(line));
                const QDateTime at = QDateTime::fromString(m.captured(1), Qt::ISODateWithMs);
                QVERIFY2(at.isValid() && (!previous.isValid() || at > previous), qPrintable(line));
                previous = at;
                if (clean) {
                    QVERIFY2(kReading.match(m.captured(3)).hasMatch(), qPrintable(line));
                    QVERIFY2(kPersonText.match(m.captured(2)).hasMatch(), qPrintable(line));
                }
                shown << m.captured(3) + m.captured(4);
            }
            cleanup();
        }

        const QStringList rows = readAll(csv).split('\n');
        QCOMPARE(rows.size(), 1 + 16 + 1);  // header, rows, nothing after the last line end
        QCOMPARE(rows.front(),
                 QStringLiteral("timestamp,elapsed_s,label,quantity,coupling,value,unit,overload,line"));
        // timestamp, seconds, label, quantity, coupling, value, unit, overload, line
        const QRegularExpression row(
            "^[^,]+,\\d+\\.\\d{3},([^,\"]*|\"[^\"]*\"),([a-z ]*),(DC|AC|AC\\+DC)?,"
            "(-?\\d+(\\.\\d+)?(e[+-]\\d+)?)?,([^,]*),([01]),(?:\"(.*)\"|([^,\"]*))$");
        for (int i = 1; i <= 16; ++i) {
            const auto m = row.match(rows[i]);
            QVERIFY2(m.hasMatch(), qPrintable(rows[i]));
            QCOMPARE(m.captured(9) + m.captured(10), shown[i - 1]);
            if (i <= 8) {
                // A clean run starts at DC voltage: a value in volts, not over range.
                QVERIFY2(!m.captured(4).isEmpty(), qPrintable(rows[i]));
                QCOMPARE(m.captured(7), QStringLiteral("V"));
                QCOMPARE(m.captured(8), QStringLiteral("0"));
            }
        }

        const Run replay = run(TERVIN_DECODE, {"--journal", journal});
        QCOMPARE(replay.exitCode, 0);
        QCOMPARE(lines(replay.out), shown);
        // The faults did reach the journal: bytes thrown away before a request.
        QVERIFY(readAll(journal).contains("\ndiscarded "));
    }

    // The simulator hangs up; a new one comes up on the same link: logging goes on after a
    // noted gap.
    void hangUpThenNewSimulator() {
        QVERIFY(!startSim({"--link", "com1", "--hangup-after", "3"}).isEmpty());
        QProcess log;
        log.start(LODRIX_LOG, {"--port", "1", "--count", "6"});
        QVERIFY(log.waitForStarted(5000));
        QVERIFY(lastSim()->waitForFinished(30000));
        QTest::qWait(2500);  // at least one reopen attempt finds no link
        QVERIFY(!startSim({"--link", "com1"}).isEmpty());
        QVERIFY(log.waitForFinished(30000));
        QCOMPARE(log.exitCode(), 0);
        const QByteArray out = log.readAllStandardOutput();
        const QByteArray err = log.readAllStandardError();
        QCOMPARE(readingTexts(out).size(), 6);
        QCOMPARE(err.count("trying to reopen it every 2 s"), 1);
        QVERIFY2(QRegularExpression(R"(\n# \S+ link lost\n)").match(out).hasMatch(), out.data());
        QVERIFY2(
            QRegularExpression(R"(\n# \S+ link back on /dev/pts/\d+ after a gap of \d+\.\d{3} s)")
                .match(out)
                .hasMatch(),
            out.data());
        QVERIFY2(err.contains("link losses:       1\n"), err.data());
    }

    void signalEndsCleanly_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }
    void signalEndsCleanly() {
        QFETCH(int, signalNumber);
        const QString device = startSim({});
        QVERIFY(!device.isEmpty());
        const QString csv = path(QStringLiteral("signal%1.csv").arg(signalNumber));
        QProcess log;
        log.start(LODRIX_LOG, {"--device", device, "--csv", csv});
        QByteArray out;
        QVERIFY(waitForReadings(log, out, 3));
        ::kill(static_cast<pid_t>(log.processId()), signalNumber);
        QVERIFY(log.waitForFinished(5000));
        QCOMPARE(log.exitStatus(), QProcess::NormalExit);
        QCOMPARE(log.exitCode(), 0);
        out += log.readAllStandardOutput();
        const QByteArray err = log.readAllStandardError();
        const int readings = readingTexts(out).size();
        QVERIFY2(err.contains(QByteArray("readings:          ") + QByteArray::number(readings)),
                 err.data());
        QCOMPARE(readAll(csv).count('\n'), 1 + readings);
    }

    // kill -9 in the middle of a run: the CSV holds only whole rows, and the next run appends.
    void killNineLeavesWholeRows() {
        const QString csv = path("killed.csv");
        for (int round = 0; round < 2; ++round) {
            const QString device = startSim({});
            QVERIFY(!device.isEmpty());
            QProcess log;
            log.start(LODRIX_LOG,
                      {"--device", device, "--csv", csv, "--quiet", "--duration", "1.3"});
            QVERIFY(log.waitForStarted(5000));
            QTest::qWait(700 + 150 * round);
            ::kill(static_cast<pid_t>(log.processId()), SIGKILL);
            QVERIFY(log.waitForFinished(5000));
            cleanup();
        }
        const QString text = readAll(csv);
        QVERIFY(text.endsWith('\n'));
        const QStringList rows = text.split('\n', Qt::SkipEmptyParts);
        QVERIFY(rows.size() > 2);
        QCOMPARE(rows.count(QStringLiteral(
                     "timestamp,elapsed_s,label,quantity,coupling,value,unit,overload,line")),
                 1);
        // Nine fields, the line quoted with its own comma.
        for (const QString& row : rows.mid(1)) QVERIFY2(row.count(',') == 9, qPrintable(row));
    }

    void errorsAndExitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "unknown option --bogus";
        QTest::newRow("bad count")
            << QStringList{"--count", "-3"} << 2 << "--count: \"-3\" is not a whole number above 0";
        QTest::newRow("unwritable CSV")
            << QStringList{"--device", "/dev/null", "--csv", "/nonexistent-dir/x.csv"} << 3
            << "cannot use the CSV file /nonexistent-dir/x.csv: No such file or directory";
        QTest::newRow("missing device") << QStringList{"--device", "/dev/no-such-meter"} << 4
                                        << "/dev/no-such-meter: no such device";
        QTest::newRow("port link to a missing device")
            << QStringList{"--port", "9"} << 4 << "Com9 (/dev/no-such-adapter): no such device";
        QTest::newRow("not a serial device")
            << QStringList{"--device", "/dev/null"} << 4 << "/dev/null: the port cannot be used";
        QTest::newRow("unknown decoder")
            << QStringList{"--decoder", "Nope.Class"} << 5 << "decoder Nope.Class:";
    }
    // A CSV file from elsewhere (another program, the older columns) is not appended to.
    void csvWithAnotherHeaderIsLeftAlone() {
        const QString csv = path("old.csv");
        const QByteArray before = "timestamp,elapsed_s,label,value,line\nT,0.1,DCV,1,x\n";
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();
        const Run r = run(LODRIX_LOG, {"--device", "/dev/null", "--csv", csv});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains(csv.toUtf8() + ": its first line is not"), r.err.constData());
        QCOMPARE(readAll(csv).toUtf8(), before);
    }

    // A meter that stops answering is reported once on standard error. Then its line goes
    // away and comes back with a meter that answers: the return is reported too, once, after
    // the link came back.
    void silentMeterIsReportedAndItsReturnAfterAReconnect() {
        QVERIFY(!startSim({"--link", "com1", "--silent"}).isEmpty());
        QProcess log;
        log.start(LODRIX_LOG, {"--port", "1", "--count", "3"});
        QVERIFY(log.waitForStarted(5000));
        QByteArray err;
        QDeadlineTimer deadline(20000);
        while (!err.contains("has not answered") && !deadline.hasExpired()) {
            log.waitForReadyRead(100);
            err += log.readAllStandardError();
        }
        QVERIFY2(err.contains("has not answered for 10 s"), err.data());
        cleanup();  // the silent meter's line goes away
        QTest::qWait(500);
        QVERIFY(!startSim({"--link", "com1"}).isEmpty());
        QVERIFY(log.waitForFinished(30000));
        QCOMPARE(log.exitCode(), 0);
        err += log.readAllStandardError();
        QCOMPARE(err.count("has not answered for 10 s"), 1);
        QVERIFY2(err.contains("switched on") && err.contains("PC link") && err.contains("cable"),
                 err.data());
        QCOMPARE(err.count("answers again"), 1);
        QVERIFY2(err.indexOf("trying to reopen") < err.indexOf("answers again"), err.data());
        QCOMPARE(readingTexts(log.readAllStandardOutput()).size(), 3);
    }

    // Standard output that goes away or fills up: the files keep every reading shown, and the
    // run says so with a non-zero exit code.
    void closedOrFullStandardOutput() {
        const QString csv = path("piped.csv");
        QVERIFY(!startSim({"--link", "com1"}).isEmpty());
        QProcess log;
        log.setStandardOutputFile(QProcess::nullDevice());
        QProcess head;
        log.setStandardOutputProcess(&head);
        head.start("head", {"-n", "1"});
        log.start(LODRIX_LOG, {"--port", "1", "--csv", csv});
        QVERIFY(head.waitForFinished(20000));
        QVERIFY(log.waitForFinished(20000));
        QCOMPARE(log.exitStatus(), QProcess::NormalExit);  // not killed by SIGPIPE
        QCOMPARE(log.exitCode(), 1);
        const QByteArray err = log.readAllStandardError();
        QVERIFY2(err.contains("standard output: closed by the reader"), err.data());
        const QString shown = QString::fromUtf8(head.readAllStandardOutput()).trimmed();
        const auto m = kStampedLine.match(shown);
        QVERIFY2(m.hasMatch(), qPrintable(shown));
        QVERIFY2(readAll(csv).contains(m.captured(1)), "the reading shown is in the CSV");
        cleanup();

        QVERIFY(!startSim({"--link", "com1"}).isEmpty());
        QProcess full;
        full.setStandardOutputFile("/dev/full");
        full.start(LODRIX_LOG, {"--port", "1", "--count", "3"});
        QVERIFY(full.waitForFinished(20000));
        QCOMPARE(full.exitCode(), 1);
        QVERIFY(full.readAllStandardError().contains("No space left on device"));
    }

    // Two options naming one file, by another spelling or through a link.
    void csvAndJournalNamingOneFileAreRefused() {
        const QString csv = path("one.csv");
        QFile(csv).open(QIODevice::WriteOnly);
        QFile::link(csv, path("link.csv"));
        for (const QString& journal : {path("./one.csv"), path("link.csv")}) {
            const Run r = run(LODRIX_LOG, {"--device", "/dev/null", "--csv", csv, "--journal", journal});
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains("--csv and --journal name the same file"), r.err.constData());
        }
        const Run fresh = run(LODRIX_LOG, {"--device", "/dev/null", "--csv", path("new.csv"),
                                            "--journal", path("sub/../new.csv")});
        QCOMPARE(fresh.exitCode, 2);
        QVERIFY(!QFile::exists(path("new.csv")));
    }

    // A FIFO as CSV or journal is refused at once, not waited on for a reader.
    void fifoOutputsAreRefusedAtOnce() {
        const QString fifo = path("out.fifo");
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        for (const char* option : {"--csv", "--journal"}) {
            QElapsedTimer clock;
            clock.start();
            const Run r = run(LODRIX_LOG, {"--device", "/dev/null", option, fifo}, 10000);
            QCOMPARE(r.exitCode, 3);
            QVERIFY2(r.err.contains("not a regular file"), r.err.constData());
            QVERIFY(clock.elapsed() < 5000);
        }
    }

    void errorsAndExitCodes() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QDir().mkpath(path("config/lodrix/ports"));
        QFile::link("/dev/no-such-adapter", path("config/lodrix/ports/com9"));
        const Run r = run(LODRIX_LOG, args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }

    void probeAndList() {
        const QString longForm = startSim({"--link", "com2"});
        const QString shortForm = startSim({"--short"});
        const QString silent = startSim({"--silent"});
        // Listed first: a simulator ends once its line has been used and closed.
        const Run list = run(LODRIX_LOG, {"--list"});
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains(("  Com2 -> " + longForm + " (").toUtf8()), list.out.data());

        const Run probe =
            run(LODRIX_LOG, {"--probe", longForm, shortForm, silent, "/dev/no-such-meter"});
        QCOMPARE(probe.exitCode, 0);
        QCOMPARE(lines(probe.out),
                 QStringList({longForm + ": answers like a meter (22-byte reply)",
                              shortForm + ": answers like a meter (14-byte reply)",
                              silent + ": no answer",
                              "/dev/no-such-meter: cannot open: no such device"}));
        QCOMPARE(run(LODRIX_LOG, {"--probe", silent, "/dev/no-such-meter"}).exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(LodrixLogEndToEnd)
#include "lodrix_log_e2e_test.moc"
