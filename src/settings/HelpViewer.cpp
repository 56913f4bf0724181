#include "settings/HelpViewer.h"

#include "app/MsgBox.h"
#include "mainwin/Main.h"
#include "settings/InstalledFiles.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {
QPointer<QTextBrowser> g_window;
} // namespace

QStringList HelpFileCandidates(const QString& name)
{
    return HelpFileCandidates(name, QCoreApplication::applicationDirPath(),
                              HelpLanguages(QLocale::system().uiLanguages()));
}

QString FindHelpFile(const QString& name) { return FindInstalledFile(HelpFileCandidates(name)); }

void ShowHelpContents(const QString& name)
{
    const QString file = FindHelpFile(name);
    if (file.isEmpty()) {
        ShowMessage(QCoreApplication::translate("HelpViewer", "Cannot find the help file %1").arg(name),
                    QCoreApplication::translate("HelpViewer", "Error"), MsgIcon::Warning);
        return;
    }
    if (!g_window) {
        // A child of the main window, so it goes when the windows go, but a
        // window of its own that stays beside the main window.
        g_window = new QTextBrowser(MainForm);
        g_window->setWindowFlag(Qt::Window, true);
        g_window->setObjectName(QStringLiteral("HelpWindow"));
        g_window->setAccessibleName(QCoreApplication::translate("HelpViewer", "Help"));
        g_window->setOpenExternalLinks(true);
        g_window->resize(640, 560);
    }
    g_window->setWindowTitle(QCoreApplication::translate("HelpViewer", "Quillery Help"));
    // The file is read again each time, so that the contents are those of the
    // file found now; the help starts at its contents.
    g_window->clearHistory();
    g_window->setSource(QUrl(), QTextDocument::HtmlResource);
    g_window->setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
    g_window->scrollToAnchor(QStringLiteral("contents"));
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

QTextBrowser* HelpWindow()
{
    return g_window;
}
