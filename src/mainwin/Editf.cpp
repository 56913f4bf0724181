/*
 * Shows the selected tree item's name and description for editing and hands the edits to the
 * catalog's editor in one call. Activation fills the fields and OK reads them back. Both find the
 * item by the tree's selected index, so the selection has to stay the same in between.
 */
#include "mainwin/Editf.h"

#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/ShortEdit.h"

TEditForm* EditForm = nullptr;

TEditForm::TEditForm(QWidget* parent) : TFolderForm(parent, QStringLiteral("EditForm"), tr("Folder properties"))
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
    TMainForm& main = *MainForm;
    CatalogNode& item = main.Tree.Item(main.Tree.SelectedIndex());
    // An unedited text keeps its stored bytes, which need not be UTF-8.
    std::optional<ShortString> name, descr;
    // setText clears the modified flag, so a field the user left alone leaves its optional empty.
    if (NameEdit->isModified())
        name = ShortString::fromUtf8(FromQString(NameEdit->text()));
    if (item.Data() && DescrEdit->isModified())
        descr = ShortString(FromQString(DescrEdit->text()));
    main.Record(main.Editor.Change(item, std::move(name), std::move(descr)));
    main.OutlineClick();
    accept();
}
