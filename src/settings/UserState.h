#pragma once
// What the program keeps per user beside "options.dat", whose format is fixed:
// the recent catalogs and the main window's place, in the user's application
// data directory. A file that cannot be read counts as empty; one that cannot
// be written keeps its previous content. They live in StateDirectory().
#include "settings/RecentList.h"

#include <QByteArray>
#include <QString>

RecentList LoadRecentCatalogs();
bool SaveRecentCatalogs(const RecentList& list);
// Puts a catalog just opened or saved under this name (from this working
// directory) first in the list.
void RememberCatalog(const std::string& currentFile);

struct WindowState {
    QByteArray geometry; // QWidget::saveGeometry
    QByteArray splitter; // QSplitter::saveState
};
WindowState LoadWindowState();
bool SaveWindowState(const WindowState& state);
