#pragma once

#include "disc_root.h"
#include "message_box.h"
#include "shell_opener.h"
#include "string_table.h"
#include "system_locale.h"

namespace vantorel {

// The services the launcher window uses; the caller owns them and keeps them alive.
struct LauncherServices {
    const desktop::SystemLocale& locale;
    const desktop::DiscRoot& disc;
    desktop::ShellOpener& opener;
    desktop::MessageBox& messages;
    const StringTable& strings = StringTable::program();
};

}  // namespace vantorel
