#pragma once
// The program's own help window: the help file shown in a text browser, a
// window of its own, made the first time help is asked for.
#include <QString>
#include <QStringList>

class QTextBrowser;

// Where a help file of that name is looked for, in order: the current
// directory, beside the program, then the program's installed data directory;
// first in the user's languages, then in English.
QStringList HelpFileCandidates(const QString& name); // for this program
// The first candidate that exists as a file; empty when there is none.
QString FindHelpFile(const QString& name);

// Shows the help file at its contents, or says that it cannot be found.
void ShowHelpContents(const QString& name);

// The page of the help window (its window() has Back, Forward and Find)
// once it has been made; nullptr before.
QTextBrowser* HelpWindow();
