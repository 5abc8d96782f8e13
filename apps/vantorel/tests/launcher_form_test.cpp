/*
 * Qt Test cases for the launcher window, driven through fake locale, disc root, opener and
 * message-box services that the Launcher helper bundles. They check which button set and captions
 * each locale id gives, the captions for missing strings, the fixed geometry and stacking, and the
 * tab order. They also check what each button opens on a lower-case disc, what follows success or
 * failure, and that the real opener receives a path containing a space as one argument. Controls
 * are found by their object names, so the tests rely on the names TForm1 sets.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "apps/vantorel/t_form1.h"
#include "platform/desktop/fake_disc_root.h"
#include "platform/desktop/fake_shell_opener.h"
#include "platform/desktop/fake_system_locale.h"
#include "platform/desktop/recording_message_box.h"
#include "platform/desktop/system_locale_from_files.h"
#include "platform/desktop/xdg_opener.h"

using vantorel::TForm1;

namespace {

// All nine buttons in creation order, which is the order kEnglishCaptions and kJapaneseCaptions
// follow.
const QStringList kButtons = {"Button1", "Button2", "BtnCatEng", "BtnCatJpn", "Button3",
                              "Button4", "Button5", "Button6",   "BtnCancel"};
// The tab order differs from kButtons only in that BtnCancel comes before Button3.
const QStringList kTabOrder = {"Button1", "Button2", "BtnCatEng", "BtnCatJpn", "BtnCancel",
                               "Button3", "Button4", "Button5",   "Button6"};
// The visible buttons of each set, listed in tab order as visibleButtons returns them.
const QStringList kEnglishSet = {"Button1", "BtnCatEng", "BtnCancel", "Button3", "Button5"};
const QStringList kJapaneseSet = {"Button2", "BtnCatJpn", "BtnCancel", "Button4", "Button6"};

// Captions of kButtons in their order.
const QStringList kEnglishCaptions = {
    "Install Zentara",    "Install Zentara(Jp)",     "PDF Manual",
    "PDF Manual(Jp)",     "Install Acrobat Reader ", "Install Acrobat Reader(JP)",
    "Contents of CD-ROM", "Contents of CD-ROM(Jp)",  "Exit"};
const QStringList kJapaneseCaptions = {
    QStringLiteral("Zentara\uFF72\uFF9D\uFF7D\uFF84\uFF70\uFF99 (Us)"),
    QStringLiteral("Zentara\uFF72\uFF9D\uFF7D\uFF84\uFF70\uFF99"),
    QStringLiteral("PDF\u8AAC\u660E\u66F8(Us)"),
    QStringLiteral("PDF\u8AAC\u660E\u66F8"),
    QStringLiteral("Acrobat Reader\uFF72\uFF9D\uFF7D\uFF84\uFF70\uFF99(Us)"),
    QStringLiteral("Acrobat Reader\uFF72\uFF9D\uFF7D\uFF84\uFF70\uFF99"),
    QStringLiteral("CD-ROM\u306E\u5185\u5BB9(Us)"),
    QStringLiteral("CD-ROM\u306E\u5185\u5BB9"),
    QStringLiteral("\u7D42\u4E86")};

// The disc's files as a lower-case tree, as a disc is often mounted.
const QStringList kLowerCaseDisc = {
    "eng/disk1/setup.exe", "jpn/disk1/setup.exe", "eng/zentara us.pdf", "jpn/zentara.pdf",
    "eng/ar405eng.exe",    "jpn/ar405jpn.exe",    "readmeeng.txt",      "readmejpn.txt"};

// Creates the parent folders first. On a failed open, QVERIFY2 records the failure and returns
// from this helper only, and the caller carries on.
void createFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("x");
}

// A window with its services.
struct Launcher {
    // Members are constructed in declaration order, so the services exist before form takes
    // references to them; this constructor uses fixedLocale.
    explicit Launcher(std::uint32_t lcid, const QString& root = {}, bool opens = true)
        : fixedLocale(lcid),
          disc(root),
          opener(opens),
          form({fixedLocale, disc, opener, messages}) {}
    // Uses the caller's locale, which must outlive the Launcher; fixedLocale keeps its id 0 and
    // goes unused.
    Launcher(const desktop::SystemLocale& locale, const QString& root, bool opens)
        : disc(root), opener(opens), form({locale, disc, opener, messages}) {}

    QPushButton* button(const QString& name) {
        // Searches direct children only, which matches TForm1 parenting every control to itself.
        return form.findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
    }
    // The names of the buttons not hidden, in tab order.
    QStringList visibleButtons() {
        QStringList names;
        for (const QString& name : kTabOrder) {
            // isHidden reflects hide() even before the window is shown, unlike isVisible.
            if (!button(name)->isHidden()) names.append(name);
        }
        return names;
    }

    desktop::FakeSystemLocale fixedLocale{0};
    desktop::FakeDiscRoot disc;
    desktop::FakeShellOpener opener;
    desktop::RecordingMessageBox messages;
    TForm1 form;
};

}  // namespace

class LauncherFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void languageSet_data();
    void languageSet();
    void japaneseUserLocaleOverEnglishSystemLocale();
    void missingStringGivesEmptyCaption();
    void layout();
    void tabOrder_data();
    void tabOrder();
    void actions_data();
    void actions();
    void actionWithoutDiscRootFails();
    void exitEndsTheLauncher();
    void realOpenerGetsThePathAsOneArgument_data();
    void realOpenerGetsThePathAsOneArgument();
};

// Sets the same display name that main sets, before any window is built.
void LauncherFormTest::initTestCase() {
    QApplication::setApplicationDisplayName(QStringLiteral("Zentara Install"));
}

void LauncherFormTest::languageSet_data() {
    QTest::addColumn<uint>("lcid");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("1041 Japanese") << 1041u << kJapaneseSet << kJapaneseCaptions;
    QTest::newRow("1033 English (US)") << 1033u << kEnglishSet << kEnglishCaptions;
    QTest::newRow("2057 English (UK)") << 2057u << kEnglishSet << kEnglishCaptions;
    // 0x10411 is 1041 with another sort order. Because only exactly 1041 counts as Japanese, this
    // row must give the English set.
    QTest::newRow("Japanese, other sort order") << 0x10411u << kEnglishSet << kEnglishCaptions;
    QTest::newRow("Japanese neutral 0x11") << 0x11u << kEnglishSet << kEnglishCaptions;
    QTest::newRow("0") << 0u << kEnglishSet << kEnglishCaptions;
    QTest::newRow("0xFFFFFFFF") << 0xFFFFFFFFu << kEnglishSet << kEnglishCaptions;
}

void LauncherFormTest::languageSet() {
    QFETCH(uint, lcid);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, captions);
    Launcher launcher(lcid);
    launcher.form.show();
    // Hidden buttons are captioned too, so all nine captions are compared, not only the five
    // visible ones.
    QCOMPARE(launcher.visibleButtons(), visible);
    for (qsizetype i = 0; i < kButtons.size(); ++i) {
        QCOMPARE(launcher.button(kButtons[i])->text(), captions[i]);
    }
    QCOMPARE(launcher.form.windowTitle(), QStringLiteral("Zentara Install"));
}

void LauncherFormTest::japaneseUserLocaleOverEnglishSystemLocale() {
    QTemporaryDir dir;
    const QString systemFile = dir.filePath(QStringLiteral("locale"));
    QFile file(systemFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("LANG=en_US.UTF-8\n");
    file.close();
    // The environment says Japanese while the system file says English. The expected English set
    // shows the language comes from the file, not from LANG or LC_ALL.
    qputenv("LANG", "ja_JP.UTF-8");
    qputenv("LC_ALL", "ja_JP.UTF-8");
    const desktop::SystemLocaleFromFiles locale({systemFile});
    Launcher launcher(locale, {}, true);
    // These are unset only after the form is built, because the language is chosen in its
    // constructor.
    qunsetenv("LANG");
    qunsetenv("LC_ALL");
    QCOMPARE(launcher.visibleButtons(), kEnglishSet);
    QCOMPARE(launcher.button(QStringLiteral("BtnCancel"))->text(), QStringLiteral("Exit"));
}

void LauncherFormTest::missingStringGivesEmptyCaption() {
    const vantorel::StringEntry entries[] = {{0, "Install"}, {6, "Manual"}, {109, "X"}};
    const vantorel::StringTable table{entries};
    const desktop::FakeSystemLocale locale(1033);
    const desktop::FakeDiscRoot disc(QString{});
    desktop::FakeShellOpener opener(true);
    desktop::RecordingMessageBox messages;
    TForm1 form({locale, disc, opener, messages, table});
    // Under English the base is 0, so Button1 loads id 0 and BtnCatEng loads id 6, while ids 1, 7,
    // 2, 3, 4, 5 and 9 are missing. Id 109 exists, but Exit asks for id 9, so BtnCancel stays
    // empty.
    const QStringList expected = {"Install", "", "Manual", "", "", "", "", "", ""};
    for (qsizetype i = 0; i < kButtons.size(); ++i) {
        QCOMPARE(form.findChild<QPushButton*>(kButtons[i])->text(), expected[i]);
    }
}

void LauncherFormTest::layout() {
    Launcher launcher(1033);
    TForm1& form = launcher.form;
    QCOMPARE(form.size(), QSize(339, 194));
    QCOMPARE(form.minimumSize(), QSize(339, 194));
    QCOMPARE(form.maximumSize(), QSize(339, 194));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));

    const struct {
        const char* name;
        QRect geometry;
    } controls[] = {
        {"Image1", {152, 0, 185, 153}},    {"Image2", {260, 8, 61, 17}},
        {"Button1", {164, 64, 161, 25}},   {"Button2", {164, 64, 161, 25}},
        {"BtnCatEng", {8, 40, 137, 25}},   {"BtnCatJpn", {8, 40, 137, 25}},
        {"BtnCancel", {260, 164, 75, 25}}, {"Button3", {4, 164, 153, 25}},
        {"Button4", {4, 164, 153, 25}},    {"Button5", {8, 96, 137, 25}},
        {"Button6", {8, 96, 137, 25}},
    };
    for (const auto& control : controls) {
        auto* widget = form.findChild<QWidget*>(QString::fromLatin1(control.name));
        QVERIFY2(widget, control.name);
        QVERIFY2(widget->geometry() == control.geometry, control.name);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QVERIFY2(button->cursor().shape() == Qt::PointingHandCursor, control.name);
            QVERIFY2(!button->isDefault() && !button->autoDefault(), control.name);
        }
    }
    // Picture stretched to its box; logo at its own size, top left.
    auto* image1 = form.findChild<QLabel*>(QStringLiteral("Image1"));
    auto* image2 = form.findChild<QLabel*>(QStringLiteral("Image2"));
    QVERIFY(image1->hasScaledContents());
    // The picture keeps its 198 x 78 pixmap, and the label stretches it to 185 x 153.
    QCOMPARE(image1->pixmap().size(), QSize(198, 78));
    QVERIFY(!image2->hasScaledContents());
    QCOMPARE(image2->pixmap().size(), QSize(54, 12));
    QCOMPARE(image2->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // Stacking: the picture lies under the button over it and under the logo.
    const QObjectList children = form.children();
    // lower() moves Image1 to the front of the children list, which follows the stacking order, so
    // it lies below Button1 and below the later-created Image2.
    QVERIFY(children.indexOf(image1) < children.indexOf(launcher.button("Button1")));
    QVERIFY(children.indexOf(image1) < children.indexOf(image2));
}

void LauncherFormTest::tabOrder_data() {
    QTest::addColumn<uint>("lcid");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("English") << 1033u << kEnglishSet;
    QTest::newRow("Japanese") << 1041u << kJapaneseSet;
}

void LauncherFormTest::tabOrder() {
    QFETCH(uint, lcid);
    QFETCH(QStringList, order);
    Launcher launcher(lcid);
    launcher.form.show();
    QApplication::setActiveWindow(&launcher.form);
    QVERIFY(QTest::qWaitForWindowActive(&launcher.form));
    // Focus starts on the first visible button; one Tab press per button should visit each in
    // order and wrap back to the first.
    launcher.button(order.front())->setFocus(Qt::TabFocusReason);

    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    // With five visible buttons the list holds six names, the last equal to the first.
    QCOMPARE(visited, order + QStringList{order.front()});  // and round again
}

void LauncherFormTest::actions_data() {
    QTest::addColumn<uint>("lcid");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("path");  // under the root of the lower-case disc
    QTest::addColumn<bool>("endsLauncher");
    QTest::addColumn<QString>("failureText");
    QTest::addColumn<bool>("opens");

    const QString fileNotFound = QStringLiteral("File is not found");
    const QString noReader = QStringLiteral("Acrobat Reader is not found");
    const struct {
        uint lcid;
        const char* button;
        const char* path;
        bool endsLauncher;
        QString failureText;
    } rows[] = {
        {1033, "Button1", "eng/disk1/setup.exe", true, fileNotFound},
        {1041, "Button2", "jpn/disk1/setup.exe", true, fileNotFound},
        {1033, "BtnCatEng", "eng/zentara us.pdf", false, noReader},
        {1041, "BtnCatJpn", "jpn/zentara.pdf", false, noReader},
        {1033, "Button3", "eng/ar405eng.exe", false, fileNotFound},
        {1041, "Button4", "jpn/ar405jpn.exe", false, fileNotFound},
        {1033, "Button5", "readmeeng.txt", false, fileNotFound},
        {1041, "Button6", "readmejpn.txt", false, fileNotFound},
    };
    for (const auto& row : rows) {
        for (const bool opens : {true, false}) {
            // Each of the eight buttons gets an opens row and a fails row, 16 rows named like
            // "Button1 opens"; the fake opener's flag decides the result.
            QTest::addRow("%s %s", row.button, opens ? "opens" : "fails")
                << row.lcid << QString::fromLatin1(row.button) << QString::fromLatin1(row.path)
                << row.endsLauncher << row.failureText << opens;
        }
    }
}

void LauncherFormTest::actions() {
    QFETCH(uint, lcid);
    QFETCH(QString, button);
    QFETCH(QString, path);
    QFETCH(bool, endsLauncher);
    QFETCH(QString, failureText);
    QFETCH(bool, opens);

    QTemporaryDir disc;
    // The disc is built in lower case, so each mixed-case action path must be resolved without
    // regard to case.
    for (const QString& file : kLowerCaseDisc) createFile(disc.filePath(file));
    Launcher launcher(lcid, disc.path(), opens);
    QSignalSpy terminate(&launcher.form, &TForm1::terminateRequested);
    launcher.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&launcher.form));

    QTest::mouseClick(launcher.button(button), Qt::LeftButton);
    // The opener is called once with the resolved path, whether it then succeeds or fails.
    QCOMPARE(launcher.opener.opened(), QStringList{disc.filePath(path)});
    if (opens) {
        QVERIFY(launcher.messages.shown().isEmpty());
        QCOMPARE(terminate.size(), endsLauncher ? 1 : 0);
    } else {
        QCOMPARE(launcher.messages.shown(), QStringList{failureText});
        QCOMPARE(terminate.size(), 0);
    }
    // Only when nothing ended the launcher is the button clicked again, showing that the path is
    // formed anew on each click.
    if (terminate.isEmpty()) {
        // The window stays and a second click forms the path again.
        QVERIFY(launcher.form.isVisible());
        QTest::mouseClick(launcher.button(button), Qt::LeftButton);
        QCOMPARE(launcher.opener.opened().size(), 2);
        QCOMPARE(launcher.opener.opened().back(), disc.filePath(path));
    }
}

void LauncherFormTest::actionWithoutDiscRootFails() {
    Launcher launcher(1033, QString{}, true);
    QSignalSpy terminate(&launcher.form, &TForm1::terminateRequested);
    // click() works on a window that is not shown. The empty root makes pathOn return an empty
    // path, so the opener is never called.
    launcher.button(QStringLiteral("Button1"))->click();  // the window is not shown
    QVERIFY(launcher.opener.opened().isEmpty());
    QCOMPARE(launcher.messages.shown(), QStringList{QStringLiteral("File is not found")});
    QCOMPARE(terminate.size(), 0);
}

void LauncherFormTest::exitEndsTheLauncher() {
    for (const uint lcid : {1033u, 1041u}) {
        // "/" is a non-empty root. In either language, Exit must not touch the opener or the
        // message box.
        Launcher launcher(lcid, QStringLiteral("/"), true);
        QSignalSpy terminate(&launcher.form, &TForm1::terminateRequested);
        launcher.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&launcher.form));
        QTest::mouseClick(launcher.button(QStringLiteral("BtnCancel")), Qt::LeftButton);
        QVERIFY2(terminate.size() == 1, qPrintable(QString::number(lcid)));
        QVERIFY2(launcher.opener.opened().isEmpty(), qPrintable(QString::number(lcid)));
        QVERIFY2(launcher.messages.shown().isEmpty(), qPrintable(QString::number(lcid)));
    }
}

void LauncherFormTest::realOpenerGetsThePathAsOneArgument_data() {
    QTest::addColumn<bool>("pdfPresent");
    QTest::newRow("manual present") << true;
    QTest::newRow("manual missing") << false;
}

void LauncherFormTest::realOpenerGetsThePathAsOneArgument() {
    QFETCH(bool, pdfPresent);
    QTemporaryDir work;
    const QString disc = work.filePath(QStringLiteral("disc"));
    const QString pdf = disc + QStringLiteral("/Eng/Zentara Us.pdf");
    createFile(disc + QStringLiteral("/ReadmeEng.txt"));
    if (pdfPresent) createFile(pdf);

    // A fake opener first on PATH that writes its argument count and arguments a line each.
    const QString bin = work.filePath(QStringLiteral("bin"));
    const QString record = work.filePath(QStringLiteral("args.txt"));
    // createFile makes the bin folder and the file, which is then truncated and given the script.
    createFile(bin + QStringLiteral("/xdg-open"));
    QFile script(bin + QStringLiteral("/xdg-open"));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script writes $# and then each argument on its own line into the record file, replacing
    // it on each run.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    // Puts the fake xdg-open ahead of any other on PATH for the click; PATH is restored right
    // after it.
    qputenv("PATH", bin.toUtf8() + ':' + savedPath);

    const desktop::FakeSystemLocale locale(1033);
    const desktop::FakeDiscRoot root(disc);
    desktop::XdgOpener opener;
    desktop::RecordingMessageBox messages;
    TForm1 form({locale, root, opener, messages});
    QSignalSpy terminate(&form, &TForm1::terminateRequested);
    form.findChild<QPushButton*>(QStringLiteral("BtnCatEng"))->click();
    qputenv("PATH", savedPath);

    QFile recorded(record);
    if (pdfPresent) {
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // The expected leading "1" shows that the path, space included, reached the opener as a
        // single argument, and that the record exists as soon as click returns.
        QCOMPARE(QString::fromUtf8(recorded.readAll()), QStringLiteral("1\n") + pdf + u'\n');
        QVERIFY(messages.shown().isEmpty());
    } else {
        // A missing manual must fail before any process runs, and the PDF entry's failure text is
        // shown.
        QVERIFY2(!recorded.exists(), "the opener must not run for a missing file");
        QCOMPARE(messages.shown(), QStringList{QStringLiteral("Acrobat Reader is not found")});
    }
    // The manual action is StayOpen, so neither outcome ends the launcher.
    QCOMPARE(terminate.size(), 0);
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot in order.
QTEST_MAIN(LauncherFormTest)
#include "launcher_form_test.moc"
