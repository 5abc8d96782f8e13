#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <vector>

#include "capture/session.h"

// The connection as Lodrix Studio remembers and names it.
namespace studio {

capture::Connection loadConnection(QSettings& settings);
void saveConnection(QSettings& settings, const capture::Connection& connection);
// A meter of the window as remembered: its connection, the name given (empty: none),
// whether it is on the plot, its limits (as text) and what a reading outside them does.
struct SavedMeter {
    capture::Connection connection;
    QString name;
    bool plotted = true;
    QString limits;
    bool bell = false;
    QStringList command;
};

// The meters as left, in order; empty when none were saved as a list (a settings file of
// one meter keeps only its connection). A decoder class of no known family gives the default.
std::vector<SavedMeter> loadSavedMeters(QSettings& settings);
void saveSavedMeters(QSettings& settings, const std::vector<SavedMeter>& meters);

// "/dev/ttyUSB0" or "Com1"
QString describeConnection(const capture::Connection& connection);

}  // namespace studio
