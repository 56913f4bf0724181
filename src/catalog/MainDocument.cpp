#include "mainwin/Main.h"

#include "app/MsgBox.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "catalog/QtText.h"
#include "catalog/Savef.h"

#include <QLabel>
#include <QPlainTextEdit>

void ShowCurrentFileInTitle()
{
    MainForm->setWindowTitle(QStringLiteral("Quillery - ") + ToQString(CurrentFile));
}

bool TMainForm::SaveChanges()
{
    if (!Modified)
        return true;
    const MsgAnswer answer = ShowMessage(QStringLiteral("Save changes to ") + ToQString(CurrentFile) + QLatin1Char('?'),
                                         QStringLiteral("Confirm"), MsgIcon::Question, MsgButtons::YesNoCancel,
                                         MsgAnswer::Yes, this);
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
    PathPanel->clear();
    DMemo->clear();
    DisposeNodes();
    Tree.Clear();
    CurrentFile = UntitledName;
    Modified = false;
    PopupMenu = nullptr;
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
    DisposeNodes();
    Modified = false;
    ExitRequested = true;
    close();
}

bool TMainForm::QueryClose()
{
    // However the window is closed, unsaved changes get the same question as Exit.
    if (!SaveChanges())
        return false;
    DisposeNodes();
    Modified = false;
    return true;
}

bool FitsCurrentFile(const std::string& name)
{
    if (name.size() <= 255)
        return true;
    ShowMessage(QStringLiteral("Cannot open ") + PathString(name) +
                    QStringLiteral(": its name is longer than 255 bytes."),
                QStringLiteral("Attention"), MsgIcon::Warning);
    return false;
}
