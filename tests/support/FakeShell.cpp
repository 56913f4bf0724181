/*
 * Requests to open, start or show something are appended to calls and answered from the result
 * fields, while questions about files are answered from the sets and maps or passed to one real
 * FreedesktopShell. Sizes, ages and long names come from the real shell whatever useRealFiles
 * says. The two requests that take a callback are recorded at once but answered later through the
 * event loop. fileState may run on other threads, so it counts itself in m_inLookUp, and the
 * destructor waits for that count to reach zero.
 */
#include "support/FakeShell.h"

#include "catalog/QtText.h"
#include "shell/FreedesktopShell.h"

#include <chrono>
#include <thread>

namespace {
FreedesktopShell& real()
{
    // Built on first use and shared by every fake; the language makes this safe when two threads
    // get here first together.
    static FreedesktopShell shell;
    return shell;
}
} // namespace

FakeShell::~FakeShell()
{
    // Generous: a look-up a test let go may still be on its way out under a sanitizer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Members are destroyed only after this body ends, so lookUp, files and folders stay valid for
    // a thread still counted here.
    while (m_inLookUp.load() > 0) {
        if (std::chrono::steady_clock::now() > until)
            qFatal("The fake shell goes while a file check's thread is still in its look-up");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string FakeShell::extensionOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/a.d/readme" has none, "/x/a.tar.gz"
    // gives ".gz". Case is kept, so ".TXT" does not match ".txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

bool FakeShell::openDefault(const std::string& path)
{
    calls.push_back({QStringLiteral("openDefault"), {}, {PathString(path)}});
    return openDefaultResult;
}

std::vector<AppEntry> FakeShell::applicationsFor(const std::string&) { return apps; }

bool FakeShell::launchWith(const QString& appId, const std::string& path)
{
    calls.push_back({QStringLiteral("launchWith"), appId, {PathString(path)}});
    return launchResult;
}

void FakeShell::quickView(const std::string& path, QObject* context,
                          std::function<void(const QuickViewResult&)> done)
{
    calls.push_back({QStringLiteral("quickView"), {}, {PathString(path)}});
    // The answer is copied now, so changing the fields afterwards does not alter it. If context is
    // destroyed first, done is not called.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), result = QuickViewResult{quickViewResult, quickViewFailure}] { done(result); },
        Qt::QueuedConnection);
}

void FakeShell::showInFileManager(const std::string& path, QObject* context, std::function<void(bool shown)> done)
{
    calls.push_back({QStringLiteral("showInFileManager"), {}, {PathString(path)}});
    QMetaObject::invokeMethod(context, [done = std::move(done), shown = showInFileManagerResult] { done(shown); },
                              Qt::QueuedConnection);
}

bool FakeShell::startProgram(const QString& program, const QStringList& arguments)
{
    calls.push_back({QStringLiteral("startProgram"), program, arguments});
    return startResult;
}

bool FakeShell::openFileManager(const std::string& directory)
{
    calls.push_back({QStringLiteral("openFileManager"), {}, {PathString(directory)}});
    return fileManagerResult;
}

bool FakeShell::fileExists(const std::string& path)
{
    ++existsAsked;
    return useRealFiles ? real().fileExists(path) : files.count(path) > 0;
}

FileState FakeShell::fileState(const std::string& path)
{
    // Counted before any member is read; Leave takes it back on every way out, an exception
    // included.
    ++m_inLookUp;
    struct Leave {
        std::atomic<int>& n;
        ~Leave() { --n; }
    } leave{m_inLookUp};
    if (lookUp)
        return lookUp(path);
    if (useRealFiles)
        return real().fileState(path);
    // A path in both sets counts as Present.
    return files.count(path) > 0     ? FileState::Present
           : folders.count(path) > 0 ? FileState::Folder
                                     : FileState::Missing;
}

std::optional<std::int64_t> FakeShell::entrySize(const std::string& path) { return real().entrySize(path); }
QDateTime FakeShell::fileAge(const std::string& path) { return real().fileAge(path); }
std::optional<std::string> FakeShell::longName(const std::string& path) { return real().longName(path); }

FileTypeInfo FakeShell::fileType(const std::string& path)
{
    auto it = types.find(extensionOf(path));
    return it == types.end() ? FileTypeInfo{} : it->second;
}

QIcon FakeShell::fileIcon(const std::string& path)
{
    auto it = icons.find(path);
    return it == icons.end() ? QIcon() : it->second;
}

QIcon FakeShell::extractIcon(const std::string& file, int index)
{
    calls.push_back({QStringLiteral("extractIcon"), PathString(file), {QString::number(index)}});
    // Both file and index must match; a miss gives a null icon but stays recorded.
    auto it = iconFiles.find({file, index});
    return it == iconFiles.end() ? QIcon() : it->second;
}

std::optional<AppEntry> FakeShell::defaultApplication(const std::string& path)
{
    auto it = defaultApps.find(extensionOf(path));
    if (it == defaultApps.end())
        return std::nullopt;
    return it->second;
}
