// Lodrix Studio under a Japanese user locale (LANG=ja_JP.UTF-8 from CTest, as a desktop session
// sets it): the locale the program reads at start selects the Japanese interface.
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "apps/studio/message_bar.h"
#include "apps/studio/studio_translation.h"
#include "apps/studio/studio_window.h"
#include "apps/wording/messages.h"
#include "capture/component_decoder_factory.h"
#include "platform/component/component_loader.h"

class StudioLocale : public QObject {
    Q_OBJECT

private slots:
    void japaneseLocaleGivesTheJapaneseInterface() {
        QCOMPARE(QLocale::system().language(), QLocale::Japanese);
        QVERIFY(studio::installTranslation(*qApp, QLocale::system()));
        QTemporaryDir home;
        QSettings settings(home.path() + "/studio.ini", QSettings::IniFormat);
        component::ComponentLoader loader;
        capture::ComponentDecoderFactory decoders(loader);
        studio::StudioWindow window(decoders, settings);
        QCOMPARE(window.findChild<QAction*>("actionStart")->text(), QString("開始"));
        QCOMPARE(window.findChild<QAction*>("actionRecord")->text(), QString("記録…"));
        QVERIFY(window.findChild<QLabel*>("stateStatus")->text() == QString("停止中"));

        // Failures and probe results come in Japanese too, and a device given by its path gets
        // no advice about port numbers.
        window.setConnection(capture::Connection{"/dev/no-such-meter", 1, "Tervin2.BmClass2"});
        window.start();
        QCOMPARE(window.findChild<studio::MessageBar*>("problemBar")->text(),
                 QString("/dev/no-such-meter: デバイスがありません"));
        capture::ProbeResult silent;
        silent.device = "/dev/ttyUSB0";
        QCOMPARE(wording::probeResult(silent), QString("/dev/ttyUSB0: 応答なし"));

        // Qt's own texts, in its dialogs and buttons, are Japanese as well.
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("キャンセル"));
    }
};

QTEST_MAIN(StudioLocale)
#include "studio_locale_test.moc"
