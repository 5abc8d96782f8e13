/*
 * Maps each launcher button to a fixed disc path, to what follows a successful open and to the
 * text shown on failure, and opens that path through a ShellOpener. The table is indexed by the
 * ActionButton value, so its entries must stay in the enum's order. pathOn resolves the path under
 * the current disc root on every call, and openOn fails without calling the opener when no path
 * results.
 */
#include "apps/vantorel/launcher_action.h"

#include <array>

#include "platform/desktop/case_insensitive_path.h"

namespace vantorel {
namespace {

constexpr const char* kFileNotFound = "File is not found";
constexpr const char* kNoReader = "Acrobat Reader is not found";

// In the order of ActionButton.
constexpr std::array kActions{
    LauncherAction{"\\Eng\\Disk1\\Setup.exe", AfterSuccess::EndLauncher, kFileNotFound},
    LauncherAction{"\\Jpn\\Disk1\\Setup.exe", AfterSuccess::EndLauncher, kFileNotFound},
    LauncherAction{"\\Eng\\Zentara Us.pdf", AfterSuccess::StayOpen, kNoReader},
    LauncherAction{"\\Jpn\\Zentara.pdf", AfterSuccess::StayOpen, kNoReader},
    LauncherAction{"\\Eng\\ar405eng.exe", AfterSuccess::StayOpen, kFileNotFound},
    LauncherAction{"\\Jpn\\ar405jpn.exe", AfterSuccess::StayOpen, kFileNotFound},
    LauncherAction{"\\ReadmeEng.txt", AfterSuccess::StayOpen, kFileNotFound},
    LauncherAction{"\\ReadmeJpn.txt", AfterSuccess::StayOpen, kFileNotFound},
};

}  // namespace

const LauncherAction& LauncherAction::forButton(ActionButton button) {
    // at() throws std::out_of_range for a value beyond the eight entries instead of reading past
    // the table.
    return kActions.at(static_cast<std::size_t>(button));
}

QString LauncherAction::pathOn(const desktop::DiscRoot& disc) const {
    const QString root = disc.rootPath();
    if (root.isEmpty()) return {};
    return desktop::resolveCaseInsensitive(root, QString::fromUtf8(relativePath));
}

OpenResult LauncherAction::openOn(const desktop::DiscRoot& disc,
                                  desktop::ShellOpener& opener) const {
    const QString path = pathOn(disc);
    if (path.isEmpty()) return OpenResult::Failed;
    return opener.open(path) ? OpenResult::Opened : OpenResult::Failed;
}

}  // namespace vantorel
