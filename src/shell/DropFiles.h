#pragma once
// Files dropped from other programs, taken into the catalog as references to
// them. The window hands over what was dropped and the folder it goes to,
// and tells the user what was left out.
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

class CatalogDocument;
class CatalogNode;
class QMimeData;

// Whether a drag carries at least one file of this machine.
bool CarriesLocalFiles(const QMimeData* mime);
// A catalog keeps references only: a link, or else a copy, never a move,
// which would let the file manager delete the source.
std::optional<Qt::DropAction> ReferenceAction(Qt::DropActions offered);

struct DropOutcome {
    // Left out: a cut path would name another file, and so would a path
    // holding a zero byte (shown with it as %00); and names of other machines.
    std::vector<std::string> tooLong;
    std::vector<std::string> withZero;
    int notLocal = 0;
    // The editor's refusal of the whole drop (a folder at the deepest level), or empty.
    QString refused;
};

// Adds the local files among urls as the last children of folder, as one
// step of the document's history.
DropOutcome DropFiles(CatalogDocument& document, CatalogNode& folder, const QList<QUrl>& urls);

// The paths one a line: the first ten, then how many more.
QString PathList(const std::vector<std::string>& paths);
