// lodrix-log end to end: the real program against meter-sim on pseudo-terminals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "tests/support/event_wait.h"
#include "tests/support/qt_print.h"

namespace {

using namespace std::chrono_literals;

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

// One home for the whole suite, as the program's environment: the decoder registered there
// once, and the links of the simulators.
class LodrixLogEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_home = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_home->isValid());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            s_saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                           ? std::optional(qgetenv(name))
                                           : std::nullopt);
        }
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        const Run reg = run(COMPONENT_REGISTER, {TERVIN2_LIBRARY});
        ASSERT_EQ(reg.exitCode, 0) << reg.err.constData();
    }
    static void TearDownTestSuite() {
        for (const auto& [name, value] : s_saved) {
            if (value) {
                qputenv(name, *value);
            } else {
                qunsetenv(name);
            }
        }
        s_saved.clear();
        s_home.reset();
    }
    void TearDown() override { cleanup(); }

    static QString path(const QString& name) { return s_home->filePath(name); }

    void cleanup() {
        for (auto& sim : m_sims) {
            sim->terminate();
            if (!sim->waitForFinished(5000)) sim->kill();
        }
        m_sims.clear();
    }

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

    std::vector<std::unique_ptr<QProcess>> m_sims;

    static std::unique_ptr<QTemporaryDir> s_home;
    static std::vector<std::pair<const char*, std::optional<QByteArray>>> s_saved;
};

std::unique_ptr<QTemporaryDir> LodrixLogEndToEnd::s_home;
std::vector<std::pair<const char*, std::optional<QByteArray>>> LodrixLogEndToEnd::s_saved;

// Readings on standard output and in the CSV file, appended over two runs; the journal
// replayed offline gives the same lines, also with stray bytes and cut replies on the line.
TEST_F(LodrixLogEndToEnd, ReadingsCsvAndJournalReplay) {
    const QString csv = path("run.csv");
    const QString journal = path("run.journal");
    QStringList shown;
    const QStringList sims[] = {
        {"--link", "com1"},
        {"--link", "com1", "--noise", "0.3", "--truncate", "0.15", "--seed", "7"}};
    for (const QStringList& simArgs : sims) {
        const bool clean = &simArgs == &sims[0];
        ASSERT_FALSE(startSim(simArgs).isEmpty());
        const Run r =
            run(LODRIX_LOG, {"--port", "1", "--count", "8", "--csv", csv, "--journal", journal});
        ASSERT_EQ(r.exitCode, 0);
        ASSERT_TRUE(r.err.contains("readings:          8\n")) << r.err.constData();
        QDateTime previous;
        const QStringList out = lines(r.out);
        ASSERT_EQ(out.size(), 8);
        for (const QString& line : out) {
            const auto m = kStampedLine.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            const QDateTime at = QDateTime::fromString(m.captured(1), Qt::ISODateWithMs);
            ASSERT_TRUE(at.isValid() && (!previous.isValid() || at > previous))
                << line.toStdString();
            previous = at;
            if (clean) {
                ASSERT_TRUE(kReading.match(m.captured(3)).hasMatch()) << line.toStdString();
                ASSERT_TRUE(kPersonText.match(m.captured(2)).hasMatch()) << line.toStdString();
            }
            shown << m.captured(3) + m.captured(4);
        }
        cleanup();
    }

    const QStringList rows = readAll(csv).split('\n');
    ASSERT_EQ(rows.size(), 1 + 16 + 1);  // header, rows, nothing after the last line end
    ASSERT_EQ(
        rows.front(),
        QStringLiteral("timestamp,elapsed_s,label,quantity,coupling,value,unit,overload,line"));
    // timestamp, seconds, label, quantity, coupling, value, unit, overload, line
    const QRegularExpression row(
        "^[^,]+,\\d+\\.\\d{3},([^,\"]*|\"[^\"]*\"),([a-z ]*),(DC|AC|AC\\+DC)?,"
        "(-?\\d+(\\.\\d+)?(e[+-]\\d+)?)?,([^,]*),([01]),(?:\"(.*)\"|([^,\"]*))$");
    for (int i = 1; i <= 16; ++i) {
        const auto m = row.match(rows[i]);
        ASSERT_TRUE(m.hasMatch()) << rows[i].toStdString();
        ASSERT_EQ(m.captured(9) + m.captured(10), shown[i - 1]);
        if (i <= 8) {
            // A clean run starts at DC voltage: a value in volts, not over range.
            ASSERT_FALSE(m.captured(4).isEmpty()) << rows[i].toStdString();
            ASSERT_EQ(m.captured(7), QStringLiteral("V"));
            ASSERT_EQ(m.captured(8), QStringLiteral("0"));
        }
    }

    const Run replay = run(TERVIN_DECODE, {"--journal", journal});
    ASSERT_EQ(replay.exitCode, 0);
    ASSERT_EQ(lines(replay.out), shown);
    // The faults did reach the journal: bytes thrown away before a request.
    ASSERT_TRUE(readAll(journal).contains("\ndiscarded "));
}

// The simulator hangs up; a new one comes up on the same link: logging goes on after a noted
// gap.
TEST_F(LodrixLogEndToEnd, HangUpThenNewSimulator) {
    ASSERT_FALSE(startSim({"--link", "com1", "--hangup-after", "3"}).isEmpty());
    QProcess log;
    log.start(LODRIX_LOG, {"--port", "1", "--count", "6"});
    ASSERT_TRUE(log.waitForStarted(5000));
    ASSERT_TRUE(lastSim()->waitForFinished(30000));
    support::spin(2500ms);  // at least one reopen attempt finds no link
    ASSERT_FALSE(startSim({"--link", "com1"}).isEmpty());
    ASSERT_TRUE(log.waitForFinished(30000));
    ASSERT_EQ(log.exitCode(), 0);
    const QByteArray out = log.readAllStandardOutput();
    const QByteArray err = log.readAllStandardError();
    ASSERT_EQ(readingTexts(out).size(), 6);
    ASSERT_EQ(err.count("trying to reopen it every 2 s"), 1);
    ASSERT_TRUE(QRegularExpression(R"(\n# \S+ link lost\n)").match(out).hasMatch()) << out.data();
    ASSERT_TRUE(
        QRegularExpression(R"(\n# \S+ link back on /dev/pts/\d+ after a gap of \d+\.\d{3} s)")
            .match(out)
            .hasMatch())
        << out.data();
    ASSERT_TRUE(err.contains("link losses:       1\n")) << err.data();
}

TEST_F(LodrixLogEndToEnd, SignalEndsCleanly) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber == SIGINT ? "SIGINT" : "SIGTERM");
        const QString device = startSim({});
        ASSERT_FALSE(device.isEmpty());
        const QString csv = path(QStringLiteral("signal%1.csv").arg(signalNumber));
        QProcess log;
        log.start(LODRIX_LOG, {"--device", device, "--csv", csv});
        QByteArray out;
        ASSERT_TRUE(waitForReadings(log, out, 3));
        ::kill(static_cast<pid_t>(log.processId()), signalNumber);
        ASSERT_TRUE(log.waitForFinished(5000));
        ASSERT_EQ(log.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(log.exitCode(), 0);
        out += log.readAllStandardOutput();
        const QByteArray err = log.readAllStandardError();
        const int readings = readingTexts(out).size();
        ASSERT_TRUE(err.contains(QByteArray("readings:          ") + QByteArray::number(readings)))
            << err.data();
        ASSERT_EQ(readAll(csv).count('\n'), 1 + readings);
        cleanup();
    }
}

// kill -9 in the middle of a run: the CSV holds only whole rows, and the next run appends.
TEST_F(LodrixLogEndToEnd, KillNineLeavesWholeRows) {
    const QString csv = path("killed.csv");
    for (int round = 0; round < 2; ++round) {
        const QString device = startSim({});
        ASSERT_FALSE(device.isEmpty());
        QProcess log;
        log.start(LODRIX_LOG, {"--device", device, "--csv", csv, "--quiet", "--duration", "1.3"});
        ASSERT_TRUE(log.waitForStarted(5000));
        support::spin(std::chrono::milliseconds(700 + 150 * round));
        ::kill(static_cast<pid_t>(log.processId()), SIGKILL);
        ASSERT_TRUE(log.waitForFinished(5000));
        cleanup();
    }
    const QString text = readAll(csv);
    ASSERT_TRUE(text.endsWith('\n'));
    const QStringList rows = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(rows.size() > 2);
    ASSERT_EQ(rows.count(QStringLiteral(
                  "timestamp,elapsed_s,label,quantity,coupling,value,unit,overload,line")),
              1);
    // Nine fields, the line quoted with its own comma.
    for (const QString& row : rows.mid(1)) ASSERT_TRUE(row.count(',') == 9) << row.toStdString();
}

// A CSV file from elsewhere (another program, the older columns) is not appended to.
TEST_F(LodrixLogEndToEnd, CsvWithAnotherHeaderIsLeftAlone) {
    const QString csv = path("old.csv");
    const QByteArray before = "timestamp,elapsed_s,label,value,line\nT,0.1,DCV,1,x\n";
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();
    const Run r = run(LODRIX_LOG, {"--device", "/dev/null", "--csv", csv});
    ASSERT_EQ(r.exitCode, 3);
    ASSERT_TRUE(r.err.contains(csv.toUtf8() + ": its first line is not")) << r.err.constData();
    ASSERT_EQ(readAll(csv).toUtf8(), before);
}

// A journal is appended to only when it starts as one: a CSV file or notes given as --journal
// are refused with exit code 3 and left as they were.
TEST_F(LodrixLogEndToEnd, JournalOntoAnotherFileIsRefused) {
    const QByteArray csvText =
        "timestamp,elapsed_s,label,quantity,coupling,value,unit,overload,line\n"
        "T,0.1,DCV,voltage,DC,1,V,0,x\n";
    for (const QByteArray& before : {csvText, QByteArray("my notes\n")}) {
        const QString file = path("not-a-journal.txt");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(before);
        out.close();
        const Run r = run(LODRIX_LOG, {"--device", "/dev/null", "--journal", file});
        ASSERT_EQ(r.exitCode, 3) << r.err.constData();
        ASSERT_TRUE(r.err.contains("cannot write the journal " + file.toUtf8() +
                                   ": its first line is not \"# link journal"))
            << r.err.constData();
        ASSERT_EQ(readAll(file).toUtf8(), before);
    }
}

// A link that another user planted in a folder everyone writes to (such as /tmp) is not
// followed, for the CSV file and the journal alike.
TEST_F(LodrixLogEndToEnd, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    const QString shared = path("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(shared.toLocal8Bit().constData(), 01777), 0);
    const QString theirs = path("theirs.txt");
    QFile out(theirs);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("someone else's\n");
    out.close();
    for (const char* option : {"--csv", "--journal"}) {
        const QString link = shared + "/planted" + QString(option).mid(2);
        ASSERT_TRUE(QFile::link(theirs, link));
        ASSERT_EQ(::lchown(link.toLocal8Bit().constData(), 65534, static_cast<gid_t>(-1)), 0);
        const Run r = run(LODRIX_LOG, {"--device", "/dev/null", option, link});
        ASSERT_EQ(r.exitCode, 3) << r.err.constData();
        ASSERT_TRUE(r.err.contains(link.toUtf8() + ": not followed")) << r.err.constData();
        ASSERT_TRUE(r.err.contains("belongs to another user")) << r.err.constData();
    }
    ASSERT_EQ(readAll(theirs), "someone else's\n");
}

// A run that ends as asked but got not a single reading says so and ends with exit code 6.
TEST_F(LodrixLogEndToEnd, RunWithoutAReadingEndsWithItsOwnExitCode) {
    const QString silent = startSim({"--silent"});
    const Run r = run(LODRIX_LOG, {"--device", silent, "--duration", "1.5"});
    ASSERT_EQ(r.exitCode, 6) << r.err.constData();
    ASSERT_TRUE(r.err.contains("lodrix-log: no reading came in this run\n")) << r.err.constData();
    ASSERT_TRUE(r.out.isEmpty()) << r.out.constData();
}

// A meter that stops answering is reported once on standard error. Then its line goes away and
// comes back with a meter that answers: the return is reported too, once, after the link came
// back.
TEST_F(LodrixLogEndToEnd, SilentMeterIsReportedAndItsReturnAfterAReconnect) {
    ASSERT_FALSE(startSim({"--link", "com1", "--silent"}).isEmpty());
    QProcess log;
    log.start(LODRIX_LOG, {"--port", "1", "--count", "3"});
    ASSERT_TRUE(log.waitForStarted(5000));
    QByteArray err;
    QDeadlineTimer deadline(20000);
    while (!err.contains("has not answered") && !deadline.hasExpired()) {
        log.waitForReadyRead(100);
        err += log.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("has not answered for 10 s")) << err.data();
    cleanup();  // the silent meter's line goes away
    support::spin(500ms);
    ASSERT_FALSE(startSim({"--link", "com1"}).isEmpty());
    ASSERT_TRUE(log.waitForFinished(30000));
    ASSERT_EQ(log.exitCode(), 0);
    err += log.readAllStandardError();
    ASSERT_EQ(err.count("has not answered for 10 s"), 1);
    ASSERT_TRUE(err.contains("switched on") && err.contains("PC link") && err.contains("cable"))
        << err.data();
    ASSERT_EQ(err.count("answers again"), 1);
    ASSERT_TRUE(err.indexOf("trying to reopen") < err.indexOf("answers again")) << err.data();
    ASSERT_EQ(readingTexts(log.readAllStandardOutput()).size(), 3);
}

// Standard output that goes away or fills up: the files keep every reading shown, and the run
// says so with a non-zero exit code.
TEST_F(LodrixLogEndToEnd, ClosedOrFullStandardOutput) {
    const QString csv = path("piped.csv");
    ASSERT_FALSE(startSim({"--link", "com1"}).isEmpty());
    QProcess log;
    log.setStandardOutputFile(QProcess::nullDevice());
    QProcess head;
    log.setStandardOutputProcess(&head);
    head.start("head", {"-n", "1"});
    log.start(LODRIX_LOG, {"--port", "1", "--csv", csv});
    ASSERT_TRUE(head.waitForFinished(20000));
    ASSERT_TRUE(log.waitForFinished(20000));
    ASSERT_EQ(log.exitStatus(), QProcess::NormalExit);  // not killed by SIGPIPE
    ASSERT_EQ(log.exitCode(), 1);
    const QByteArray err = log.readAllStandardError();
    ASSERT_TRUE(err.contains("standard output: closed by the reader")) << err.data();
    const QString shown = QString::fromUtf8(head.readAllStandardOutput()).trimmed();
    const auto m = kStampedLine.match(shown);
    ASSERT_TRUE(m.hasMatch()) << shown.toStdString();
    ASSERT_TRUE(readAll(csv).contains(m.captured(1))) << "the reading shown is in the CSV";
    cleanup();

    ASSERT_FALSE(startSim({"--link", "com1"}).isEmpty());
    QProcess full;
    full.setStandardOutputFile("/dev/full");
    full.start(LODRIX_LOG, {"--port", "1", "--count", "3"});
    ASSERT_TRUE(full.waitForFinished(20000));
    ASSERT_EQ(full.exitCode(), 1);
    ASSERT_TRUE(full.readAllStandardError().contains("No space left on device"));
}

// Two options naming one file, by another spelling or through a link.
TEST_F(LodrixLogEndToEnd, CsvAndJournalNamingOneFileAreRefused) {
    const QString csv = path("one.csv");
    QFile(csv).open(QIODevice::WriteOnly);
    QFile::link(csv, path("link.csv"));
    for (const QString& journal : {path("./one.csv"), path("link.csv")}) {
        const Run r =
            run(LODRIX_LOG, {"--device", "/dev/null", "--csv", csv, "--journal", journal});
        ASSERT_EQ(r.exitCode, 2);
        ASSERT_TRUE(r.err.contains("--csv and --journal name the same file")) << r.err.constData();
    }
    const Run fresh = run(LODRIX_LOG, {"--device", "/dev/null", "--csv", path("new.csv"),
                                       "--journal", path("sub/../new.csv")});
    ASSERT_EQ(fresh.exitCode, 2);
    ASSERT_FALSE(QFile::exists(path("new.csv")));
}

// A FIFO as CSV or journal is refused at once, not waited on for a reader.
TEST_F(LodrixLogEndToEnd, FifoOutputsAreRefusedAtOnce) {
    const QString fifo = path("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (const char* option : {"--csv", "--journal"}) {
        QElapsedTimer clock;
        clock.start();
        const Run r = run(LODRIX_LOG, {"--device", "/dev/null", option, fifo}, 10000);
        ASSERT_EQ(r.exitCode, 3);
        ASSERT_TRUE(r.err.contains("not a regular file")) << r.err.constData();
        ASSERT_TRUE(clock.elapsed() < 5000);
    }
}

TEST_F(LodrixLogEndToEnd, ErrorsAndExitCodes) {
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        QString message;
    } const cases[] = {
        {"unknown option", {"--bogus"}, 2, "unknown option --bogus"},
        {"bad count", {"--count", "-3"}, 2, "--count: \"-3\" is not a whole number above 0"},
        {"unwritable CSV",
         {"--device", "/dev/null", "--csv", "/nonexistent-dir/x.csv"},
         3,
         "cannot use the CSV file /nonexistent-dir/x.csv: No such file or directory"},
        {"missing device",
         {"--device", "/dev/no-such-meter"},
         4,
         "/dev/no-such-meter: no such device"},
        {"port link to a missing device",
         {"--port", "9"},
         4,
         "Com9 (/dev/no-such-adapter): no such device"},
        {"not a serial device", {"--device", "/dev/null"}, 4, "/dev/null: the port cannot be used"},
        {"unknown decoder", {"--decoder", "Nope.Class"}, 5, "decoder Nope.Class:"},
    };
    QDir().mkpath(path("config/lodrix/ports"));
    QFile::link("/dev/no-such-adapter", path("config/lodrix/ports/com9"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run r = run(LODRIX_LOG, c.args);
        ASSERT_EQ(r.exitCode, c.exitCode);
        ASSERT_TRUE(r.err.contains(c.message.toUtf8())) << r.err.constData();
        ASSERT_TRUE(r.out.isEmpty());
    }
}

TEST_F(LodrixLogEndToEnd, ProbeAndList) {
    const QString longForm = startSim({"--link", "com2"});
    const QString shortForm = startSim({"--short"});
    const QString silent = startSim({"--silent"});
    // Listed first: a simulator ends once its line has been used and closed.
    const Run list = run(LODRIX_LOG, {"--list"});
    ASSERT_EQ(list.exitCode, 0);
    ASSERT_TRUE(list.out.contains(("  Com2 -> " + longForm + " (").toUtf8())) << list.out.data();

    const Run probe =
        run(LODRIX_LOG, {"--probe", longForm, shortForm, silent, "/dev/no-such-meter"});
    ASSERT_EQ(probe.exitCode, 0);
    ASSERT_EQ(lines(probe.out), QStringList({longForm + ": answers like a meter (22-byte reply)",
                                             shortForm + ": answers like a meter (14-byte reply)",
                                             silent + ": no answer",
                                             "/dev/no-such-meter: cannot open: no such device"}));
    ASSERT_EQ(run(LODRIX_LOG, {"--probe", silent, "/dev/no-such-meter"}).exitCode, 1);
}

// --probe takes ports as --port does, and with none asks the ComN links as well as the devices
// the system lists.
TEST_F(LodrixLogEndToEnd, ProbeTakesPortsAndTheComLinks) {
    const QString named = startSim({"--link", "com3"});
    const QString numbered = startSim({"--link", "com4", "--short"});
    const Run byName = run(LODRIX_LOG, {"--probe", "com3"});
    ASSERT_EQ(byName.exitCode, 0) << byName.err.constData();
    ASSERT_EQ(lines(byName.out),
              QStringList({"Com3 -> " + named + ": answers like a meter (22-byte reply)"}));
    const Run byNumber = run(LODRIX_LOG, {"--probe", "4"});
    ASSERT_EQ(byNumber.exitCode, 0) << byNumber.err.constData();
    ASSERT_EQ(lines(byNumber.out),
              QStringList({"Com4 -> " + numbered + ": answers like a meter (14-byte reply)"}));

    const QString linked = startSim({"--link", "com5"});
    const Run bare = run(LODRIX_LOG, {"--probe"});
    ASSERT_EQ(bare.exitCode, 0) << bare.out.constData() << bare.err.constData();
    ASSERT_TRUE(lines(bare.out).contains("Com5 -> " + linked +
                                         ": answers like a meter (22-byte reply)"))
        << bare.out.constData();
}

}  // namespace
