#include "mainwin/Main.h"

#include "app/MsgBox.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Addf.h"
#include "mainwin/Editf.h"
#include "mainwin/OutlineModel.h"
#include "shell/Filef.h"
#include "shell/ShellServices.h"

void TMainForm::IDM_AddClick()
{
    if (const std::int32_t i = Tree.SelectedIndex(); i != 0) {
        CurData = Tree.Item(i).Data();
        if (CurData && CurData->IsFile != 0) {
            ShowMessage(tr("Cannot add to the file!"), tr("Error"), MsgIcon::Warning);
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
    if (!CurData || CurData->IsFile == 0)
        EditForm->ShowModal();
    else if (FileFound(item))
        FileForm->ShowModal();
}

void TMainForm::IDM_DeleteClick()
{
    const std::int32_t i = Tree.SelectedIndex();
    CatalogNode& item = Tree.Item(i);
    // A caption holds at most 255 bytes, as every text of the program.
    const QString caption =
        ToQString(FromQString(tr("Deleting %1").arg(ToQString(item.Text().view())), ShortString::MaxLength));
    CurData = item.Data();
    const bool isFile = CurData && CurData->IsFile != 0;
    QString question = isFile ? tr("Are you sure to delete this file?") : tr("Are you sure to delete this folder?");
    // Items the find bar's filter hides go too: they are named, as nothing shows them.
    if (const std::int32_t hidden = isFile ? 0 : OutlineItems->hiddenIn(item); hidden > 0)
        question = tr("Are you sure to delete this folder and the %Ln hidden item(s) in it?", nullptr, hidden);
    if (ShowMessage(question, caption, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No, this) != MsgAnswer::Yes)
        return;
    // The whole branch goes; only the catalog changes, no file on disk.
    Record(Editor.Delete(item));
    OutlineClick();
}
