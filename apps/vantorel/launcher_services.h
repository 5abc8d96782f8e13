#pragma once

#include "apps/vantorel/string_table.h"
#include "platform/desktop/disc_root.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/shell_opener.h"
#include "platform/desktop/system_locale.h"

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
