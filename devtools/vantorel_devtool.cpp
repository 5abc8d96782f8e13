// vantorel-devtool: developer utility, not installed.
//   vantorel-devtool icon <size> <file.png>        render the program icon (16 or 32)
//   vantorel-devtool screenshot <lcid> <file.png>  show the window as on a system with
//                                                  that locale identifier and save it
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "apps/vantorel/launcher_pictures.h"
#include "apps/vantorel/t_form1.h"
#include "platform/desktop/fake_disc_root.h"
#include "platform/desktop/fake_shell_opener.h"
#include "platform/desktop/fake_system_locale.h"
#include "platform/desktop/recording_message_box.h"

namespace {

constexpr std::chrono::milliseconds kSettleTime{700};

int usage() {
    std::fputs(
        "usage: vantorel-devtool icon <16|32> <file.png>\n"
        "       vantorel-devtool screenshot <lcid> <file.png>\n",
        stderr);
    return 2;
}

int writeIcon(const QString& sizeText, const QString& file) {
    const int size = sizeText.toInt();
    if (size != 16 && size != 32) return usage();
    return vantorel::iconImage(size).save(file, "PNG") ? 0 : 1;
}

int screenshot(const QString& lcidText, const QString& file) {
    bool ok = false;
    const std::uint32_t lcid = lcidText.toUInt(&ok, 0);
    if (!ok) return usage();
    const desktop::FakeSystemLocale locale(lcid);
    const desktop::FakeDiscRoot disc(QString{});
    desktop::FakeShellOpener opener(false);
    desktop::RecordingMessageBox messages;
    vantorel::TForm1 form({locale, disc, opener, messages});
    form.show();
    int result = 1;
    // Read the pixels back from the display server once the window has been drawn.
    QTimer::singleShot(kSettleTime, &form, [&] {
        QPixmap shot;
        if (QScreen* screen = form.screen()) shot = screen->grabWindow(form.winId());
        if (shot.isNull()) shot = form.grab();
        result = shot.save(file, "PNG") ? 0 : 1;
        QCoreApplication::quit();
    });
    QApplication::exec();
    return result;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Zentara Install"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 4) return usage();
    if (args[1] == u"icon") return writeIcon(args[2], args[3]);
    if (args[1] == u"screenshot") return screenshot(args[2], args[3]);
    return usage();
}
