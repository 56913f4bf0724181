/*
 * Asks for an old and a new folder and has the main form relink the references of one branch from
 * the first to the second. The constructor starts a timer that runs gatherSlice until the branch's
 * items and paths are copied into m_items and m_paths; gathered then guesses the old folder and
 * shows the first count. A set m_cursor means the branch is still being read, and no count is made
 * until it is null. Counting and relinking work on the copies, in which one index names the same
 * reference in both lists.
 */
#include "mainwin/RelinkForm.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/OffThread.h"
#include "catalog/QtText.h"
#include "catalog/Relink.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/OutlineModel.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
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

    auto* fromLabel = new QLabel(tr("&Old folder:"), this);
    FromEdit = new QLineEdit(this);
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

    // Each change of text starts the 150 ms anew, so the paths are counted once typing pauses, not
    // at each key.
    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(150);
    connect(m_typing, &QTimer::timeout, this, [this] { UpdatePreview(); });
    for (QLineEdit* e : {FromEdit, ToEdit})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // The count on show no longer fits the folders; the button stays off until
            // UpdatePreview has counted for the new text.
            OkBitBtn->setEnabled(false);
            if (!m_cursor)
                m_typing->start();
        });
    // A folder the user typed is not replaced by the guess.
    connect(FromEdit, &QLineEdit::textEdited, this, [this] { m_fromTyped = true; });
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OkBitBtnClick(); }); });
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { Guarded([this] { BrowseBtnClick(); }); });
    // Another catalog read in meanwhile: these items are gone.
    connect(main.OutlineItems, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // m_cursor points into the tree that is about to go, so the walk must end before anything
        // else runs.
        m_gather->stop();
        m_cursor = nullptr;
        reject();
    });
    ToEdit->setFocus();

    // The branch is one run of the depth-first order behind the folder.
    m_cursor = &folder;
    // The folder itself is not visited: gatherSlice steps on before it looks. A branch of 3 with
    // its folder leaves 2 steps, and a folder without children goes straight to gathered in the
    // first slice.
    m_left = main.Tree.BranchSize(folder) - 1;
    m_gather = new QTimer(this);
    // An interval of 0 fires whenever the event loop has nothing else waiting, so the window
    // paints and takes typing between slices.
    m_gather->setInterval(0);
    connect(m_gather, &QTimer::timeout, this, [this] { Guarded([this] { gatherSlice(); }); });
    connect(this, &QDialog::finished, m_gather, &QTimer::stop);
    PreviewLabel->setText(tr("Counting the references in this folder\u2026"));
    OkBitBtn->setEnabled(false);
    m_gather->start();
}

void TRelinkForm::gatherSlice()
{
    constexpr qint64 SliceNs = 8'000'000;
    QElapsedTimer slice;
    slice.start();
    // Paths from here on are this slice's; the earlier ones are already summed up in m_common.
    const std::size_t first = m_paths.size();
    for (int k = 1; m_left > 0; ++k) {
        m_cursor = m_main.Tree.Next(m_cursor);
        --m_left;
        if (MissingMarks::isFile(m_cursor)) {
            // The path is added further down, so the present size is the index it will get.
            if (m_main.Marks->stateOf(m_cursor) == FileState::Missing)
                m_missing.push_back(static_cast<std::uint32_t>(m_paths.size()));
            m_items.push_back(m_main.Tree.Ref(*m_cursor));
            m_paths.add(m_cursor->Data()->Path.view());
        }
        // The clock is read once in 1024 items, so a slice takes at least that many, if there are
        // any left, and ends at the first such check past 8 ms.
        if (k % 1024 == 0 && slice.nsecsElapsed() > SliceNs)
            break;
    }
    // The folder of them all, slice by slice; a folder with a "/" behind it
    // stands for itself among the paths.
    std::vector<std::string_view> slicePaths;
    slicePaths.reserve(m_paths.size() - first + 1);
    const std::string common = m_common + '/';
    // Before the first path m_common is empty, and the "/" made of it would stand for the root
    // folder and spoil the result.
    if (first > 0)
        slicePaths.push_back(common);
    for (std::size_t i = first; i < m_paths.size(); ++i)
        slicePaths.push_back(m_paths[i]);
    // A branch that has shown no file yet leaves m_common empty.
    if (!slicePaths.empty())
        m_common = CommonFolder(slicePaths);
    if (m_left > 0)
        return;
    m_gather->stop();
    // Cleared before gathered runs, as the UpdatePreview it calls does nothing while m_cursor is
    // set.
    m_cursor = nullptr;
    gathered();
}

void TRelinkForm::gathered()
{
    // Where the missing files were is the likely old folder; with none
    // missing, where they all are. The guess reads a sample of the missing,
    // spread over them as the guess itself would spread it.
    std::string from = m_common;
    if (!m_missing.empty()) {
        constexpr std::size_t Sample = 10000;
        std::vector<std::string_view> sample;
        const std::size_t n = std::min(m_missing.size(), Sample);
        sample.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            // Up to 10000 missing files are all taken. Beyond that, the multiplication scatters
            // the picks: of 20000, k = 1 takes entry 15761 and k = 2 entry 11522. The product
            // outgrows 32 bits, hence the 64-bit k.
            const std::size_t i = m_missing.size() <= Sample
                                      ? k
                                      : static_cast<std::size_t>((std::uint64_t(k) * 2654435761u) % m_missing.size());
            sample.push_back(m_paths[m_missing[i]]);
        }
        from = MostCommonFolder(sample, 0);
    }
    // Setting the text from here emits textChanged but not textEdited, so the guess does not count
    // as typed. A branch without files has no guess and leaves the field alone.
    if (!m_fromTyped && !from.empty())
        FromEdit->setText(PathString(from));
    // Counts at once and stops the typing timer that setting the guess has just started.
    UpdatePreview();
}

TRelinkForm::~TRelinkForm()
{
    // Both can be as long as the branch, so they are moved, not copied, into one holder and handed
    // over for release.
    ReleaseOffThread(std::make_shared<std::pair<std::vector<ItemRef>, PathSnapshot>>(std::move(m_items), std::move(m_paths)));
}

// Returns zeros when a field is no usable folder or both are the same, which keeps the button off.
// The new length comes from sizes alone: a path of 250 bytes with an old prefix of 10 and a new
// one of 15 makes 255 and fits; with 16 it makes 256 and is too long. UnderFolder is asked first,
// so the subtraction cannot go below zero.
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
    // A direct call takes the place of the waiting one, so the same text is not counted twice.
    m_typing->stop();
    if (m_cursor)
        return; // counted once the branch is read
    const Count c = count();
    const QLocale locale;
    const auto total = static_cast<qlonglong>(m_paths.size());
    if (total == 0) {
        PreviewLabel->setText(tr("This folder holds no file references."));
        OkBitBtn->setEnabled(false);
        return;
    }
    // tr puts the total in for %Ln and picks the plural form by it, then arg fills %1. The plural
    // number is an int, hence the cap.
    QString text = tr("%1 of %Ln reference(s) in this folder would change", nullptr,
                      static_cast<int>(std::min<qlonglong>(total, INT_MAX)))
                       .arg(locale.toString(qlonglong(c.changed)));
    if (c.tooLong > 0)
        text += QLatin1Char('\n') + tr("%Ln would be longer than 255 bytes and stay as they are.", nullptr,
                                        static_cast<int>(std::min<std::size_t>(c.tooLong, INT_MAX)));
    PreviewLabel->setText(text);
    // Paths that are too long do not block the rest: one that can change is enough.
    OkBitBtn->setEnabled(c.changed > 0);
}

void TRelinkForm::BrowseBtnClick()
{
    const QString start = ToEdit->text().isEmpty() ? FromEdit->text() : ToEdit->text();
    const QString dir = QFileDialog::getExistingDirectory(this, tr("New folder"), start);
    // A cancelled choice gives an empty string and leaves the field as it was. A chosen folder
    // goes through textChanged like typing, so the count follows.
    if (!dir.isEmpty())
        ToEdit->setText(dir);
}

void TRelinkForm::OkBitBtnClick()
{
    // Read afresh with the same conversion as in count(), so that what is relinked is what the
    // fields say now.
    const std::optional<std::string> from = FolderPrefix(PathBytes(FromEdit->text()));
    const std::optional<std::string> to = FolderPrefix(PathBytes(ToEdit->text()));
    if (!from || !to) {
        ShowMessage(tr("Both folders must be full paths, starting with \u201C/\u201D."), tr("Attention"), MsgIcon::Warning);
        return;
    }
    std::vector<std::string> tooLong;
    // Both lookups get the same index, so m_items and m_paths must stay in step. On false the
    // dialog stays open with its fields unchanged.
    if (!m_main.RelinkMoved(
            m_paths.size(), [this](std::size_t i) { return m_items[i]; }, [this](std::size_t i) { return m_paths[i]; },
            {*from, *to}, tooLong))
        return;
    // The relinking is done by now, so the dialog closes first and the paths left as they were are
    // reported after it.
    accept();
    if (!tooLong.empty())
        ShowMessage(TMainForm::TooLongMessage(tooLong, true), tr("Error"), MsgIcon::Warning);
}
