#pragma once
// Everything the program asks of the system and its desktop goes through this
// interface: the freedesktop implementation in use, and a recording fake in the tests.
// Paths are bytes, as the catalog stores them.
#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QWidget;

// What became of a Quick View: shown (found, no failure), no previewer
// installed (not found), or a previewer that said why it did not show the file.
struct QuickViewResult {
    bool found = false;
    QString failure;
};

struct AppEntry {
    QString id;         // desktop entry id, e.g. "org.gnome.TextEditor.desktop"
    QString name;       // the name users see
    QString executable; // path or name of the program file
    QIcon icon;
    bool forType = false; // recommended for the file's type
};

struct FileTypeInfo {
    bool registered = false; // the extension names a known type
    QString mimeType;
    QString description;
    QIcon icon;              // the type's icon from the icon theme; null when none
    // Where the type's icon comes from, as "file,index" or a bare icon name or file; empty when none.
    std::string iconLocation;
};

// What a look-up found at a reference's path.
enum class FileState : std::uint8_t {
    Present,    // an existing regular file
    Missing,    // nothing there, or not a regular file
    Unreachable, // the file system did not answer, or the disk it lives on is not mounted
    Folder       // a directory, as a folder dropped from the file manager names: no file, yet not missing
};

struct DiskSpace {
    std::int64_t total = -1; // bytes; -1 when the disk cannot be measured
    std::int64_t free = -1;
};

// Linux has no resource heaps; each figure is the share still free, in percent,
// of a limit that runs out in a comparable way.
struct FreeResources {
    unsigned kernel = 0; // memory: MemAvailable of MemTotal (/proc/meminfo)
    unsigned user = 0;   // swap left free (100 with no swap configured)
    unsigned gdi = 0;    // file descriptors still free under this process's RLIMIT_NOFILE
};

class ShellServices {
public:
    virtual ~ShellServices() = default;

    // The file's default action: its default application. True when it started.
    virtual bool openDefault(const std::string& path) = 0;
    // Applications that can be given the file, each once: those recommended for
    // its type first, then the others, each group in the user's order of names.
    virtual std::vector<AppEntry> applicationsFor(const std::string& path) = 0;
    // Starts the application with the file's full path as one argument.
    virtual bool launchWith(const QString& appId, const std::string& path) = 0;
    // Asks an installed quick viewer to show the file, and returns at once:
    // finding one, and its answer, may wait on the session bus. done then
    // runs on context's thread with what became of it; never once context is gone.
    virtual void quickView(const std::string& path, QObject* context,
                           std::function<void(const QuickViewResult&)> done) = 0;
    // Starts a program with an argument list, never through a shell; true when it started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Opens the system's file manager on a directory.
    virtual bool openFileManager(const std::string& directory) = 0;
    // Asks the file manager to show the file selected in its folder, and
    // returns at once: the request goes over the session bus and may wait.
    // done then runs on context's thread with whether a file manager took it;
    // never once context is gone.
    virtual void showInFileManager(const std::string& path, QObject* context, std::function<void(bool shown)> done) = 0;

    // An existing regular file (hidden ones too); a directory counts as missing.
    virtual bool fileExists(const std::string& path) = 0;
    // The look-up of the missing-file check; called from its worker threads
    // at once, so it must be safe to call from any thread, and may never return.
    virtual FileState fileState(const std::string& path) = 0;
    // Every mount point of the system, as bytes.
    virtual std::vector<std::string> mountPoints() = 0;
    // Size of any directory entry of that name, whatever its kind.
    virtual std::optional<std::int64_t> entrySize(const std::string& path) = 0;
    // Last-write time, or an invalid QDateTime.
    virtual QDateTime fileAge(const std::string& path) = 0;
    // The last component of the path as the file system stores it; nullopt when it cannot be found.
    virtual std::optional<std::string> longName(const std::string& path) = 0;

    virtual FileTypeInfo fileType(const std::string& path) = 0;
    // The file's own icon (an image or icon file, a desktop entry's Icon=); null when it has none.
    virtual QIcon fileIcon(const std::string& path) = 0;
    // Icon number index of an icon location's file (a file or an icon name); null when none.
    virtual QIcon extractIcon(const std::string& file, int index) { return index == 0 ? fileIcon(file) : QIcon(); }
    // The program associated with the file's type.
    virtual std::optional<AppEntry> defaultApplication(const std::string& path) = 0;

    virtual FreeResources freeResources() = 0;
    virtual DiskSpace diskSpace(const std::string& directory) = 0;
};

// The services in use: the freedesktop ones unless a test has set others.
ShellServices& Shell();
void SetShell(ShellServices* services); // nullptr restores the freedesktop services

// The name an item of the file takes: the last component as the file system stores it.
std::string ShownName(const std::string& path);
