#pragma once
// What the program keeps per user beside "options.dat", whose format is fixed:
// the recent catalogs, the main window's place and each catalog's open
// folders, in the user's application
// data directory. A file that cannot be read counts as empty; one that cannot
// be written keeps its previous content. They live in StateDirectory().
#include "settings/RecentList.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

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

// The open folders of the catalog whose full path is given (as
// EncodeOpenFolders makes them); empty when none are kept. At most
// OpenFoldersLimit bytes are kept for a catalog.
inline constexpr std::size_t OpenFoldersLimit = 1 << 20;
std::string LoadOpenFolders(const QString& catalogPath);
bool SaveOpenFolders(const QString& catalogPath, const std::string& bytes);
