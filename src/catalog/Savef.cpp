#include "catalog/Savef.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/FormParts.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TSaveForm* SaveForm = nullptr;

TSaveForm::TSaveForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SaveForm"));
    setWindowTitle(QStringLiteral("Save file"));

    SaveImage = MakeFormImage(this, "SaveImage", QStyle::SP_DialogSaveButton);

    SaveLabel = new QLabel(QStringLiteral("Enter the file name"), this);
    SaveLabel->setObjectName(QStringLiteral("SaveLabel"));

    SaveEdit = new QLineEdit(this);
    SaveEdit->setObjectName(QStringLiteral("SaveEdit"));
    SaveEdit->setMinimumWidth(260);

    auto* grid = new QGridLayout(this);
    grid->addWidget(SaveImage, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(SaveLabel, 0, 1);
    grid->addWidget(SaveEdit, 1, 1);
    const OkCancelButtons buttons = AddOkCancel(this, grid, 2, 2, [this] { OkBitBtnClick(); }, [this] { CancelBitBtnClick(); });
    OkBitBtn = buttons.ok;
    CancelBitBtn = buttons.cancel;
    fixSize();
}

void TSaveForm::FormActivate()
{
    SaveEdit->setText(PathString(CurrentFile));
    SaveEdit->setFocus();
}

void TSaveForm::CancelBitBtnClick() { reject(); }

bool TSaveForm::SaveFile() { return SaveFile(CurrentFile); }

bool TSaveForm::SaveFile(const std::string& fileName)
{
    const CatalogWriteResult result = WriteCatalog(MainForm->Tree, fileName);
    if (!result.ok) {
        ShowMessage(QStringLiteral("Cannot save ") + PathString(fileName) + QStringLiteral(": ") +
                        QString::fromLocal8Bit(result.reason.c_str()),
                    QStringLiteral("Error"), MsgIcon::Warning);
        return false;
    }
    Modified = false;
    return true;
}

void TSaveForm::OkBitBtnClick()
{
    // Taken as typed: no extension added, nothing trimmed.
    const std::string name = FromQString(SaveEdit->text(), 255);
    // A save that fails leaves the document under its old name.
    if (SaveFile(name)) {
        CurrentFile = name;
        ShowCurrentFileInTitle();
        MainForm->ApplyEnabling(EnableEvent::Named);
    }
    accept();
}
