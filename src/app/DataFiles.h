#pragma once
#include <QString>

// Where one of the program's data files (the help file "qly.hlp") is: the
// current directory first, then the data directory of the installed program
// (share/quillery beside its bin directory), then the source tree's data/
// for a program run from its build tree. Empty when none holds it.
QString FindDataFile(const QString& name);
// The same with the program's directory given, for tests.
QString FindDataFile(const QString& name, const QString& programDir, const QString& sourceDir);
