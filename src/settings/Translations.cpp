#include "settings/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {
const QString Prefix = QStringLiteral("quillery_");
const QString Suffix = QStringLiteral(".qm");

std::vector<std::unique_ptr<QTranslator>>& installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}
bool g_installedOnce = false;

void install(std::unique_ptr<QTranslator> t)
{
    QCoreApplication::installTranslator(t.get());
    installed().push_back(std::move(t));
}

void removeAll()
{
    for (const auto& t : installed())
        QCoreApplication::removeTranslator(t.get());
    installed().clear();
}

bool isSourceLanguage(const QString& language)
{
    const QString l = language.toLower();
    return l == QLatin1String("c") || l == QLatin1String("posix") || l == QLatin1String("en") ||
           l.startsWith(QLatin1String("en-")) || l.startsWith(QLatin1String("en_")) ||
           l.startsWith(QLatin1String("c.")) || l.startsWith(QLatin1String("c-"));
}

// "de-DE" tries "de_DE", then "de".
QStringList fileLanguages(const QString& language)
{
    QString name = language;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    QStringList names{name};
    const QString base = name.section(QLatin1Char('_'), 0, 0);
    if (base != name)
        names << base;
    return names;
}
} // namespace

QStringList TranslationDirectories(const QString& programDir)
{
    QStringList dirs{QDir(programDir).absoluteFilePath(QStringLiteral("translations")),
                     QDir::cleanPath(programDir + QStringLiteral("/../share/quillery/translations")),
                     QStringLiteral(QLY_DATA_INSTALL_DIR "/translations")};
    dirs.removeDuplicates();
    return dirs;
}

QString InstallTranslators(const QStringList& languages, const QStringList& dirs)
{
    removeAll();
    g_installedOnce = true;
    auto plurals = std::make_unique<QTranslator>();
    if (plurals->load(QStringLiteral(":/i18n/quillery_en.qm")))
        install(std::move(plurals));
    for (const QString& language : languages) {
        if (isSourceLanguage(language))
            return QStringLiteral("en");
        for (const QString& name : fileLanguages(language)) {
            for (const QString& dir : dirs) {
                // QTranslator would fall back from "de_AT" to "de" itself; the
                // exact file is looked for, so that the name returned is the one used.
                const QString file = QDir(dir).filePath(Prefix + name + Suffix);
                auto own = std::make_unique<QTranslator>();
                if (!QFileInfo(file).isFile() || !own->load(file))
                    continue;
                install(std::move(own));
                auto qt = std::make_unique<QTranslator>();
                if (qt->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                    install(std::move(qt));
                return name;
            }
        }
    }
    return QStringLiteral("en");
}

QString InstallDesktopTranslators()
{
    return InstallTranslators(QLocale::system().uiLanguages(),
                              TranslationDirectories(QCoreApplication::applicationDirPath()));
}

void EnsureSourceTranslator()
{
    if (!g_installedOnce)
        InstallTranslators({}, {});
}

QStringList ShippedLanguages(const QStringList& dirs)
{
    QStringList languages;
    for (const QString& dir : dirs)
        for (const QString& f : QDir(dir).entryList({Prefix + QStringLiteral("*") + Suffix}, QDir::Files))
            languages << f.mid(Prefix.size(), f.size() - Prefix.size() - Suffix.size());
    languages.removeAll(QStringLiteral("en")); // the plural forms of the source language
    languages.removeDuplicates();
    languages.sort();
    return languages;
}
