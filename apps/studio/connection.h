#pragma once

#include <QSettings>
#include <QString>

#include "capture/session.h"

// The connection as Lodrix Studio remembers and names it.
namespace studio {

capture::Connection loadConnection(QSettings& settings);
void saveConnection(QSettings& settings, const capture::Connection& connection);
// "/dev/ttyUSB0" or "Com1"
QString describeConnection(const capture::Connection& connection);

}  // namespace studio
