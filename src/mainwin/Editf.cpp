#include "mainwin/Editf.h"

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
    if (!ShortEdit::allFit({NameEdit, DescrEdit}, this))
        return;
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
        SetModified(true);
    accept();
}
