#include "app/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString FindDataFile(const QString& name, const QString& programDir, const QString& sourceDir)
{
    QStringList dirs{QDir::currentPath()};
    // Relative to the program, not to the configured prefix, so that a tree
    // installed under another prefix (a package being built, a test) works.
    if (!programDir.isEmpty())
        dirs << programDir + QStringLiteral("/../share/quillery");
    if (!sourceDir.isEmpty())
        dirs << sourceDir + QStringLiteral("/data");
    for (const QString& dir : dirs) {
        const QFileInfo f(QDir(dir).filePath(name));
        if (f.isFile())
            return QDir::cleanPath(f.absoluteFilePath());
    }
    return {};
}

QString FindDataFile(const QString& name)
{
    return FindDataFile(name, QCoreApplication::applicationDirPath(), QStringLiteral(QLY_SOURCE_DIR));
}
