#pragma once

#include <QLocale>

class QCoreApplication;

namespace studio {

// Installs the interface translation for `locale` (and Qt's own for its dialogs) on `app`;
// false when there is none for that language, which leaves the English texts.
bool installTranslation(QCoreApplication& app, const QLocale& locale);

}  // namespace studio
