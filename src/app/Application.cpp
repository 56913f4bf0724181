/*
 * Sets up the application object and gives event handlers one place where their exceptions end.
 * Events pass through notify, which runs Qt's own dispatch inside Guarded, and whatever escapes
 * goes to ReportUncaught and an error box. The title comes from the program's path and is worked
 * out once.
 */
#include "app/Application.h"

#include "app/MsgBox.h"
#include "catalog/QtText.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <new>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(ApplicationTitle());
    setApplicationVersion(QStringLiteral(QLY_VERSION));
    // Ties the windows to the installed desktop entry (its icon and name in the shell).
    setDesktopFileName(QStringLiteral("quillery"));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    // If a handler throws, the assignment never happens and the event counts as not handled.
    Guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

QString TitleFromProgramPath(const QString& path)
{
    QString name = QFileInfo(path).completeBaseName();
    if (name.isEmpty())
        return name;
    // For example, /opt/QUILLERY.bin gives "Quillery", while "qUILL" stays "quill".
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle()
{
    static const QString title = [] {
        // The first call fixes the title: made before the application object exists, it would keep
        // the fallback name for good.
        const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        const QString t = TitleFromProgramPath(path);
        return t.isEmpty() ? QStringLiteral("Quillery") : t;
    }();
    return title;
}

std::string StateDirectory()
{
    return PathBytes(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

void ReportUncaught(const std::exception* e)
{
    QString message;
    if (!e)
        message = QCoreApplication::translate("TApplication", "Unknown error");
    else if (dynamic_cast<const std::bad_alloc*>(e))
        message = QCoreApplication::translate("TApplication", "Out of memory");
    else
        message = CoreText(e->what());
    ShowErrorBox(message);
}
