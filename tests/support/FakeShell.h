#pragma once
// A scriptable stand-in for the system: records every request and answers
// with whatever the test set up.
#include "shell/ShellServices.h"

#include <atomic>
#include <map>
#include <set>

class FakeShell : public ShellServices {
public:
    FakeShell() = default;
    // Waits for the look-ups still under way on the check's threads: a
    // cancelled worker may be in one when the test that made this fake ends.
    ~FakeShell() override;
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    struct Call {
        QString what;      // "openDefault", "launchWith", "quickView", "startProgram", "openFileManager",
                           // "showInFileManager", "extractIcon"
        QString program;   // the application id or program
        QStringList args;  // the path or arguments
    };
    QVector<Call> calls;

    // Answers.
    bool openDefaultResult = true;
    bool launchResult = true;
    bool quickViewResult = true;
    QString quickViewFailure; // what the previewer says, when it is found but fails
    bool startResult = true;
    bool fileManagerResult = true;
    bool showInFileManagerResult = true;
    std::vector<AppEntry> apps;
    std::map<std::string, FileTypeInfo> types; // by extension, e.g. ".txt"
    std::map<std::string, AppEntry> defaultApps; // by extension
    std::map<std::string, QIcon> icons; // by path
    std::map<std::pair<std::string, int>, QIcon> iconFiles; // by icon file and index
    // Paths that exist as regular files; when useRealFiles is set the file system answers instead.
    std::set<std::string> files;
    std::set<std::string> folders; // directories, for the check's look-up
    bool useRealFiles = true;
    int existsAsked = 0; // fileExists calls
    // The missing-file check's look-up: when set it answers (from the check's
    // threads); otherwise files or the file system do.
    std::function<FileState(const std::string& path)> lookUp;
    std::vector<std::string> mounts{"/"};
    FreeResources resources{50, 60, 70};
    DiskSpace disk{1024LL * 1024 * 1024, 512LL * 1024 * 1024};

    bool openDefault(const std::string& path) override;
    std::vector<AppEntry> applicationsFor(const std::string& path) override;
    bool launchWith(const QString& appId, const std::string& path) override;
    // Answers quickViewResult later, from the event loop, as the real look-up does.
    void quickView(const std::string& path, QObject* context,
                   std::function<void(const QuickViewResult&)> done) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openFileManager(const std::string& directory) override;
    // Answers showInFileManagerResult later, from the event loop, as the bus does.
    void showInFileManager(const std::string& path, QObject* context, std::function<void(bool shown)> done) override;
    bool fileExists(const std::string& path) override;
    FileState fileState(const std::string& path) override;
    std::vector<std::string> mountPoints() override { return mounts; }
    std::optional<std::int64_t> entrySize(const std::string& path) override;
    QDateTime fileAge(const std::string& path) override;
    std::optional<std::string> longName(const std::string& path) override;
    FileTypeInfo fileType(const std::string& path) override;
    QIcon fileIcon(const std::string& path) override;
    QIcon extractIcon(const std::string& file, int index) override;
    std::optional<AppEntry> defaultApplication(const std::string& path) override;
    FreeResources freeResources() override { return resources; }
    DiskSpace diskSpace(const std::string&) override { return disk; }

private:
    std::atomic<int> m_inLookUp{0}; // fileState calls not yet returned
    static std::string extensionOf(const std::string& path);
};
