#include "settings/InstalledFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QStringList candidates(const QString& name, const QString& programDir, const char* shareDir, const QString& installedDir)
{
    const QStringList dirs{QDir::currentPath(), programDir,
                           QDir::cleanPath(programDir + QStringLiteral("/../") + QLatin1String(shareDir)), installedDir};
    QStringList files;
    for (const QString& d : dirs) {
        const QString f = QDir(d).absoluteFilePath(name);
        if (!files.contains(f))
            files << f;
    }
    return files;
}
} // namespace

QStringList HelpFileCandidates(const QString& name, const QString& programDir)
{
    return candidates(name, programDir, "share/quillery", QStringLiteral(QLY_DATA_INSTALL_DIR));
}

QStringList LicenseFileCandidates(const QString& programDir)
{
    return candidates(QStringLiteral("License.txt"), programDir, "share/doc/quillery",
                      QStringLiteral(QLY_DOC_INSTALL_DIR));
}

QString FindInstalledFile(const QStringList& candidates)
{
    for (const QString& f : candidates)
        if (QFileInfo(f).isFile())
            return f;
    return {};
}

QString FindLicenseFile() { return FindInstalledFile(LicenseFileCandidates(QCoreApplication::applicationDirPath())); }
