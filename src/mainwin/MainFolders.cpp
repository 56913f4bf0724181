#include "mainwin/Main.h"

#include "mainwin/FindBar.h"

#include "app/MsgBox.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Addf.h"
#include "mainwin/Editf.h"
#include "shell/Filef.h"
#include "shell/ShellServices.h"

void TMainForm::IDM_AddClick()
{
    if (const std::int32_t i = Tree.SelectedIndex(); i != 0) {
        CurData = Tree.Item(i).Data();
        if (CurData && CurData->IsFile != 0) {
            ShowMessage(QStringLiteral("Cannot add to the file!"), QStringLiteral("Error"), MsgIcon::Warning);
            return;
        }
    }
    AddForm->ShowModal();
}

void TMainForm::IDM_EditClick()
{
    // Disabled while the tree is empty; Item(0) would fail.
    CatalogNode& item = Tree.Item(Tree.SelectedIndex());
    CurData = item.Data();
    // A missing file's properties open too: its description is still to be read and changed.
    if (!CurData || CurData->IsFile == 0)
        EditForm->ShowModal();
    else
        FileForm->ShowModal();
}

void TMainForm::IDM_DeleteClick()
{
    const std::int32_t i = Tree.SelectedIndex();
    CatalogNode& item = Tree.Item(i);
    std::string caption = "Deleting ";
    caption += item.Text().view();
    caption.resize(utf8CutLength(caption, ShortString::MaxLength));
    CurData = item.Data();
    const bool isFile = CurData && CurData->IsFile != 0;
    QString question = isFile ? QStringLiteral("Are you sure to delete this file?")
                              : QStringLiteral("Are you sure to delete this folder?");
    // While the find bar hides items, say how much the branch holds beyond what shows.
    if (!isFile && FindBar->Filtering())
        question = QStringLiteral("Are you sure to delete this folder and the %1 items in it, shown or not?")
                       .arg(QLocale().toString(Tree.BranchSize(item) - 1));
    if (ShowMessage(question, ToQString(caption), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No, this) !=
        MsgAnswer::Yes)
        return;
    // The whole branch goes; only the catalog changes, no file on disk.
    Record(Editor.Delete(item));
    OutlineClick();
}
