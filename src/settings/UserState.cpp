/*
 * Keeps small state files under StateDirectory(), with loads going through readState and saves
 * through writeState. A file that is missing, unreadable or too large yields empty bytes, which
 * the loaders turn into an empty result. Nothing is cached here, so a change to the recent list is
 * a load, an edit and a save.
 */
#include "settings/UserState.h"

#include "app/Application.h"
#include "catalog/DirectoryListing.h"
#include "catalog/QtText.h"
#include "catalog/SafeReplace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr const char* RecentFileName = "recent-catalogs";
constexpr const char* WindowFileName = "window";
constexpr const char* WindowHeader = "Quillery window 1\n";

// One file per catalog, named by a hash of its full path.
std::string foldersName(const QString& catalogPath)
{
    // Hashes the path's file name bytes. The first 32 hex digits, 16 bytes of the hash, give a
    // name of fixed length without slashes, whatever the path holds.
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(catalogPath), QCryptographicHash::Sha256);
    return "open-folders/" + hash.toHex().left(32).toStdString();
}

std::string statePath(const std::string& name) { return StateDirectory() + '/' + name; }

QByteArray readState(const std::string& name)
{
    QFile f(PathString(statePath(name)));
    // A state file is small; anything far larger is not ours.
    if (!f.open(QIODevice::ReadOnly) || f.size() > qint64(OpenFoldersLimit))
        return {};
    return f.readAll();
}

bool writeState(const std::string& name, const QByteArray& bytes)
{
    // The name may hold a subdirectory, as "open-folders/" does, so the file's own parent is
    // created and not just StateDirectory(). mkpath also succeeds when it exists.
    if (!QDir().mkpath(QFileInfo(PathString(statePath(name))).absolutePath()))
        return false;
    // Never in place: a state file lives beside where its backup would.
    return SafeReplace(
        statePath(name),
        [&bytes](ReplaceSink& out) { return out.write(bytes.constData(), static_cast<std::size_t>(bytes.size())); },
        ReplacePolicy{})
        .ok();
}
} // namespace

RecentList LoadRecentCatalogs()
{
    const QByteArray bytes = readState(RecentFileName);
    return RecentList::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool SaveRecentCatalogs(const RecentList& list)
{
    const std::string bytes = list.serialize();
    return writeState(RecentFileName, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void RememberCatalog(const std::string& currentFile)
{
    const std::string dir = CurrentDirectory();
    // RecentList::parse would drop such an entry at the next load, so it must not push out a good
    // one now.
    if (currentFile.empty() || dir.empty() || dir.front() != '/')
        return;
    RecentList list = LoadRecentCatalogs();
    list.add({currentFile, dir});
    SaveRecentCatalogs(list);
}

WindowState LoadWindowState()
{
    const QList<QByteArray> lines = readState(WindowFileName).split('\n');
    // split takes the newline off, so it is put back for the comparison. A saved file gives four
    // pieces: header, geometry, splitter and an empty one after the last newline. Base64 text
    // holds no newline, so the values can't add lines.
    if (lines.size() < 3 || lines[0] + '\n' != WindowHeader)
        return {};
    return {QByteArray::fromBase64(lines[1]), QByteArray::fromBase64(lines[2])};
}

bool SaveWindowState(const WindowState& state)
{
    return writeState(WindowFileName,
                      QByteArray(WindowHeader) + state.geometry.toBase64() + '\n' + state.splitter.toBase64() + '\n');
}

std::string LoadOpenFolders(const QString& catalogPath)
{
    return readState(foldersName(catalogPath)).toStdString();
}

bool SaveOpenFolders(const QString& catalogPath, const std::string& bytes)
{
    return writeState(foldersName(catalogPath), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
