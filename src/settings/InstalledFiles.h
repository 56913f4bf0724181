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
QStringList LicenseFileCandidates(const QString& programDir);

// The first candidate that exists as a file; empty when there is none.
QString FindInstalledFile(const QStringList& candidates);

// The licence "License.txt" of this program; empty when there is none.
QString FindLicenseFile();
