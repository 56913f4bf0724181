/*
 * Builds the common body of a dialog and leaves the meaning of Ok to the derived class. The
 * constructor sets only the object name and title, so the edit and button pointers stay null until
 * the derived class calls addFields. From then on a click on Ok runs the derived OkBitBtnClick,
 * while Cancel is settled here.
 */
#include "mainwin/FolderForm.h"

#include "app/Application.h"
#include "mainwin/ShortEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFolderForm::TFolderForm(QWidget* parent, const QString& name, const QString& caption) : TForm(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
}

// Call this once per dialog: it installs the top-level layout, and Qt refuses a second one on the
// same widget.
QFrame* TFolderForm::addFields(const QString& panelName, QWidget* top)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(panelName);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    NameEdit = new ShortEdit(panel);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMinimumWidth(300);
    DescrEdit = new ShortEdit(panel);
    DescrEdit->setObjectName(QStringLiteral("DescrEdit"));
    auto* nameLabel = new QLabel(tr("Name"), panel);
    nameLabel->setBuddy(NameEdit);
    auto* descrLabel = new QLabel(tr("Description"), panel);
    descrLabel->setBuddy(DescrEdit);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(nameLabel);
    panelLayout->addWidget(NameEdit);
    panelLayout->addWidget(descrLabel);
    panelLayout->addWidget(DescrEdit);

    QStyle* style = QApplication::style();
    OkBitBtn = new QPushButton(style->standardIcon(QStyle::SP_DialogOkButton), tr("O&k"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(style->standardIcon(QStyle::SP_DialogCancelButton), tr("&Cancel"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(CancelBitBtn);

    // Adding top here makes the dialog its parent, so it is deleted with the dialog.
    auto* layout = new QVBoxLayout(this);
    if (top)
        layout->addWidget(top);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    setTabOrder(NameEdit, DescrEdit);
    setTabOrder(DescrEdit, OkBitBtn);
    setTabOrder(OkBitBtn, CancelBitBtn);

    // The virtual call is resolved at the click, so the derived override runs. That override must
    // close the dialog itself, as nothing here accepts it.
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OkBitBtnClick(); }); });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });
    return panel;
}

void TFolderForm::CancelBitBtnClick() { reject(); }
