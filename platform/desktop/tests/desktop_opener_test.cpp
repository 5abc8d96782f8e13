#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/desktop/xdg_opener.h"

using desktop::XdgOpener;
using namespace std::chrono_literals;

namespace {

// A short bound keeps the "still running" case quick.
constexpr std::chrono::milliseconds kTestBound{300};

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

class DesktopOpenerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void opensThroughTheOpenerOnPath_data();
    void opensThroughTheOpenerOnPath();
    void failsWithoutAnOpenerOnPath();
    void ignoresEmptyAndRelativePathEntries();

private:
    // Puts a fake xdg-open first on PATH: it records one argument a line, then runs `tail`.
    void installFakeOpener(const QByteArray& tail);
    QStringList recordedArguments() const;

    QTemporaryDir m_dir;
    QString m_record;
};

void DesktopOpenerTest::init() {
    QVERIFY(m_dir.isValid());
    m_record = m_dir.filePath(QStringLiteral("args.txt"));
    QFile::remove(m_record);
}

void DesktopOpenerTest::installFakeOpener(const QByteArray& tail) {
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString script = bin + QStringLiteral("/xdg-open");
    QFile::remove(script);
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + m_record.toUtf8() + "'\n" +
                          tail + "\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.toUtf8() + ":/usr/bin:/bin");
}

QStringList DesktopOpenerTest::recordedArguments() const {
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

void DesktopOpenerTest::opensThroughTheOpenerOnPath_data() {
    QTest::addColumn<QString>("fileName");  // empty: the file does not exist
    QTest::addColumn<QByteArray>("openerTail");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("openerRuns");

    QTest::newRow("exit 0") << "Zentara Us.pdf" << QByteArray("exit 0") << true << true;
    QTest::newRow("still running after the bound")
        << "ReadmeEng.txt" << QByteArray("sleep 1") << true << true;
    QTest::newRow("exit 3: no handler") << "Zentara.pdf" << QByteArray("exit 3") << false << true;
    QTest::newRow("exit 4: action failed") << "a.txt" << QByteArray("exit 4") << false << true;
    QTest::newRow("killed by a signal") << "b.txt" << QByteArray("kill -9 $$") << false << true;
    QTest::newRow("missing file") << "" << QByteArray("exit 0") << false << false;
    QTest::newRow("odd name: quotes, semicolon, dollar")
        << "it's; $(rm -rf x) \"q\".txt" << QByteArray("exit 0") << true << true;
}

void DesktopOpenerTest::opensThroughTheOpenerOnPath() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, openerTail);
    QFETCH(bool, expected);
    QFETCH(bool, openerRuns);

    installFakeOpener(openerTail);
    const QString path = fileName.isEmpty() ? m_dir.filePath(QStringLiteral("Missing.pdf"))
                                            : m_dir.filePath(fileName);
    if (!fileName.isEmpty()) writeFile(path, "content");

    XdgOpener opener(kTestBound);
    QCOMPARE(opener.open(path), expected);
    if (openerRuns) {
        QCOMPARE(recordedArguments(), (QStringList{QStringLiteral("1"), path}));
    } else {
        QVERIFY2(!QFile::exists(m_record), "the opener must not run for a missing file");
    }
}

void DesktopOpenerTest::failsWithoutAnOpenerOnPath() {
    const QString emptyBin = m_dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(emptyBin);
    qputenv("PATH", emptyBin.toUtf8());
    const QString path = m_dir.filePath(QStringLiteral("present.txt"));
    writeFile(path, "content");
    QVERIFY(!XdgOpener(kTestBound).open(path));
}

// An "xdg-open" in the current directory and in a folder below it, as a disc could bring
// one: PATH entries "", "." and "rel" must never lead to it.
void DesktopOpenerTest::ignoresEmptyAndRelativePathEntries() {
    const QString marker = m_dir.filePath(QStringLiteral("planted-opener-ran"));
    for (const QString& folder : {m_dir.path(), m_dir.filePath(QStringLiteral("rel"))}) {
        QDir().mkpath(folder);
        const QString planted = folder + QStringLiteral("/xdg-open");
        writeFile(planted, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
        QFile::setPermissions(planted, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString path = m_dir.filePath(QStringLiteral("present.txt"));
    writeFile(path, "content");
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));

    qputenv("PATH", "::.:rel");
    const bool openedWithRelativeOnly = XdgOpener(kTestBound).open(path);

    installFakeOpener("exit 0");
    const QByteArray bin = m_dir.filePath(QStringLiteral("bin")).toUtf8();
    qputenv("PATH", "::.:rel:" + bin + ":/usr/bin:/bin");
    const bool openedWithAbsoluteToo = XdgOpener(kTestBound).open(path);
    QDir::setCurrent(saved);

    QVERIFY(!openedWithRelativeOnly);
    QVERIFY(openedWithAbsoluteToo);
    QCOMPARE(recordedArguments(), (QStringList{QStringLiteral("1"), path}));
    QVERIFY2(!QFile::exists(marker), "an opener from a relative PATH entry ran");
}

QTEST_GUILESS_MAIN(DesktopOpenerTest)
#include "desktop_opener_test.moc"
