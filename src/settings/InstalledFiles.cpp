#include "settings/InstalledFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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

QStringList HelpFileCandidates(const QString& name, const QString& programDir, const QStringList& languages)
{
    const QFileInfo english(name);
    const QString suffix = english.suffix().isEmpty() ? QString() : QLatin1Char('.') + english.suffix();
    QStringList files;
    for (const QString& lang : languages)
        files << HelpFileCandidates(english.completeBaseName() + QLatin1Char('.') + lang + suffix, programDir);
    return files << HelpFileCandidates(name, programDir);
}

QStringList HelpLanguages(const QStringList& uiLanguages)
{
    QStringList langs;
    for (const QString& ui : uiLanguages) {
        const QString lang = ui.section(QRegularExpression(QStringLiteral("[-_.@]")), 0, 0).toLower();
        if (lang == QLatin1String("en") || lang == QLatin1String("c") || lang == QLatin1String("posix"))
            break;
        // Only a plain language code names a file: nothing from outside
        // becomes a path of its own.
        static const QRegularExpression code(QStringLiteral("^[a-z]{2,3}$"));
        if (code.match(lang).hasMatch() && !langs.contains(lang))
            langs << lang;
    }
    return langs;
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
