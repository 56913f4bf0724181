// GIO must come before any Qt header: GLib and Qt both use the word "signals".
#include <gio/gio.h>

#include "shell/FreedesktopShell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

#include <sys/stat.h>

namespace {
QString qpath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
} // namespace

bool FreedesktopShell::openDefault(const std::string&) { return false; }
std::vector<AppEntry> FreedesktopShell::applicationsFor(const std::string&) { return {}; }
bool FreedesktopShell::launchWith(const QString&, const std::string&) { return false; }
bool FreedesktopShell::quickView(const std::string&) { return false; }

bool FreedesktopShell::startProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool FreedesktopShell::openFileManager(const std::string&) { return false; }

bool FreedesktopShell::fileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::int64_t> FreedesktopShell::entrySize(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

QDateTime FreedesktopShell::fileAge(const std::string& path)
{
    QFileInfo info(qpath(path));
    return info.exists() ? info.lastModified() : QDateTime();
}

std::optional<std::string> FreedesktopShell::longName(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

FileTypeInfo FreedesktopShell::fileType(const std::string&) { return {}; }
QIcon FreedesktopShell::fileIcon(const std::string&) { return {}; }
std::optional<AppEntry> FreedesktopShell::defaultApplication(const std::string&) { return std::nullopt; }
FreeResources FreedesktopShell::freeResources() { return {}; }

DiskSpace FreedesktopShell::diskSpace(const std::string& directory)
{
    QStorageInfo info(qpath(directory));
    if (!info.isValid())
        return {};
    return {info.bytesTotal(), info.bytesAvailable()};
}
