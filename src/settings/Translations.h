#pragma once
// The program in the user's language: its own texts (quillery_<language>.qm)
// and Qt's (qtbase_<language>.qm, for the standard buttons and dialogs).
#include <QString>
#include <QStringList>

// Where the program's .qm files are looked for, in order, for a program in
// programDir: beside it (the build tree), under the prefix it lives in
// (share/quillery/translations beside bin), then where it was built to be installed.
QStringList TranslationDirectories(const QString& programDir);

// Installs the translators for the first of the languages (as
// QLocale::uiLanguages() gives them, "de-DE", "fr") that the program has a
// translation of, searched in dirs. English, C and POSIX stop the search: the
// program's texts are English. The English plural forms ("1 file", "3 files")
// are always installed under any other. Translators installed by an earlier
// call are removed first. Returns the language used ("de"), or "en".
QString InstallTranslators(const QStringList& languages, const QStringList& dirs);

// The desktop's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), with the .qm
// files where this program finds them.
QString InstallDesktopTranslators();

// Installs the English plural forms when no call above has installed anything.
void EnsureSourceTranslator();

// The languages the program has a translation of in dirs ("de", "fr"), sorted.
QStringList ShippedLanguages(const QStringList& dirs);
