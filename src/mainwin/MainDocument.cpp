#include "mainwin/Main.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogDocument.h"
#include "catalog/CatalogWatch.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "catalog/QtText.h"
#include "catalog/Savef.h"
#include "catalog/DirectoryListing.h"
#include "settings/RecentList.h"
#include "settings/UserState.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include <sys/stat.h>

void ShowCurrentFileInTitle()
{
    MainForm->setWindowTitle(QStringLiteral("Quillery - ") + ToQString(CurrentFile));
}

bool TMainForm::SaveChanges()
{
    if (!Modified)
        return true;
    const MsgAnswer answer = ShowMessage(tr("Save changes to %1?").arg(ToQString(CurrentFile)), tr("Confirm"),
                                         MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::Yes, this);
    if (answer == MsgAnswer::Cancel)
        return false;
    if (answer == MsgAnswer::No)
        return true; // whoever discards the catalog clears Modified
    if (CurrentFile == UntitledName)
        IDM_SaveasClick();
    else
        IDM_SaveClick();
    // A cancelled save dialog or a failed save leaves the changes unsaved.
    return !Modified;
}

void TMainForm::IDM_NewClick()
{
    if (!SaveChanges())
        return;
    ApplyEnabling(EnableEvent::NewCatalog);
    setWindowTitle(QStringLiteral("Quillery - ") + QLatin1String(UntitledName));
    ShowPath(QString());
    DMemo->clear();
    keepOpenFolders(); // of the catalog that goes
    DisposeNodes();
    Tree.Clear();
    // After the clear, which frees the history's detached branches with every other node at once.
    ForgetHistory();
    Document->setName(UntitledName, false);
    PopupMenu = nullptr;
    Watch->Stop();
    ShowStatus(QString());
}

void TMainForm::IDM_OpenClick()
{
    // Asked first, so that Cancel leaves even the pop-up menu as it was.
    if (!SaveChanges())
        return;
    ApplyEnabling(EnableEvent::OpenCommand);
    AutoOpening = false;
    OpenForm->ShowModal();
}

void TMainForm::IDM_SaveClick() { SaveForm->SaveFile(); }

void TMainForm::IDM_SaveasClick() { SaveForm->ShowModal(); }

void TMainForm::IDM_ExitClick()
{
    if (!SaveChanges())
        return;
    ForgetHistory(); // the changes are saved or given up
    DisposeNodes();
    ExitRequested = true;
    close();
}

bool TMainForm::QueryClose()
{
    // However the window is closed, unsaved changes get the same question as Exit.
    if (!SaveChanges())
        return false;
    ForgetHistory();
    DisposeNodes();
    return true;
}

bool FitsCurrentFile(const std::string& name)
{
    if (name.size() <= 255)
        return true;
    ShowMessage(TMainForm::tr("Cannot open %1: its name is longer than 255 bytes.").arg(PathString(name)),
                TMainForm::tr("Attention"), MsgIcon::Warning);
    return false;
}

namespace {
bool isCatalogFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

void TMainForm::IDM_RecentPopup()
{
    // The entries are made anew each time the menu opens, so that another
    // run's list shows too; a choice never rebuilds the menu it came from.
    IDM_Recent->clear();
    const RecentList list = LoadRecentCatalogs();
    int number = 0;
    for (const RecentEntry& e : list.entries()) {
        const std::string path = e.fullPath();
        QString text = QStringLiteral("&%1 ").arg(++number) + PathString(path).replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (!isCatalogFile(path))
            text = tr("%1 (missing)").arg(text);
        QAction* a = IDM_Recent->addAction(text);
        a->setObjectName(QStringLiteral("IDM_Recent%1").arg(number));
        connect(a, &QAction::triggered, this, [this, path] { Guarded([&] { IDM_RecentClick(path); }); });
    }
    if (list.entries().empty()) {
        QAction* none = IDM_Recent->addAction(tr("No recent catalogs"));
        none->setObjectName(QStringLiteral("IDM_RecentNone"));
        none->setEnabled(false);
    }
    IDM_Recent->addSeparator()->setObjectName(QStringLiteral("N6"));
    QAction* clear = IDM_Recent->addAction(tr("&Clear list"));
    clear->setObjectName(QStringLiteral("IDM_RecentClear"));
    clear->setEnabled(!list.entries().empty());
    connect(clear, &QAction::triggered, this, [this] { Guarded([this] { IDM_RecentClearClick(); }); });
}

void TMainForm::IDM_RecentClick(const std::string& fullPath)
{
    if (!isCatalogFile(fullPath)) {
        ShowMessage(tr("The catalog %1 is no longer there; it is taken off the list.").arg(PathString(fullPath)),
                    tr("Attention"), MsgIcon::Warning, MsgButtons::Ok, MsgAnswer::Ok, this);
        RecentList list = LoadRecentCatalogs();
        if (list.remove(fullPath))
            SaveRecentCatalogs(list);
        return;
    }
    // As Open does, with the file already chosen.
    ApplyEnabling(EnableEvent::OpenCommand);
    if (!SaveChanges())
        return;
    AutoOpening = false;
    const std::string name = currentFileFor(fullPath, CurrentDirectory());
    if (FitsCurrentFile(name))
        OpenForm->OpenFile(name, fullPath);
}

void TMainForm::IDM_RecentClearClick()
{
    SaveRecentCatalogs(RecentList());
}
