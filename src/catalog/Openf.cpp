#include "catalog/Openf.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogFile.h"
#include "catalog/DirectoryListing.h"
#include "catalog/Document.h"
#include "catalog/FormParts.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "settings/RecentList.h"
#include "settings/UserState.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

TOpenForm* OpenForm = nullptr;

TOpenForm::TOpenForm(QWidget* parent) : TForm(parent), m_directory(CurrentDirectory())
{
    setObjectName(QStringLiteral("OpenForm"));
    setWindowTitle(tr("Open file"));

    OpenImage = MakeFormImage(this, "OpenImage", QStyle::SP_DialogOpenButton);

    SelectLabel = new QLabel(tr("Select the file to open (*.qly)"), this);
    SelectLabel->setObjectName(QStringLiteral("SelectLabel"));

    FileListBox = new QListWidget(this);
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    FileListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    FileListBox->setIconSize(QSize(16, 16));
    FileListBox->setMinimumSize(260, 160);
    // With no entry chosen at first the list draws no focus of its own; its
    // frame shows that the keys go to it.
    FileListBox->setStyleSheet(QStringLiteral("QListWidget:focus { border: 2px solid palette(highlight); }"));
    SelectLabel->setBuddy(FileListBox);
    FileListBox->setAccessibleName(tr("Catalogs"));

    // An entry opens on double-click as on Ok.
    connect(FileListBox, &QListWidget::itemDoubleClicked, this, [this] { Guarded([this] { OkBitBtnClick(); }); });

    // Says which folder the list shows, since it is not always the one the user thinks of.
    DirectoryLabel = new QLabel(this);
    DirectoryLabel->setObjectName(QStringLiteral("DirectoryLabel"));
    DirectoryLabel->setTextFormat(Qt::PlainText);
    DirectoryLabel->setText(tr("In %1").arg(ToQString(m_directory)));
    DirectoryLabel->setToolTip(DirectoryLabel->text());
    DirectoryLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    BrowseBitBtn = new QPushButton(tr("&Browse…"), this);
    BrowseBitBtn->setObjectName(QStringLiteral("BrowseBitBtn"));
    BrowseBitBtn->setAutoDefault(false);
    connect(BrowseBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { BrowseBitBtnClick(); }); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(OpenImage, 0, 0, Qt::AlignTop);
    grid->addWidget(SelectLabel, 0, 1);
    grid->addWidget(FileListBox, 1, 0, 1, 2);
    grid->addWidget(DirectoryLabel, 2, 0, 1, 2);
    const OkCancelButtons buttons = AddOkCancel(this, grid, 3, 2, [this] { OkBitBtnClick(); }, [this] { CancelBitBtnClick(); });
    OkBitBtn = buttons.ok;
    CancelBitBtn = buttons.cancel;
    // Browse stands at the left of the row of Ok and Cancel.
    static_cast<QBoxLayout*>(grid->itemAtPosition(3, 0)->layout())->insertWidget(0, BrowseBitBtn);
    fixSize();
}

namespace {
// Each entry keeps the name's own bytes: what it shows may not give them back.
constexpr int NameBytesRole = Qt::UserRole;
} // namespace

QString TOpenForm::Directory() const { return PathString(m_directory); }

void TOpenForm::FormActivate()
{
    // Read afresh each time, so that catalogs saved meanwhile show up. Qt's
    // own listing leaves out names that are not UTF-8.
    FileListBox->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    std::vector<std::pair<QString, std::string>> entries;
    for (std::string& name : CatalogNamesIn(m_directory)) {
        QString shown = ToQString(name);
        entries.emplace_back(std::move(shown), std::move(name));
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& [shown, name] : entries) {
        auto* item = new QListWidgetItem(icon, shown, FileListBox);
        item->setData(NameBytesRole, QByteArray(name.data(), qsizetype(name.size())));
    }
    // Through the view, so that it counts as chosen: otherwise the list makes
    // its first entry current when it takes the focus, and the first Down
    // would pick the second file.
    FileListBox->setCurrentIndex(QModelIndex());
    FileListBox->clearSelection();
    FileListBox->setFocus();
}

void TOpenForm::CancelBitBtnClick() { reject(); }

bool TOpenForm::OkBitBtnClick()
{
    std::string name;
    std::string path;
    if (AutoOpening) {
        name = LastFile;
        path = LastFile;
    } else {
        const QList<QListWidgetItem*> chosen = FileListBox->selectedItems();
        if (chosen.isEmpty()) {
            ShowMessage(tr("Select a catalog to open."), tr("Attention"), MsgIcon::Warning, MsgButtons::Ok,
                        MsgAnswer::Ok, this);
            FileListBox->setFocus();
            return false;
        }
        name = chosen.front()->data(NameBytesRole).toByteArray().toStdString();
        path = m_directory.ends_with('/') ? m_directory + name : m_directory + '/' + name;
    }

    return OpenFile(name, path);
}

void TOpenForm::BrowseBitBtnClick()
{
    QFileDialog dialog(this, tr("Open catalog"), PathString(m_directory), tr("Quillery catalogs (*.qly)"));
    dialog.setObjectName(QStringLiteral("BrowseDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string path = absolutePath(PathBytes(dialog.selectedFiles().front()), CurrentDirectory());
    const std::string name = currentFileFor(path, CurrentDirectory());
    if (FitsCurrentFile(name))
        OpenFile(name, path);
}

bool TOpenForm::OpenFile(const std::string& name, const std::string& path)
{
    hide();
    reject();
    return MainForm->LoadCatalog(name, path, TMainForm::LoadKind::Open);
}

