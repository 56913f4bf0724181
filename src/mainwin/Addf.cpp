/*
 * Asks for the name and description of a new folder and adds it to the main form's catalog, beside
 * the current item or as its child. The constructor puts the mode buttons above the fields built
 * by the base form, and each showing starts with empty fields. OK passes the input to the main
 * form's Editor, records the resulting edit, closes the form and lets the main form respond
 * through OutlineClick.
 */
#include "mainwin/Addf.h"

#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "app/MsgBox.h"
#include "mainwin/Main.h"
#include "mainwin/ShortEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

TAddForm* AddForm = nullptr;

TAddForm::TAddForm(QWidget* parent) : TFolderForm(parent, QStringLiteral("AddForm"), tr("Add new folder "))
{
    GroupBox1 = new QGroupBox(tr(" Mode "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AddRadioButton = new QRadioButton(tr(" Add"), GroupBox1);
    AddRadioButton->setObjectName(QStringLiteral("AddRadioButton"));
    AddRadioButton->setChecked(true);
    AddCRadioButton = new QRadioButton(tr("Add child"), GroupBox1);
    AddCRadioButton->setObjectName(QStringLiteral("AddCRadioButton"));
    auto* modeLayout = new QHBoxLayout(GroupBox1);
    modeLayout->addWidget(AddRadioButton);
    modeLayout->addWidget(AddCRadioButton);

    Panel1 = addFields(QStringLiteral("Panel1"), GroupBox1);
    // font() returns a copy, so the bold one has to be set back on the button.
    QFont bold = OkBitBtn->font();
    bold.setBold(true);
    OkBitBtn->setFont(bold);
    // The mode buttons come last, although they stand first.
    setTabOrder(CancelBitBtn, AddRadioButton);
    setTabOrder(AddRadioButton, AddCRadioButton);
    fixSize();
}

// The mode buttons are not touched here, so the last chosen mode carries over to the next showing.
void TAddForm::FormActivate()
{
    // setText forgets the last showing's undo history; clear() would keep it.
    NameEdit->setText(QString());
    DescrEdit->setText(QString());
    NameEdit->setFocus();
}

void TAddForm::OkBitBtnClick()
{
    TMainForm& main = *MainForm;
    CatalogTree& tree = main.Tree;
    const std::int32_t i = tree.SelectedIndex();
    // Index 0 means that no item is selected; the root then takes its place.
    CatalogNode& at = i != 0 ? tree.Item(i) : tree.Root();
    try {
        // AddFolder runs before Record, so when it throws EditRefused, nothing is recorded.
        main.Record(main.Editor.AddFolder(at, AddCRadioButton->isChecked(),
                                          ShortString::fromUtf8(FromQString(NameEdit->text())),
                                          ShortString(FromQString(DescrEdit->text()))));
    } catch (const EditRefused& refused) {
        // Too deep: said as the tree says it; nothing changed.
        ShowErrorBox(CoreText(refused.what()));
    }
    // Reached after a refusal too, so the form closes in both cases.
    accept();
    main.OutlineClick();
}
