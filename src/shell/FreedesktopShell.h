/*
 * Implements ShellServices as the object that Shell() hands out while SetShell() has installed no
 * other. Callers reach it through the base class, and it adds no data members, so the object
 * itself carries nothing from one call to the next. Most methods give their result as a return
 * value; quickView and showInFileManager take a context object and report through the callback
 * passed as done.
 */
#pragma once
#include "shell/ShellServices.h"

// The services on a freedesktop system: GIO for types and applications,
// QProcess for programs, the file system for the rest.
class FreedesktopShell : public ShellServices {
public:
    bool openDefault(const std::string& path) override;
    std::vector<AppEntry> applicationsFor(const std::string& path) override;
    bool launchWith(const QString& appId, const std::string& path) override;
    void quickView(const std::string& path, QObject* context,
                   std::function<void(const QuickViewResult&)> done) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openFileManager(const std::string& directory) override;
    void showInFileManager(const std::string& path, QObject* context, std::function<void(bool shown)> done) override;
    bool fileExists(const std::string& path) override;
    FileState fileState(const std::string& path) override;
    std::vector<std::string> mountPoints() override;
    std::optional<std::int64_t> entrySize(const std::string& path) override;
    QDateTime fileAge(const std::string& path) override;
    // ShownName() falls back to the text after the path's last slash when this gives nullopt.
    std::optional<std::string> longName(const std::string& path) override;
    FileTypeInfo fileType(const std::string& path) override;
    QIcon fileIcon(const std::string& path) override;
    QIcon extractIcon(const std::string& file, int index) override;
    std::optional<AppEntry> defaultApplication(const std::string& path) override;
    FreeResources freeResources() override;
    DiskSpace diskSpace(const std::string& directory) override;
};
