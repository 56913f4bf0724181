/*
 * Finds the translation file for the user's languages and installs it between the program's
 * English plural forms and Qt's own texts. InstallTranslators first removes what an earlier call
 * installed, so it can be called again to change the language. The translators hang on one child
 * object of the application, and EnsureSourceTranslator takes the presence of that object as the
 * sign that an installation has already run.
 */
#include "settings/Translations.h"

#include "settings/InstalledFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {
const QString Prefix = QStringLiteral("quillery_");
const QString Suffix = QStringLiteral(".qm");

// The translators this program installed are children of one object that
// the application object owns: they end with it, and a new application
// object starts with none.
class InstalledTranslators : public QObject {
public:
    using QObject::QObject;
};

InstalledTranslators* installed(bool create)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // The class has no Q_OBJECT macro, so qobject_cast could not tell it apart; dynamic_cast can.
    for (QObject* child : app->children())
        if (auto* set = dynamic_cast<InstalledTranslators*>(child))
            return set;
    return create ? new InstalledTranslators(app) : nullptr;
}

void install(InstalledTranslators* set, std::unique_ptr<QTranslator> t)
{
    // Qt keeps only a pointer to an installed translator, so ownership passes from the unique_ptr
    // to the set.
    QCoreApplication::installTranslator(t.get());
    t.release()->setParent(set);
}

void removeAll(InstalledTranslators* set)
{
    // findChildren returns a list of its own, so deleting the children does not disturb the loop.
    for (QTranslator* t : set->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

// "de-DE" tries "de_DE", then "de".
QStringList fileLanguages(const UiLanguage& language)
{
    QStringList names;
    if (!language.variant.isEmpty())
        names << language.variant;
    if (!language.code.isEmpty())
        names << language.code;
    return names;
}
} // namespace

QStringList TranslationDirectories(const QString& programDir)
{
    // The order is the search order; removeDuplicates keeps the first of two equal paths.
    QStringList dirs{QDir(programDir).absoluteFilePath(QStringLiteral("translations")),
                     QDir::cleanPath(programDir + QStringLiteral("/../share/quillery/translations")),
                     QStringLiteral(QLY_DATA_INSTALL_DIR "/translations")};
    dirs.removeDuplicates();
    return dirs;
}

QString InstallTranslators(const QStringList& languages, const QStringList& dirs)
{
    InstalledTranslators* set = installed(true);
    if (!set)
        return QStringLiteral("en");
    removeAll(set);
    // Qt asks the translator installed last first. The plural forms go in before the others, so
    // they answer only where a later one has no text, and they stay in use when the result is
    // "en".
    auto plurals = std::make_unique<QTranslator>();
    if (plurals->load(QStringLiteral(":/i18n/quillery_en.qm")))
        install(set, std::move(plurals));
    for (const QString& ui : languages) {
        const UiLanguage language = ParseUiLanguage(ui);
        if (language.source)
            return QStringLiteral("en");
        // The name counts more than the place: a "de_AT" file in the last directory is taken
        // before a "de" file in the first.
        for (const QString& name : fileLanguages(language)) {
            for (const QString& dir : dirs) {
                // QTranslator would fall back from "de_AT" to "de" itself; the
                // exact file is looked for, so that the name returned is the one used.
                const QString file = QDir(dir).filePath(Prefix + name + Suffix);
                auto own = std::make_unique<QTranslator>();
                // A file that exists but does not load is passed over like a missing one, and the
                // search goes on.
                if (!QFileInfo(file).isFile() || !own->load(file))
                    continue;
                install(set, std::move(own));
                auto qt = std::make_unique<QTranslator>();
                // Qt's own translation is optional: without it the program's texts are still
                // translated and the language still counts as found.
                if (qt->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                    install(set, std::move(qt));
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
    // Empty lists install just the plural forms, and the set this creates makes later calls do
    // nothing.
    if (!installed(false))
        InstallTranslators({}, {});
}

QStringList ShippedLanguages(const QStringList& dirs)
{
    QStringList languages;
    // "quillery_de_AT.qm" has 17 characters; less 9 for the prefix and 3 for the suffix, the 5 of
    // "de_AT" remain.
    for (const QString& dir : dirs)
        for (const QString& f : QDir(dir).entryList({Prefix + QStringLiteral("*") + Suffix}, QDir::Files))
            languages << f.mid(Prefix.size(), f.size() - Prefix.size() - Suffix.size());
    languages.removeAll(QStringLiteral("en")); // the plural forms of the source language
    languages.removeDuplicates();
    languages.sort();
    return languages;
}
