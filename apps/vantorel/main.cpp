// Vantorel: the disc launcher.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "apps/cli/cli_style.h"
#include "apps/vantorel/launcher_pictures.h"
#include "apps/vantorel/t_form1.h"
#include "platform/desktop/mount_disc_root.h"
#include "platform/desktop/qt_message_box.h"
#include "platform/desktop/system_locale_from_files.h"
#include "platform/desktop/xdg_opener.h"

int main(int argc, char* argv[]) {
    // Answered before any window or display is needed; no options start the launcher as ever.
    CLI::App options("Vantorel: the product disc's launcher (\"Zentara Install\"). Its buttons "
                     "install the link software or Acrobat Reader, open the manual or the "
                     "disc's readme; Japanese buttons when the system's default locale is "
                     "Japanese.",
                     "vantorel");
    options.footer("Exit codes: 0 the launcher was closed (or --help, --version), 2 bad command "
                   "line.");
    // A code is returned when the program must end before the GUI starts, as the footer lists: 0
    // after --help or --version, and 2 for a bad command line. No options falls through to the
    // launcher.
    if (const auto code = cli::parseCommandLine(options, argc, argv)) return *code;

    QApplication application(argc, argv);
    try {
        QApplication::setApplicationName(QStringLiteral("vantorel"));
        QApplication::setApplicationDisplayName(QStringLiteral("Zentara Install"));
        QGuiApplication::setDesktopFileName(QStringLiteral("vantorel"));
        QApplication::setWindowIcon(vantorel::programIcon());

        // The services are declared before the form, so they are destroyed after it; the form
        // keeps references to them.
        const desktop::SystemLocaleFromFiles locale;
        const desktop::MountDiscRoot disc;
        desktop::XdgOpener opener;
        desktop::QtMessageBox messages;
        vantorel::TForm1 form({locale, disc, opener, messages});
        // Exit, or a setup program that started, ends the event loop through this connection.
        QObject::connect(&form, &vantorel::TForm1::terminateRequested, &application,
                         &QCoreApplication::quit);
        form.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(),
                              QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(),
                              QStringLiteral("Unexpected error"));
    }
    // The exec result is not used, and any error caught above has already been shown in a message
    // box, so every path that reaches here exits with 0.
    return 0;  // whatever happened
}
