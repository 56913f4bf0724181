#include "catalog/Savef.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogDocument.h"
#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/FileStamp.h"
#include "catalog/FormParts.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "settings/UserState.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <cerrno>

#include <sys/stat.h>

TSaveForm* SaveForm = nullptr;

namespace {

// What the typed name is instead of a file (a folder, a device), or nullptr.
const char* NotAFile(const QString& typed)
{
    struct stat st {};
    return ::stat(PathBytes(typed).c_str(), &st) == 0 ? NotAFileReason(st.st_mode) : nullptr;
}

// A bare name gets the catalogs' extension, so that Open lists the file; a
// name with any extension of its own is kept. A leading dot only hides a file.
// A name that is there as something else than a file (a device, a folder) is
// what the user pointed at: it is refused as typed, not saved beside it.
QString WithCatalogExtension(const QString& typed)
{
    const QString base = typed.section(QLatin1Char('/'), -1);
    if (base.isEmpty() || base.lastIndexOf(QLatin1Char('.')) > 0 || NotAFile(typed))
        return typed;
    return typed + QStringLiteral(".qly");
}

// True when saving under name would replace a file other than the one the
// open catalog was read from or saved to. A link to nothing replaces nothing.
bool ReplacesAnotherFile(const CatalogDocument& document, const std::string& name)
{
    struct stat target {};
    if (::stat(name.c_str(), &target) != 0)
        return false;
    if (!document.hasFile())
        return true;
    struct stat open {};
    return ::stat(CurrentFile.c_str(), &open) != 0 || open.st_dev != target.st_dev || open.st_ino != target.st_ino;
}

} // namespace

TSaveForm::TSaveForm(CatalogDocument& document, QWidget* parent) : TForm(parent), m_document(document)
{
    setObjectName(QStringLiteral("SaveForm"));
    setWindowTitle(tr("Save file"));

    SaveImage = MakeFormImage(this, "SaveImage", QStyle::SP_DialogSaveButton);

    SaveLabel = new QLabel(tr("Enter the file name"), this);
    SaveLabel->setObjectName(QStringLiteral("SaveLabel"));

    SaveEdit = new QLineEdit(this);
    SaveEdit->setObjectName(QStringLiteral("SaveEdit"));
    SaveEdit->setMinimumWidth(260);
    SaveLabel->setBuddy(SaveEdit);
    SaveEdit->setAccessibleName(tr("File name"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(SaveImage, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(SaveLabel, 0, 1);
    grid->addWidget(SaveEdit, 1, 1);
    const OkCancelButtons buttons = AddOkCancel(this, grid, 2, 2, [this] { OkBitBtnClick(); }, [this] { CancelBitBtnClick(); });
    OkBitBtn = buttons.ok;
    CancelBitBtn = buttons.cancel;
    BrowseBitBtn = new QPushButton(tr("&Browse…"), this);
    BrowseBitBtn->setObjectName(QStringLiteral("BrowseBitBtn"));
    BrowseBitBtn->setAutoDefault(false);
    connect(BrowseBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { BrowseBitBtnClick(); }); });
    // Browse stands at the left of the row of Ok and Cancel, as in the open dialog.
    static_cast<QBoxLayout*>(grid->itemAtPosition(2, 0)->layout())->insertWidget(0, BrowseBitBtn);
    setTabOrder(SaveEdit, BrowseBitBtn);
    setTabOrder(BrowseBitBtn, OkBitBtn);
    fixSize();
}

void TSaveForm::FormActivate()
{
    SaveEdit->setText(ToQString(CurrentFile));
    SaveEdit->setFocus();
}

void TSaveForm::CancelBitBtnClick() { reject(); }

void TSaveForm::BrowseBitBtnClick()
{
    const QFileInfo offered(SaveEdit->text());
    QFileDialog dialog(this, tr("Save catalog"), offered.absolutePath(), tr("Quillery catalogs (*.qly)"));
    dialog.setObjectName(QStringLiteral("BrowseDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Ok below asks about a file it would replace, in its own words, once.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(offered.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A file of the current directory keeps the bare name, as one typed would.
    const QFileInfo picked(dialog.selectedFiles().front());
    SaveEdit->setText(picked.absolutePath() == QDir::currentPath() ? picked.fileName() : picked.absoluteFilePath());
    OkBitBtnClick();
}

bool TSaveForm::SaveFile() { return SaveFile(CurrentFile); }

bool TSaveForm::SaveFile(const std::string& fileName)
{
    if (!MainForm->MayOverwrite(fileName))
        return false;
    FileStamp written;
    const CatalogWriteResult result = MainForm->WriteCatalogTo(fileName, &written);
    if (result.error == ECANCELED)
        return false; // the user stopped it; the old file is as it was
    if (!result) {
        ShowMessage(tr("Cannot save %1: %2").arg(PathString(fileName), CoreText(result.reason)), tr("Error"),
                    MsgIcon::Warning);
        return false;
    }
    m_document.markSaved();
    RememberCatalog(fileName);
    MainForm->CatalogSaved(fileName, written);
    return true;
}

void TSaveForm::OkBitBtnClick()
{
    // Nothing trimmed; only a bare name gets the extension.
    const QString typed = WithCatalogExtension(SaveEdit->text());
    // Left as offered, the open catalog's name keeps its bytes, UTF-8 or not.
    const bool offered = typed == ToQString(CurrentFile);
    // No and a refused name keep the dialog open for another name, as file
    // dialogs do.
    if (!offered && typed.toUtf8().size() > 255) {
        ShowMessage(tr("The name is longer than 255 bytes. Please shorten it."), tr("Error"), MsgIcon::Warning,
                    MsgButtons::Ok, MsgAnswer::Ok, this);
        SaveEdit->setFocus();
        return;
    }
    if (const char* notAFile = NotAFile(typed)) {
        ShowMessage(tr("Cannot save %1: %2").arg(typed, CoreText(notAFile)), tr("Error"), MsgIcon::Warning,
                    MsgButtons::Ok, MsgAnswer::Ok, this);
        SaveEdit->setFocus();
        return;
    }
    const std::string name = StoredUnlessEdited(typed, CurrentFile);
    if (ReplacesAnotherFile(m_document, name) &&
        ShowMessage(tr("%1 already exists. Replace it?").arg(typed), tr("Confirm"), MsgIcon::Question,
                    MsgButtons::YesNo, MsgAnswer::No, this) != MsgAnswer::Yes) {
        SaveEdit->setFocus();
        return;
    }
    // A save that fails leaves the document under its old name.
    if (SaveFile(name)) {
        m_document.setName(name, true);
        ShowCurrentFileInTitle();
        MainForm->ApplyEnabling(EnableEvent::Named);
    }
    accept();
}
