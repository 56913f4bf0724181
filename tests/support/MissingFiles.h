#pragma once
// Files of the working directory for the tests of missing and moved files,
// and a check of every reference run to its end.
#include "support/AppFixture.h"

#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <string>

// A file of the working directory, its folders made first; returns its path bytes.
inline std::string makeFile(const AppFixture& app, const QString& name)
{
    const QString path = app.path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot make %s", qPrintable(path));
    return PathBytes(path);
}

inline bool checked()
{
    MainForm->Marks->check();
    QTest::qWait(0);
    return QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000);
}
