#pragma once
// Files that come with the program (the help file, the licence) are found
// where a user or an installation puts them. Each is looked for, in order, in
// the current directory, in the program's directory, in its data directory
// under the prefix the program lives in (share/... beside bin), then in the
// one it was built to be installed in.
#include <QString>
#include <QStringList>

// For a program in programDir.
QStringList HelpFileCandidates(const QString& name, const QString& programDir);
// The same, with the help's translations first: for each language in turn,
// "qly.de.hlp" for "qly.hlp" in every one of those places; the English file
// last, where a language has none.
QStringList HelpFileCandidates(const QString& name, const QString& programDir, const QStringList& languages);

// One of the user's languages as QLocale or the environment names it ("de-AT",
// "de_AT.UTF-8", "sr@latin", "C"), read for the names of translated files.
struct UiLanguage {
    bool source = false; // English, C or POSIX: the program's own language
    QString code;        // "de"; empty when the name starts with no plain language code
    // "de_AT", "sr_Latn_RS": the code with its territory or script, without
    // the encoding or modifier; empty when there is none or it is not plain.
    QString variant;
};
UiLanguage ParseUiLanguage(const QString& name);

// The languages to look for a translated help file in, most wanted first,
// from the user's interface languages as QLocale gives them: "de-AT" and
// "de_AT" are "de". English is the help's own language: the list stops at it.
QStringList HelpLanguages(const QStringList& uiLanguages);
QStringList LicenseFileCandidates(const QString& programDir);

// The first candidate that exists as a file; empty when there is none.
QString FindInstalledFile(const QStringList& candidates);

// The licence "License.txt" of this program; empty when there is none.
QString FindLicenseFile();
