#include "mainwin/RelinkForm.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/QtText.h"
#include "catalog/Relink.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/OutlineModel.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

TRelinkForm::TRelinkForm(TMainForm& main, CatalogNode& folder)
    : QDialog(&main), m_main(main), m_folder(main.Tree.Ref(folder))
{
    setObjectName(QStringLiteral("RelinkForm"));
    setWindowTitle(tr("Relink folder \u201C%1\u201D").arg(ToQString(folder.Text().view())));

    // The branch is one run of the depth-first order behind the folder.
    std::vector<std::string_view> missing;
    CatalogNode* n = &folder;
    for (std::int32_t k = main.Tree.BranchSize(folder) - 1; k > 0; --k) {
        n = main.Tree.Next(n);
        if (!MissingMarks::isFile(n))
            continue;
        m_items.push_back(main.Tree.Ref(*n));
        m_paths.add(n->Data()->Path.view());
        if (main.Marks->stateOf(n) == FileState::Missing)
            missing.push_back(n->Data()->Path.view());
    }
    // Where the missing files were is the likely old folder; with none missing, where they all are.
    std::string from = MostCommonFolder(missing);
    if (from.empty()) {
        std::vector<std::string_view> all;
        all.reserve(m_paths.size());
        for (std::size_t i = 0; i < m_paths.size(); ++i)
            all.push_back(m_paths[i]);
        from = CommonFolder(all);
    }

    auto* fromLabel = new QLabel(tr("&Old folder:"), this);
    FromEdit = new QLineEdit(from.empty() ? QString() : PathString(from), this);
    FromEdit->setObjectName(QStringLiteral("FromEdit"));
    fromLabel->setBuddy(FromEdit);
    auto* toLabel = new QLabel(tr("&New folder:"), this);
    ToEdit = new QLineEdit(this);
    ToEdit->setObjectName(QStringLiteral("ToEdit"));
    toLabel->setBuddy(ToEdit);
    BrowseBtn = new QPushButton(tr("&Browse\u2026"), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    PreviewLabel = new QLabel(this);
    PreviewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    PreviewLabel->setTextFormat(Qt::PlainText);
    PreviewLabel->setWordWrap(true);
    OkBitBtn = new QPushButton(tr("&Relink"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(tr("&Cancel"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));

    auto* grid = new QGridLayout;
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(FromEdit, 0, 1, 1, 2);
    grid->addWidget(toLabel, 1, 0);
    grid->addWidget(ToEdit, 1, 1);
    grid->addWidget(BrowseBtn, 1, 2);
    grid->setColumnMinimumWidth(1, 320);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(CancelBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(PreviewLabel);
    layout->addLayout(buttons);

    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(150);
    connect(m_typing, &QTimer::timeout, this, [this] { UpdatePreview(); });
    for (QLineEdit* e : {FromEdit, ToEdit})
        connect(e, &QLineEdit::textChanged, this, [this] {
            OkBitBtn->setEnabled(false);
            m_typing->start();
        });
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OkBitBtnClick(); }); });
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { Guarded([this] { BrowseBtnClick(); }); });
    // Another catalog read in meanwhile: these items are gone.
    connect(main.OutlineItems, &QAbstractItemModel::modelAboutToBeReset, this, &QDialog::reject);
    UpdatePreview();
    ToEdit->setFocus();
}

TRelinkForm::Count TRelinkForm::count() const
{
    Count c;
    const std::optional<std::string> from = FolderPrefix(PathBytes(FromEdit->text()));
    const std::optional<std::string> to = FolderPrefix(PathBytes(ToEdit->text()));
    if (!from || !to || *from == *to)
        return c;
    // Counted without making the new paths: a branch may hold a million.
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        if (const std::string_view path = m_paths[i]; UnderFolder(path, *from))
            ++(path.size() - from->size() + to->size() <= ShortString::MaxLength ? c.changed : c.tooLong);
    return c;
}

void TRelinkForm::UpdatePreview()
{
    m_typing->stop();
    const Count c = count();
    const QLocale locale;
    const auto total = static_cast<qlonglong>(m_paths.size());
    if (total == 0) {
        PreviewLabel->setText(tr("This folder holds no file references."));
        OkBitBtn->setEnabled(false);
        return;
    }
    QString text = tr("%1 of %Ln reference(s) in this folder would change", nullptr,
                      static_cast<int>(std::min<qlonglong>(total, INT_MAX)))
                       .arg(locale.toString(qlonglong(c.changed)));
    if (c.tooLong > 0)
        text += QLatin1Char('\n') + tr("%Ln would be longer than 255 bytes and stay as they are.", nullptr,
                                        static_cast<int>(std::min<std::size_t>(c.tooLong, INT_MAX)));
    PreviewLabel->setText(text);
    OkBitBtn->setEnabled(c.changed > 0);
}

void TRelinkForm::BrowseBtnClick()
{
    const QString start = ToEdit->text().isEmpty() ? FromEdit->text() : ToEdit->text();
    const QString dir = QFileDialog::getExistingDirectory(this, tr("New folder"), start);
    if (!dir.isEmpty())
        ToEdit->setText(dir);
}

void TRelinkForm::OkBitBtnClick()
{
    const std::optional<std::string> from = FolderPrefix(PathBytes(FromEdit->text()));
    const std::optional<std::string> to = FolderPrefix(PathBytes(ToEdit->text()));
    if (!from || !to) {
        ShowMessage(tr("Both folders must be full paths, starting with \u201C/\u201D."), tr("Attention"), MsgIcon::Warning);
        return;
    }
    std::vector<CatalogEditor::NewPath> relinks;
    std::vector<std::string> tooLong;
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        CatalogNode* n = m_main.Tree.Find(m_items[i]);
        if (!n || !MissingMarks::isFile(n) || n->Data()->Path != m_paths[i])
            continue;
        std::optional<std::string> moved = MapPath(m_paths[i], *from, *to);
        if (!moved)
            continue;
        if (!StorablePath(*moved))
            tooLong.push_back(std::move(*moved));
        else
            relinks.push_back({n, std::move(*moved), std::nullopt});
    }
    try {
        m_main.Record(m_main.Editor.Relink(std::move(relinks)));
    } catch (const EditRefused& refused) {
        m_main.ShowRefusal(refused);
        return;
    }
    m_main.OutlineClick();
    accept();
    if (!tooLong.empty())
        ShowMessage(TMainForm::TooLongMessage(tooLong, true), tr("Error"), MsgIcon::Warning);
}
