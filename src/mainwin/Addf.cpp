#include "mainwin/Addf.h"

#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/ShortEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

TAddForm* AddForm = nullptr;

TAddForm::TAddForm(QWidget* parent)
    : TFolderForm(parent, QStringLiteral("AddForm"), QStringLiteral("Add new folder "))
{
    GroupBox1 = new QGroupBox(QStringLiteral(" Mode "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AddRadioButton = new QRadioButton(QStringLiteral(" Add"), GroupBox1);
    AddRadioButton->setObjectName(QStringLiteral("AddRadioButton"));
    AddRadioButton->setChecked(true);
    AddCRadioButton = new QRadioButton(QStringLiteral("Add child"), GroupBox1);
    AddCRadioButton->setObjectName(QStringLiteral("AddCRadioButton"));
    auto* modeLayout = new QHBoxLayout(GroupBox1);
    modeLayout->addWidget(AddRadioButton);
    modeLayout->addWidget(AddCRadioButton);

    Panel1 = addFields(QStringLiteral("Panel1"), GroupBox1);
    QFont bold = OkBitBtn->font();
    bold.setBold(true);
    OkBitBtn->setFont(bold);
    // The mode buttons come last, although they stand first.
    setTabOrder(CancelBitBtn, AddRadioButton);
    setTabOrder(AddRadioButton, AddCRadioButton);
    fixSize();
}

void TAddForm::FormActivate()
{
    // setText forgets the last showing's undo history; clear() would keep it.
    NameEdit->setText(QString());
    DescrEdit->setText(QString());
    NameEdit->setFocus();
}

void TAddForm::OkBitBtnClick()
{
    CatalogTree& tree = MainForm->Tree;
    TNodeData data;
    data.IsFile = 0;
    data.Descr = ShortString(FromQString(DescrEdit->text()));
    const std::int32_t i = tree.SelectedIndex();
    const std::string name = FromQString(NameEdit->text());
    const std::int32_t added = AddRadioButton->isChecked() ? tree.AddSibling(i, name, std::move(data))
                                                           : tree.AddChild(i, name, std::move(data));
    CurData = added != 0 ? tree.Item(added).Data() : nullptr;
    accept();
    // A failed add (too deep) has shown its message already; the rest goes on as after an add.
    MainForm->OutlineClick();
    SetModified(true);
}
