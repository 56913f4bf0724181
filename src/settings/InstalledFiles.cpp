/*
 * Builds ordered lists of absolute paths where a shipped file may lie, then picks the first that
 * exists. For the help file, locale names are first parsed into language codes, and each code is
 * worked into a file name that is spread over the same four directories. The list builders never
 * look at the candidates on disk; FindInstalledFile does that.
 */
#include "settings/InstalledFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QStringList candidates(const QString& name, const QString& programDir, const char* shareDir, const QString& installedDir)
{
    // cleanPath folds the ".." as text: a program in /usr/bin gives /usr/share/quillery.
    const QStringList dirs{QDir::currentPath(), programDir,
                           QDir::cleanPath(programDir + QStringLiteral("/../") + QLatin1String(shareDir)), installedDir};
    QStringList files;
    for (const QString& d : dirs) {
        const QString f = QDir(d).absoluteFilePath(name);
        // Two places can be one directory, as when the program is started from its own; the
        // earlier position is kept.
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
    // suffix() leaves out the dot, so it is put back here, but only when there is a suffix: "qly"
    // with "de" becomes "qly.de".
    const QString suffix = english.suffix().isEmpty() ? QString() : QLatin1Char('.') + english.suffix();
    QStringList files;
    for (const QString& lang : languages)
        files << HelpFileCandidates(english.completeBaseName() + QLatin1Char('.') + lang + suffix, programDir);
    return files << HelpFileCandidates(name, programDir);
}

UiLanguage ParseUiLanguage(const QString& name)
{
    QString base = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    base.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString code = base.section(QLatin1Char('_'), 0, 0).toLower();
    UiLanguage l;
    l.source = code == QLatin1String("en") || code == QLatin1String("c") || code == QLatin1String("posix");
    // Only plain names become part of a file name: nothing from outside
    // becomes a path of its own.
    static const QRegularExpression plainCode(QStringLiteral("^[a-z]{2,3}$"));
    static const QRegularExpression plainParts(QStringLiteral("^(_[A-Za-z0-9]+)+$"));
    if (l.source || !plainCode.match(code).hasMatch())
        return l;
    l.code = code;
    // Lowering the code kept its length, so the rest starts right behind it: "DE_AT" gives code
    // "de", rest "_AT" and variant "de_AT".
    const QString rest = base.mid(code.size());
    if (plainParts.match(rest).hasMatch())
        l.variant = code + rest;
    return l;
}

QStringList HelpLanguages(const QStringList& uiLanguages)
{
    QStringList langs;
    for (const QString& ui : uiLanguages) {
        const UiLanguage l = ParseUiLanguage(ui);
        // A language ranked below English is not tried: "de-AT", "en-US", "fr" gives just "de".
        if (l.source)
            break;
        if (!l.code.isEmpty() && !langs.contains(l.code))
            langs << l.code;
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
