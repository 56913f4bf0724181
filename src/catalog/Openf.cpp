#include "catalog/Openf.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogFile.h"
#include "catalog/DirectoryListing.h"
#include "catalog/Document.h"
#include "catalog/FormParts.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"

#include <QApplication>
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
    setWindowTitle(QStringLiteral("Open file"));

    OpenImage = MakeFormImage(this, "OpenImage", QStyle::SP_DialogOpenButton);

    SelectLabel = new QLabel(QStringLiteral("Select the file to open (*.qly)"), this);
    SelectLabel->setObjectName(QStringLiteral("SelectLabel"));

    FileListBox = new QListWidget(this);
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    FileListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    FileListBox->setIconSize(QSize(16, 16));
    FileListBox->setMinimumSize(260, 160);

    auto* grid = new QGridLayout(this);
    grid->addWidget(OpenImage, 0, 0, Qt::AlignTop);
    grid->addWidget(SelectLabel, 0, 1);
    grid->addWidget(FileListBox, 1, 0, 1, 2);
    const OkCancelButtons buttons = AddOkCancel(this, grid, 2, 2, [this] { OkBitBtnClick(); }, [this] { CancelBitBtnClick(); });
    OkBitBtn = buttons.ok;
    CancelBitBtn = buttons.cancel;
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
            ShowMessage(QStringLiteral("Select a catalog to open."), QStringLiteral("Attention"), MsgIcon::Warning,
                        MsgButtons::Ok, MsgAnswer::Ok, this);
            FileListBox->setFocus();
            return false;
        }
        name = chosen.front()->data(NameBytesRole).toByteArray().toStdString();
        path = m_directory.ends_with('/') ? m_directory + name : m_directory + '/' + name;
    }

    CatalogTree loaded;
    const CatalogReadResult result = ReadCatalog(path, loaded);
    hide();
    reject();
    if (!result.ok()) {
        if (result.status == CatalogReadStatus::CannotOpen)
            ShowMessage(QStringLiteral("Cannot open ") + ToQString(name), QStringLiteral("Attention"), MsgIcon::Warning);
        for (const char* message : result.messages)
            ShowMessage(QString::fromLatin1(message), QStringLiteral("Attention"), MsgIcon::Warning);
        return false;
    }

    TMainForm& main = *MainForm;
    main.ApplyEnabling(EnableEvent::OpeningBeforeLoad);
    main.DisposeNodes();
    main.Tree.ReplaceWith(loaded);
    // The catalog the changes belonged to is gone; the user has been asked.
    Modified = false;
    CurrentFile = name;
    ShowCurrentFileInTitle();
    main.ApplyEnabling(EnableEvent::OpenedAfterLoad);
    main.OutlineClick();
    return true;
}

