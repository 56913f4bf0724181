/*
 * Moves the file references of one branch from an old folder to a new one and shows beforehand
 * what would change. The branch is read in short slices on the event loop into two parallel lists,
 * items and paths, from which a likely old folder is guessed. Once it is read, an edit of either
 * folder leads to a fresh count and, when some path would change, to a background look for the
 * files in their new places. The result in m_look decides which choices are offered and whether
 * Relink is enabled. Steps refer to a file by its position in the two lists, so both must keep the
 * same order.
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
#include "shell/ShellServices.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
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
    FoundRadioButton = new QRadioButton(tr("Relink only those &found in the new folder"), this);
    FoundRadioButton->setObjectName(QStringLiteral("FoundRadioButton"));
    AllRadioButton = new QRadioButton(tr("Relink &all of them"), this);
    AllRadioButton->setObjectName(QStringLiteral("AllRadioButton"));
    FoundRadioButton->hide();
    AllRadioButton->hide();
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
    layout->addWidget(FoundRadioButton);
    layout->addWidget(AllRadioButton);
    layout->addLayout(buttons);

    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    // Each further change starts the 150 ms anew, so the count over all paths runs once typing
    // pauses, not at every key.
    m_typing->setInterval(150);
    connect(m_typing, &QTimer::timeout, this, [this] { UpdatePreview(); });
    for (QLineEdit* e : {FromEdit, ToEdit})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // Relink goes off at the first changed character, because m_count and m_look still
            // describe the old text; showPreview decides when it comes back. While m_cursor is set
            // the branch is still being read and no timer is needed: gathered ends in
            // UpdatePreview anyway.
            OkBitBtn->setEnabled(false);
            if (!m_cursor)
                m_typing->start();
        });
    // A folder the user typed is not replaced by the guess.
    connect(FromEdit, &QLineEdit::textEdited, this, [this] { m_fromTyped = true; });
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OkBitBtnClick(); }); });
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    for (QRadioButton* r : {FoundRadioButton, AllRadioButton})
        connect(r, &QRadioButton::toggled, this, [this] { showPreview(); });
    m_lookWatch = new QTimer(this);
    m_lookWatch->setInterval(250);
    connect(m_lookWatch, &QTimer::timeout, this, [this] { watchLook(); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { Guarded([this] { BrowseBtnClick(); }); });
    // Another catalog read in meanwhile: these items are gone.
    connect(main.OutlineItems, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // m_cursor points into the tree that is about to go, so no slice may run after this and
        // the pointer is cleared before the dialog closes.
        m_gather->stop();
        m_cursor = nullptr;
        reject();
    });
    ToEdit->setFocus();

    // The branch is one run of the depth-first order behind the folder.
    m_cursor = &folder;
    // The size counts the folder itself: with three items below it the size is 4, and gatherSlice
    // steps three times.
    m_left = main.Tree.BranchSize(folder) - 1;
    m_gather = new QTimer(this);
    // With an interval of 0 the timer fires whenever the event loop has handled what was waiting,
    // so the dialog paints and takes input between slices.
    m_gather->setInterval(0);
    connect(m_gather, &QTimer::timeout, this, [this] { Guarded([this] { gatherSlice(); }); });
    // The dialog may close with the branch half read; finished comes for accept and reject alike.
    connect(this, &QDialog::finished, m_gather, &QTimer::stop);
    PreviewLabel->setText(tr("Counting the references in this folder\u2026"));
    OkBitBtn->setEnabled(false);
    m_gather->start();
}

// Reads on from m_cursor for about 8 ms and returns; the timer calls again until m_left is 0. An
// empty folder goes straight through to gathered with empty lists.
void TRelinkForm::gatherSlice()
{
    constexpr qint64 SliceNs = 8'000'000;
    QElapsedTimer slice;
    slice.start();
    const std::size_t first = m_paths->size();
    for (int k = 1; m_left > 0; ++k) {
        m_cursor = m_main.Tree.Next(m_cursor);
        --m_left;
        if (MissingMarks::isFile(m_cursor)) {
            // The path is not added yet, so the size of m_paths is the very position it is about
            // to get.
            if (m_main.Marks->stateOf(m_cursor) == FileState::Missing)
                m_missing.push_back(static_cast<std::uint32_t>(m_paths->size()));
            m_items.push_back(m_main.Tree.Ref(*m_cursor));
            m_paths->add(m_cursor->Data()->Path.view());
        }
        // The clock is read only at every 1024th item, which keeps its cost out of the loop; a
        // slice can therefore run somewhat over its time.
        if (k % 1024 == 0 && slice.nsecsElapsed() > SliceNs)
            break;
    }
    // The folder of them all, slice by slice; a folder with a "/" behind it
    // stands for itself among the paths.
    std::vector<std::string_view> slicePaths;
    slicePaths.reserve(m_paths->size() - first + 1);
    // Kept in a variable of its own because slicePaths holds only a view of it. While no path was
    // read before this slice there is no common folder yet, and it is left out.
    const std::string common = m_common + '/';
    if (first > 0)
        slicePaths.push_back(common);
    for (std::size_t i = first; i < m_paths->size(); ++i)
        slicePaths.push_back((*m_paths)[i]);
    if (!slicePaths.empty())
        m_common = CommonFolder(slicePaths);
    if (m_left > 0)
        return;
    m_gather->stop();
    // Cleared before gathered, whose UpdatePreview returns at once while m_cursor is set.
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
            // Up to 10000 missing files are all taken in order. Beyond that the product jumps
            // about the list: with 20000 missing, k = 0, 1, 2 take positions 0, 15761 and 11522.
            // The product outgrows 32 bits, hence the 64-bit type.
            const std::size_t i = m_missing.size() <= Sample
                                      ? k
                                      : static_cast<std::size_t>((std::uint64_t(k) * 2654435761u) % m_missing.size());
            sample.push_back((*m_paths)[m_missing[i]]);
        }
        from = MostCommonFolder(sample, 0);
    }
    // setText does not emit textEdited, so the guess does not count as typed. It does start
    // m_typing, which UpdatePreview stops again, so the paths are counted once.
    if (!m_fromTyped && !from.empty())
        FromEdit->setText(PathString(from));
    UpdatePreview();
}

TRelinkForm::~TRelinkForm()
{
    // Both lists can be huge, so their release is handed over instead of holding up the closing
    // dialog. A look still running shares the snapshot, which lives until its last holder lets go.
    ReleaseOffThread(std::make_shared<std::pair<std::vector<ItemRef>, std::shared_ptr<PathSnapshot>>>(
        std::move(m_items), std::move(m_paths)));
}

// All zero when a folder is not a full path or both are the same. Otherwise the new length is
// worked out from sizes alone: from "/old" (4 bytes) to "/new/disk" (9), a path of 250 bytes
// becomes 255 and fits, one of 251 becomes 256 and is too long. UnderFolder comes first, so the
// subtraction cannot go below zero.
TRelinkForm::Count TRelinkForm::count() const
{
    Count c;
    const std::optional<std::string> from = FolderPrefix(PathBytes(FromEdit->text()));
    const std::optional<std::string> to = FolderPrefix(PathBytes(ToEdit->text()));
    if (!from || !to || *from == *to)
        return c;
    // Counted without making the new paths: a branch may hold a million.
    for (std::size_t i = 0; i < m_paths->size(); ++i)
        if (const std::string_view path = (*m_paths)[i]; UnderFolder(path, *from))
            ++(path.size() - from->size() + to->size() <= ShortString::MaxLength ? c.changed : c.tooLong);
    return c;
}

void TRelinkForm::UpdatePreview()
{
    m_typing->stop();
    if (m_cursor)
        return; // counted once the branch is read
    m_count = count();
    // The earlier look is for other folders; it is dropped before m_look is reset, so that its
    // result does not land in the new state.
    m_looking.Drop();
    m_lookWatch->stop();
    m_look = Look();
    const std::optional<std::string> from = FolderPrefix(PathBytes(FromEdit->text()));
    const std::optional<std::string> to = FolderPrefix(PathBytes(ToEdit->text()));
    if (m_count.changed > 0 && from && to)
        startLook(*from, *to);
    showPreview();
}

namespace {
bool there(FileState state) { return state == FileState::Present || state == FileState::Folder; }
} // namespace

// The background part captures no this, only shared or copied data, so it can outlast the dialog.
// The second function receives its result and touches the widgets.
void TRelinkForm::startLook(const std::string& from, const std::string& to)
{
    m_look.kind = Look::Kind::Looking;
    m_look.from = from;
    m_look.to = to;
    // A new counter for each look: a dropped one may still be running, and would otherwise count
    // into the progress of this one.
    m_lookedAt = std::make_shared<std::atomic<std::int64_t>>(0);
    m_lastLookedAt = 0;
    m_sinceProgress.start();
    m_lookWatch->start();
    ShellServices* shell = &Shell();
    m_looking.Start(
        [shell, mounts = shell->mountPoints(), paths = std::shared_ptr<const PathSnapshot>(m_paths), from, to,
         lookedAt = m_lookedAt](const CancelToken& token) {
            Look look;
            look.kind = Look::Kind::Found;
            // A disk that is not mounted has its place on the root disk: what is there says nothing.
            const std::string place = to.empty() ? std::string("/") : to;
            const MountTable table(mounts);
            if (table.unmountedMedia(place + '/', table.mountOf(place + '/'))) {
                look.kind = Look::Kind::NotMounted;
                return look;
            }
            const FileState folder = shell->fileState(place);
            if (folder == FileState::Unreachable) {
                look.kind = Look::Kind::NoAnswer;
                return look;
            }
            look.folderThere = folder == FileState::Folder;
            for (std::size_t i = 0; i < paths->size() && !token.cancelled(); ++i) {
                const std::string_view path = (*paths)[i];
                // Paths outside the old folder or not storable in their new form are passed over,
                // also in the progress, which is measured against m_count.changed.
                const std::optional<std::string> moved = MapPath(path, from, to);
                if (!moved || !StorablePath(*moved))
                    continue;
                // Without the new folder no file in it is asked for, and each path counts as not
                // found. Its old place is still checked, since a file present there would lose its
                // working reference.
                if (look.folderThere && there(shell->fileState(*moved))) {
                    look.found.push_back(static_cast<std::uint32_t>(i));
                } else {
                    ++look.notFound;
                    look.breaking += there(shell->fileState(std::string(path))) ? 1 : 0;
                }
                // Relaxed order is enough: the number only feeds the progress display, and the
                // result itself does not travel through it.
                lookedAt->fetch_add(1, std::memory_order_relaxed);
            }
            return look;
        },
        [this, from, to](Look look) {
            m_lookWatch->stop();
            // The worker leaves these empty; OkBitBtnClick compares them with the edits.
            look.from = from;
            look.to = to;
            // Stored before a button is checked, because toggled runs showPreview, which reads
            // m_look. The call below covers a button that was checked already.
            m_look = std::move(look);
            // Only what was found, when anything was: nothing that is there now is lost.
            (m_look.found.empty() ? AllRadioButton : FoundRadioButton)->setChecked(true);
            showPreview();
        });
}

void TRelinkForm::watchLook()
{
    if (m_look.kind != Look::Kind::Looking) {
        m_lookWatch->stop();
        return;
    }
    const std::int64_t now = m_lookedAt->load(std::memory_order_relaxed);
    if (now != m_lastLookedAt) {
        m_lastLookedAt = now;
        m_sinceProgress.start();
        showPreview();
        return;
    }
    // The time runs from the last file finished, not from the start, so a long look that keeps
    // moving is not given up.
    if (m_sinceProgress.elapsed() < hangBound.count())
        return;
    // A look-up that hangs (a dead network mount) is left to itself.
    m_looking.Drop();
    m_lookWatch->stop();
    // m_look keeps the folders startLook put in, so Relink can still go ahead, for all references.
    m_look.kind = Look::Kind::NoAnswer;
    showPreview();
}

// The button alone does not decide: it may stay checked while hidden, and with nothing unfound the
// whole list is meant.
bool TRelinkForm::onlyFound() const
{
    return m_look.kind == Look::Kind::Found && m_look.notFound > 0 && FoundRadioButton->isChecked();
}

void TRelinkForm::showPreview()
{
    const QLocale locale;
    const auto total = static_cast<qlonglong>(m_paths->size());
    const bool choice = m_look.kind == Look::Kind::Found && m_look.notFound > 0;
    FoundRadioButton->setVisible(choice);
    AllRadioButton->setVisible(choice);
    if (total == 0) {
        PreviewLabel->setText(tr("This folder holds no file references."));
        OkBitBtn->setEnabled(false);
        return;
    }
    QStringList lines{tr("%1 of %Ln reference(s) in this folder would change", nullptr,
                         static_cast<int>(std::min<qlonglong>(total, INT_MAX)))
                          .arg(locale.toString(qlonglong(m_count.changed)))};
    if (m_count.tooLong > 0)
        lines << tr("%Ln would be longer than 255 bytes and stay as they are.", nullptr,
                    static_cast<int>(std::min<std::size_t>(m_count.tooLong, INT_MAX)));
    switch (m_look.kind) {
    case Look::Kind::None: break;
    case Look::Kind::Looking: {
        const std::int64_t done = m_lookedAt ? m_lookedAt->load(std::memory_order_relaxed) : 0;
        // 500 of 2000 looked at gives 25. The test for zero guards the division.
        const auto percent = m_count.changed ? std::min<std::int64_t>(100, done * 100 / qint64(m_count.changed)) : 0;
        lines << tr("Looking for the files in the new folder… %1%").arg(percent);
        break;
    }
    case Look::Kind::NotMounted:
        lines << tr("The disk of the new folder is not mounted, so the files cannot be looked for there.");
        break;
    case Look::Kind::NoAnswer:
        lines << tr("The new folder does not answer, so the files cannot be looked for there.");
        break;
    case Look::Kind::Found:
        lines << (m_look.folderThere ? tr("Found in the new folder: %1 of %2.")
                                           .arg(locale.toString(qlonglong(m_look.found.size())),
                                                locale.toString(qlonglong(m_look.found.size() + m_look.notFound)))
                                     : tr("The new folder does not exist."));
        if (m_look.breaking > 0)
            lines << tr("Relinking all would break %Ln reference(s) to files that are there now.", nullptr,
                        static_cast<int>(std::min<std::size_t>(m_look.breaking, INT_MAX)));
        break;
    }
    FoundRadioButton->setEnabled(!m_look.found.empty());
    PreviewLabel->setText(lines.join(QLatin1Char('\n')));
    const bool looking = m_look.kind == Look::Kind::Looking;
    // With 7 found and 3 not, either choice can go ahead; with none found, only relinking all can.
    OkBitBtn->setEnabled(m_count.changed > 0 && !looking && (!onlyFound() || !m_look.found.empty()));
}

void TRelinkForm::BrowseBtnClick()
{
    const QString start = ToEdit->text().isEmpty() ? FromEdit->text() : ToEdit->text();
    const QString dir = QFileDialog::getExistingDirectory(this, tr("New folder"), start);
    // An empty name means the dialog was cancelled. Setting the text starts the preview just as
    // typing does.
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
    if (m_look.kind == Look::Kind::Looking || (m_look.kind != Look::Kind::None && (m_look.from != *from || m_look.to != *to)))
        return; // the preview is not of these folders yet
    std::vector<std::string> tooLong;
    // Only those found: by their places among all.
    const std::vector<std::uint32_t>* only = onlyFound() ? &m_look.found : nullptr;
    // Turns the k-th reference to relink into its place in the lists: with found holding 2, 5 and
    // 9, k = 1 gives 5. Item and path both go through it, so they stay a pair.
    const auto at = [only](std::size_t k) { return only ? (*only)[k] : k; };
    // When this returns false the dialog stays open with its folders as they are.
    if (!m_main.RelinkMoved(
            only ? only->size() : m_paths->size(), [this, at](std::size_t k) { return m_items[at(k)]; },
            [this, at](std::size_t k) { return (*m_paths)[at(k)]; }, {*from, *to}, tooLong))
        return;
    accept();
    if (!tooLong.empty())
        ShowMessage(TMainForm::TooLongMessage(tooLong, true), tr("Error"), MsgIcon::Warning);
}
