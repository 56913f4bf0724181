#include "app/Application.h"

#include "app/MsgBox.h"
#include "catalog/QtText.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
// Without a display to show windows on (none set, no server there, or one
// that went away while Qt was connecting), Qt gives up with abort(): a core
// dump and advice to reinstall. That is not the program's fault, so the user
// is told what is missing and the program ends with exit code 1.
void endWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    const QString x11 = qEnvironmentVariable("DISPLAY"), wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString text =
        x11.isEmpty() && wayland.isEmpty()
            ? QCoreApplication::translate("TApplication", "quillery: cannot show its window: no display is set "
                                                          "(DISPLAY and WAYLAND_DISPLAY are empty).")
            : QCoreApplication::translate("TApplication", "quillery: cannot show its window: the display could not "
                                                          "be opened (DISPLAY \"%1\", WAYLAND_DISPLAY \"%2\").")
                  .arg(x11, wayland);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    std::_Exit(1);
}

int& untilTheDisplayOpens(int& argc)
{
    qInstallMessageHandler(endWithoutDisplay);
    return argc;
}
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(untilTheDisplayOpens(argc), argv)
{
    // From here on a fatal error of Qt is a fault of the program, and aborts.
    qInstallMessageHandler(nullptr);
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
