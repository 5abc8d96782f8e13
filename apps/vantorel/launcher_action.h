#pragma once

#include <QString>

#include "platform/desktop/disc_root.h"
#include "platform/desktop/shell_opener.h"

namespace vantorel {

// What a launcher button does; after each, the control name of its button.
enum class ActionButton {
    InstallZentaraEnglish,   // Button1
    InstallZentaraJapanese,  // Button2
    ManualEnglish,           // BtnCatEng
    ManualJapanese,          // BtnCatJpn
    InstallAcrobatEnglish,   // Button3
    InstallAcrobatJapanese,  // Button4
    ReadmeEnglish,           // Button5
    ReadmeJapanese,          // Button6
};
enum class AfterSuccess { EndLauncher, StayOpen };
enum class OpenResult { Opened, Failed };

// What one button opens on the disc, what follows success and what a failure shows.
struct LauncherAction {
    const char* relativePath = "";  // from the disc root, backslash-separated
    AfterSuccess afterSuccess = AfterSuccess::StayOpen;
    const char* failureText = "";

    static const LauncherAction& forButton(ActionButton button);

    // The path of this action under the disc's current root, names matched without regard
    // to case; empty when there is no root.
    QString pathOn(const desktop::DiscRoot& disc) const;
    // Forms the path anew and hands it to the opener.
    OpenResult openOn(const desktop::DiscRoot& disc, desktop::ShellOpener& opener) const;
};

}  // namespace vantorel
