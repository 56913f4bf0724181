#include "mainwin/Editf.h"

#include "app/MsgBox.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/ShortEdit.h"

TEditForm* EditForm = nullptr;

TEditForm::TEditForm(QWidget* parent)
    : TFolderForm(parent, QStringLiteral("EditForm"), QStringLiteral("Folder properties"))
{
    PPanel = addFields(QStringLiteral("PPanel"), nullptr);
    fixSize();
}

void TEditForm::FormActivate()
{
    CatalogTree& tree = MainForm->Tree;
    CatalogNode& item = tree.Item(tree.SelectedIndex());
    NameEdit->setText(ToQString(item.Text().view()));
    CurData = item.Data();
    DescrEdit->setText(CurData ? ToQString(CurData->Descr.view()) : QString());
    DescrEdit->setCursorPosition(0); // shown from its start, not its end
    NameEdit->setFocus();
}

void TEditForm::OkBitBtnClick()
{
    // Only a text from a catalog made on Windows can be too long here: its
    // characters take more bytes in UTF-8 than they did there.
    for (ShortEdit* edit : {NameEdit, DescrEdit})
        if (edit->isModified() && !edit->fits()) {
            ShowMessage(QStringLiteral("The text is longer than 255 bytes. Please shorten it."), QStringLiteral("Error"),
                        MsgIcon::Warning, MsgButtons::Ok, MsgAnswer::Ok, this);
            edit->setFocus();
            return;
        }
    CatalogTree& tree = MainForm->Tree;
    CatalogNode& item = tree.Item(tree.SelectedIndex());
    // An unedited text keeps its stored bytes, which need not be UTF-8.
    if (NameEdit->isModified())
        tree.SetText(item, FromQString(NameEdit->text()));
    CurData = item.Data();
    if (CurData && DescrEdit->isModified())
        CurData->Descr = ShortString(FromQString(DescrEdit->text()));
    MainForm->OutlineClick();
    if (NameEdit->isModified() || DescrEdit->isModified())
        Modified = true;
    accept();
}
