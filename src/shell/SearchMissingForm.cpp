/*
 * Searches a folder for files that may be the missing ones, lists them in a tree and hands the
 * checked pairs to the catalog's editor. search() walks and matches away from the window thread,
 * then replaces m_found and m_chosen together. fillSlice() turns m_found into top-level rows in
 * order, with m_shown counting how far it has come. Each row carries its index in m_found, and
 * m_chosen holds under the same index the offer taken. relink() reads the checks and indices back
 * and looks each item up in the tree again before it records the edit.
 */
#include "shell/SearchMissingForm.h"

#include "app/DateText.h"
#include "app/MsgBox.h"
#include "app/ProgressOffThread.h"
#include "catalog/CatalogDocument.h"
#include "catalog/FolderSearch.h"
#include "catalog/QtText.h"
#include "catalog/Relink.h"
#include "shell/ShellServices.h"
#include "shell/SplitPath.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

namespace {
// Files of one name offered for a reference; the rest are only counted.
constexpr std::size_t MostOffers = 20;

// The order is that of the header labels. A reference has its check box in MissingColumn, an offer
// below it in FoundColumn; both keep their index in MissingColumn under Qt::UserRole.
enum Column { MissingColumn, FoundColumn, DateColumn, SizeColumn };

// tr() takes its count as an int, and a plain cast of a larger number could turn negative:
// 3000000000 becomes 2147483647 here.
int Capped(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX)); }

// Serves both a reference's row and the offers below it. Size -1 means the facts could not be
// read, so the date stays blank too instead of showing 1970; an empty file has size 0 and shows
// both.
void ShowOffer(QTreeWidgetItem* row, const SearchMissingForm::Offer& offer)
{
    row->setText(FoundColumn, PathString(offer.path));
    row->setText(DateColumn, offer.size < 0 ? QString() : DateTimeText(QDateTime::fromSecsSinceEpoch(offer.modifiedSecs)));
    row->setText(SizeColumn, offer.size < 0 ? QString() : QLocale().formattedDataSize(offer.size));
}
} // namespace

// The document is kept by reference and must outlive the dialog. The order of m_missing must not
// change afterwards, since Found::missing is an index into it.
SearchMissingForm::SearchMissingForm(CatalogDocument& document, std::vector<MissingFile> missing, QWidget* parent)
    : QDialog(parent), m_document(document), m_missing(std::move(missing))
{
    setObjectName(QStringLiteral("SearchMissingForm"));
    setWindowTitle(tr("Search for Missing Files"));

    auto* lookIn = new QLabel(tr("&Look in:"), this);
    folderEdit = new QLineEdit(QDir::homePath(), this);
    folderEdit->setObjectName(QStringLiteral("folderEdit"));
    lookIn->setBuddy(folderEdit);
    browseButton = new QPushButton(tr("&Browse\u2026"), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    searchButton = new QPushButton(tr("&Search"), this);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    otherDisksBox = new QCheckBox(tr("Also search &other disks mounted in this folder"), this);
    otherDisksBox->setObjectName(QStringLiteral("otherDisksBox"));

    resultsView = new QTreeWidget(this);
    resultsView->setObjectName(QStringLiteral("resultsView"));
    resultsView->setHeaderLabels({tr("Missing file"), tr("Found at"), tr("Modified"), tr("Size")});
    resultsView->setUniformRowHeights(true);
    resultsView->header()->setStretchLastSection(false);
    resultsView->header()->setSectionResizeMode(MissingColumn, QHeaderView::Stretch);
    resultsView->header()->setSectionResizeMode(FoundColumn, QHeaderView::Stretch);
    summaryLabel = new QLabel(tr("%Ln file(s) are missing. Choose a folder to search in.", nullptr, Capped(m_missing.size())), this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    relinkButton = buttons->addButton(tr("&Relink"), QDialogButtonBox::AcceptRole);
    relinkButton->setObjectName(QStringLiteral("relinkButton"));
    relinkButton->setEnabled(false);
    closeButton = buttons->addButton(QDialogButtonBox::Close);
    closeButton->setObjectName(QStringLiteral("closeButton"));

    auto* where = new QHBoxLayout;
    where->addWidget(lookIn);
    where->addWidget(folderEdit, 1);
    where->addWidget(browseButton);
    where->addWidget(searchButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(where);
    layout->addWidget(otherDisksBox);
    layout->addWidget(resultsView, 1);
    layout->addWidget(summaryLabel);
    layout->addWidget(buttons);
    resize(760, 440);

    m_filler = new QTimer(this);
    // With interval 0 the timer fires whenever the event loop has dealt with what was waiting, so
    // painting and input get their turn between slices.
    m_filler->setInterval(0);
    connect(m_filler, &QTimer::timeout, this, &SearchMissingForm::fillSlice);
    connect(browseButton, &QPushButton::clicked, this, &SearchMissingForm::browse);
    connect(searchButton, &QPushButton::clicked, this, &SearchMissingForm::search);
    connect(relinkButton, &QPushButton::clicked, this, &SearchMissingForm::relink);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // This signal also comes from changes made in code, which is why choose() sets m_choosing.
    connect(resultsView, &QTreeWidget::itemChanged, this, &SearchMissingForm::itemChanged);
    // Without a default set here, the button box would make its accept button, Relink, the one
    // that Enter presses.
    searchButton->setDefault(true);
}

SearchMissingForm::~SearchMissingForm() = default;

// The timer runs only while a slice has left rows over; a list that fits in the first slice never
// starts it.
bool SearchMissingForm::filling() const { return m_filler->isActive(); }

void SearchMissingForm::browse()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Look In"), folderEdit->text());
    // An empty string means the folder chooser was cancelled, and the typed folder stays.
    if (!chosen.isEmpty())
        folderEdit->setText(chosen);
}

void SearchMissingForm::search()
{
    const QString typed = folderEdit->text().trimmed();
    const std::string folder = PathBytes(typed);
    // A relative path would be resolved against the program's current directory, so it is refused
    // even if such a folder exists.
    if (typed.isEmpty() || !QDir::isAbsolutePath(typed) || !QFileInfo(typed).isDir()) {
        ShowMessage(tr("Choose a folder to search in.\n%1").arg(typed), tr("Error"), MsgIcon::Warning);
        return;
    }
    // The old results go before the walk, so a cancelled search leaves an empty list. m_shown has
    // to return to 0 along with the rows, or the next fill would skip the first results.
    m_filler->stop();
    resultsView->clear();
    m_found.clear();
    m_chosen.clear();
    m_shown = 0;
    updateButtons();

    const WalkOptions options{otherDisksBox->isChecked(), 0};
    std::uint64_t unreadable = 0;
    std::size_t searched = 0;
    // The worker fills these locals by reference, and m_found is replaced only once the run is
    // known to be complete, so a cancelled run leaves no partial results.
    std::vector<Found> found;
    const bool done = RunOffThread(
        this, [](std::int64_t files) { return tr("Searched %1 files\u2026").arg(QLocale().toString(qlonglong(files))); }, 0,
        [&](const CancelToken& token) {
            const FolderWalk walk = WalkFolder(folder, options, WorkControl(token));
            unreadable = walk.unreadable;
            searched = walk.files.size();
            if (walk.cancelled)
                return;
            // The views point into the strings of m_missing, which must stay unchanged while the
            // worker runs.
            std::vector<std::string_view> paths;
            paths.reserve(m_missing.size());
            for (const MissingFile& m : m_missing)
                paths.push_back(m.path);
            const std::vector<MissingMatch> matches = MatchMissing(paths, walk, MostOffers);
            // Matches are in the order of paths, so m is also the index in m_missing. Cancel is
            // looked at before each reference, as the facts of up to 20 files are read for one.
            for (std::size_t m = 0; m < matches.size() && !token.cancelled(); ++m) {
                if (matches[m].candidates.empty())
                    continue;
                // count keeps the full number found, not the number offered: 35 files of a name
                // give count 35 and at most 20 offers.
                Found f{static_cast<std::uint32_t>(m), {}, matches[m].found, matches[m].exact};
                for (const Candidate& c : matches[m].candidates) {
                    Offer offer{walk.Path(walk.files[c.file])};
                    // A path the catalog cannot keep would refuse the whole step.
                    if (!StorablePath(offer.path))
                        continue;
                    // A file whose facts cannot be read is still offered, with its size left at
                    // -1.
                    if (const std::optional<FileFacts> facts = ReadFileFacts(offer.path)) {
                        offer.size = facts->size;
                        offer.modifiedSecs = facts->modifiedSecs;
                    }
                    f.offers.push_back(std::move(offer));
                }
                // fillSlice() takes offers.front() unchecked, so a reference without offers must
                // not get in.
                if (!f.offers.empty())
                    found.push_back(std::move(f));
            }
        });
    if (!done) {
        summaryLabel->setText(tr("The search was cancelled."));
        return;
    }
    m_found = std::move(found);
    // Offer 0, the best one, is the choice at first, matching the child that fillSlice() checks.
    m_chosen.assign(m_found.size(), 0);
    QString summary = tr("Searched %1 files: found %2 of %Ln missing file(s).", nullptr, Capped(m_missing.size()))
                          .arg(QLocale().toString(qulonglong(searched)), QLocale().toString(qulonglong(m_found.size())));
    if (unreadable > 0)
        summary += QLatin1Char(' ') + tr("%Ln folder(s) could not be read.", nullptr, Capped(unreadable));
    summaryLabel->setText(summary);
    // The first slice is made at once; the timer takes over only if rows remain.
    fillSlice();
    if (m_shown < m_found.size())
        m_filler->start();
}

void SearchMissingForm::fillSlice()
{
    // Many rows are made a slice at a time, so the window is never held long.
    QElapsedTimer slice;
    slice.start();
    const QSignalBlocker quiet(resultsView);
    // Rows are gathered and added in one insertion, which costs the view less than one for each
    // row.
    QList<QTreeWidgetItem*> rows;
    // The clock is read only when m_shown is a multiple of 256. With 600 results and 10 ms gone by
    // row 256, the slice ends there and the next one starts at 256.
    while (m_shown < m_found.size() && (m_shown % 256 != 0 || slice.elapsed() < 10)) {
        const Found& f = m_found[m_shown];
        auto* row = new QTreeWidgetItem;
        row->setData(MissingColumn, Qt::UserRole, qulonglong(m_shown));
        row->setText(MissingColumn, PathString(m_missing[f.missing].path));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // Only a file found alone is taken without a look.
        row->setCheckState(MissingColumn, f.count == 1 ? Qt::Checked : Qt::Unchecked);
        ShowOffer(row, f.offers.front());
        // A single offer is shown in the row itself; children appear only where there is a choice.
        if (f.offers.size() > 1) {
            for (std::size_t k = 0; k < f.offers.size(); ++k) {
                auto* offer = new QTreeWidgetItem(row);
                // Here the index is that of the offer within its reference, not one in m_found.
                offer->setData(MissingColumn, Qt::UserRole, qulonglong(k));
                offer->setFlags(offer->flags() | Qt::ItemIsUserCheckable);
                // The best offer is checked even below an unchecked row; it only says which file
                // would be used if the row is taken.
                offer->setCheckState(FoundColumn, k == 0 ? Qt::Checked : Qt::Unchecked);
                ShowOffer(offer, f.offers[k]);
            }
            if (f.count > f.offers.size())
                row->setToolTip(FoundColumn, tr("%Ln files of this name were found; the best are listed.", nullptr, Capped(f.count)));
        }
        if (!f.exact)
            row->setToolTip(MissingColumn, tr("Found under a name that differs in case."));
        rows.push_back(row);
        ++m_shown;
    }
    resultsView->addTopLevelItems(rows);
    if (m_shown == m_found.size())
        m_filler->stop();
    // Files found alone arrive already checked and no itemChanged() call reports them, so the
    // button is brought up to date here.
    updateButtons();
}

void SearchMissingForm::itemChanged(QTreeWidgetItem* item, int column)
{
    if (m_choosing)
        return;
    // Checking and unchecking an offer both choose it. Clearing the box of the current choice
    // therefore sets it again, and one offer stays checked.
    if (QTreeWidgetItem* row = item->parent(); row && column == FoundColumn)
        choose(row, item->data(MissingColumn, Qt::UserRole).toInt());
    // Covers a click on a reference's own box as well as the changes choose() made while
    // m_choosing held the signals off.
    updateButtons();
}

// m_choosing has to cover every change made here: unchecking the former offer would otherwise come
// back through itemChanged() as a choice of that offer.
void SearchMissingForm::choose(QTreeWidgetItem* row, int offer)
{
    // One file per reference: choosing one takes the choice from the others.
    m_choosing = true;
    const auto at = row->data(MissingColumn, Qt::UserRole).toULongLong();
    m_chosen[at] = offer;
    for (int k = 0; k < row->childCount(); ++k)
        row->child(k)->setCheckState(FoundColumn, k == offer ? Qt::Checked : Qt::Unchecked);
    ShowOffer(row, m_found[at].offers[std::size_t(offer)]);
    // Picking an offer also takes the reference, so the user need not check the row separately.
    row->setCheckState(MissingColumn, Qt::Checked);
    m_choosing = false;
}

void SearchMissingForm::updateButtons()
{
    // Only top-level rows count, since an offer can be checked below a reference that is not
    // taken.
    bool any = false;
    for (int k = 0; k < resultsView->topLevelItemCount() && !any; ++k)
        any = resultsView->topLevelItem(k)->checkState(MissingColumn) == Qt::Checked;
    relinkButton->setEnabled(any);
}

void SearchMissingForm::relink()
{
    CatalogTree& tree = m_document.tree();
    std::vector<CatalogEditor::NewPath> items;
    for (int k = 0; k < resultsView->topLevelItemCount(); ++k) {
        QTreeWidgetItem* row = resultsView->topLevelItem(k);
        if (row->checkState(MissingColumn) != Qt::Checked)
            continue;
        const auto at = row->data(MissingColumn, Qt::UserRole).toULongLong();
        // For a row with index 2, m_found[2].missing might be 7 and m_chosen[2] be 1: the
        // reference is m_missing[7] and its new file the second offer of m_found[2].
        const MissingFile& m = m_missing[m_found[at].missing];
        const std::string& to = m_found[at].offers[std::size_t(m_chosen[at])].path;
        CatalogNode* n = tree.Find(m.item);
        // Gone, or changed, while the dialog was open: left as it is now.
        if (!n || !n->Data() || !n->Data()->IsFile || n->Data()->Path.view() != m.path)
            continue;
        // The item's text follows the file only while it is the file's own name.
        std::optional<ShortString> text;
        // An item of /old/a.txt with the text "a.txt" takes the new file's shown name; one titled
        // "My letter" gets no new text.
        if (n->Text().view() == SplitFilePath(m.path).name)
            text = ShortString(ShownName(to));
        items.push_back({n, to, std::move(text)});
    }
    try {
        // All pairs go into one Relink() call and so into one step. If it throws, record() is not
        // reached.
        m_document.record(m_document.editor().Relink(std::move(items)));
    } catch (const EditRefused& refused) {
        // After a refusal the dialog stays open with its checks, and the next try builds items
        // afresh.
        ShowMessage(CoreText(refused.what()), tr("Attention"), MsgIcon::Warning);
        return;
    }
    accept();
}
