// Opening a catalog and reading it again after another program changed it,
// and what saving needs to know of the file on disk.
#include "mainwin/Main.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogDocument.h"
#include "catalog/CatalogFile.h"
#include "catalog/CatalogMemory.h"
#include "catalog/CatalogWatch.h"
#include "catalog/Document.h"
#include "catalog/OffThread.h"
#include "catalog/QtText.h"
#include "mainwin/OtherCopies.h"
#include "settings/UserState.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

#include <memory>
#include <vector>

namespace {
QString fileOf(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString dataSize(std::uint64_t bytes)
{
    return QLocale().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeTraditionalFormat);
}

struct WatchHeld {
    explicit WatchHeld(CatalogWatch* w) : watch(w) { watch->Hold(true); }
    ~WatchHeld() { watch->Hold(false); }
    WatchHeld(const WatchHeld&) = delete;
    WatchHeld& operator=(const WatchHeld&) = delete;
    CatalogWatch* watch;
};

// Where an item sits: the texts from the top down to it, and its rows as a
// hint among siblings of the same text.
struct TreePlace {
    std::vector<std::string> texts;
    std::vector<int> rows;
};

TreePlace placeOf(const CatalogNode* node)
{
    TreePlace place;
    for (const CatalogNode* n = node; n && !n->IsRoot(); n = n->Parent()) {
        place.texts.emplace_back(n->Text().view());
        place.rows.push_back(n->Row());
    }
    std::reverse(place.texts.begin(), place.texts.end());
    std::reverse(place.rows.begin(), place.rows.end());
    return place;
}

// The item at place, or the nearest item above it that is still there (the root when none is).
CatalogNode* findPlace(CatalogTree& tree, const TreePlace& place)
{
    CatalogNode* at = &tree.Root();
    for (std::size_t d = 0; d < place.texts.size(); ++d) {
        const int count = at->ChildCount();
        const int hint = place.rows[d];
        CatalogNode* next = nullptr;
        if (hint < count && at->Child(hint)->Text().view() == place.texts[d])
            next = at->Child(hint);
        for (int r = 0; !next && r < count; ++r)
            if (at->Child(r)->Text().view() == place.texts[d])
                next = at->Child(r);
        if (!next)
            break;
        at = next;
    }
    return at;
}

// The expanded branches: only shown rows are walked.
void expandedPlaces(const CatalogNode* parent, std::vector<TreePlace>& out)
{
    for (int r = 0; r < parent->ChildCount(); ++r) {
        const CatalogNode* c = parent->Child(r);
        if (c->Expanded()) {
            out.push_back(placeOf(c));
            expandedPlaces(c, out);
        }
    }
}
} // namespace

void TMainForm::handOver(CatalogTree& loaded)
{
    if (Tree.ItemCount() <= OffThreadItems) {
        DisposeNodes();
        Tree.ReplaceWith(loaded);
        return;
    }
    // Freeing a million items takes longer than the window may wait: the old
    // catalog moves out whole (its items stay where they are) and goes on a worker.
    auto old = std::make_shared<CatalogTree>();
    old->ReplaceWith(Tree);
    CurData = nullptr;
    Tree.ReplaceWith(loaded);
    ReleaseOffThread(std::move(old));
}

void TMainForm::buildWatch()
{
    Watch = new CatalogWatch(this);
    connect(Watch, &CatalogWatch::Changed, this, [this] { Guarded([&] { catalogChangedOnDisk(); }); });
    connect(Watch, &CatalogWatch::Removed, this,
            [this] { ShowStatus(tr("%1 was deleted or renamed by another program.").arg(ToQString(CurrentFile))); });
}

void TMainForm::ShowStatus(const QString& text)
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    if (text.isEmpty())
        bar->clearMessage();
    else
        bar->showMessage(text);
}

QString TMainForm::StatusText() const
{
    const auto* bar = findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    return bar ? bar->currentMessage() : QString();
}

void TMainForm::catalogChangedOnDisk()
{
    // Not under an open dialog, which may hold an item of the tree: once it is closed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(300, this, [this] {
            if (Watch->SeenChanged())
                Guarded([&] { catalogChangedOnDisk(); });
        });
        return;
    }
    const QString name = ToQString(CurrentFile);
    if (Modified) {
        ShowStatus(tr("%1 was changed by another program. Saving will ask before overwriting it.").arg(name));
        return;
    }
    LoadCatalog(CurrentFile, PathBytes(Watch->Path()), LoadKind::Reload);
}

bool TMainForm::LoadCatalog(const std::string& name, const std::string& path, LoadKind kind)
{
    const QString shown = ToQString(name);
    const bool reload = kind == LoadKind::Reload;
    // An untitled catalog's copy is told apart by its kind, not by a name a real file may have too.
    const bool untitled = kind == LoadKind::RecoverUntitled;
    const bool recover = kind == LoadKind::Recover || untitled;
    // The file the catalog belongs to: a recovered one's own, not the copy that is read.
    const std::string file = !recover ? path : untitled ? std::string() : name;
    // An open the user asked for answers in boxes; a reload he did not ask for, in the status bar.
    auto tell = [&](QStringList texts) {
        if (reload) {
            ShowStatus(tr("%1 was changed by another program, but could not be read again: %2")
                           .arg(shown, texts.join(QLatin1Char(' '))));
            return;
        }
        if (recover)
            texts.prepend(tr("The recovery copy of %1 cannot be read. It is kept in %2.").arg(shown, fileOf(path)));
        for (const QString& text : texts)
            ShowMessage(text, tr("Attention"), MsgIcon::Warning);
    };

    // Not read again from under itself while the timers run during a big read.
    const WatchHeld held{Watch};
    std::unique_ptr<CatalogLock> lock;
    if (!reload && !file.empty() && (!recover || QFile::exists(fileOf(file)))) {
        bool elsewhere = false;
        qint64 holder = 0;
        lock = Watch->TakeLock(fileOf(file), elsewhere, &holder);
        // A recovery asks nothing more: the user has just said that he wants his changes back.
        if (elsewhere && !recover &&
            ShowMessage(tr("%1 is open in another Quillery window. Open it here too?").arg(shown), tr("Confirm"),
                        MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
            // The catalog is where the user looks for it: in the window that has it.
            if (CopyLine::BringForward(holder) && HandOverWhenRefused && !isVisible())
                m_handedOver = true;
            return false;
        }
    }

    const CatalogSizeCheck size = CheckCatalogSize(path);
    if (!size.fits) {
        tell({tr("%1 cannot be opened: it would take about %2 of memory, and only %3 is available.")
                  .arg(shown, dataSize(size.need), dataSize(size.available))});
        return false;
    }

    FileStamp stamp;
    CatalogTree loaded;
    CatalogReadResult result;
    auto read = [&](const WorkControl& control) {
        // Taken before the read (and off the window thread with it): a change
        // while it reads shows as a change afterwards.
        if (!file.empty())
            stamp = StampFile(file);
        result = ReadCatalog(path, loaded, CatalogReadPlan{.control = control});
    };
    if (size.items <= OffThreadItems)
        read({});
    else if (!RunOffThread(this, tr("Opening %1...").arg(shown), size.items, read))
        return false; // the catalog open stays as it was
    if (!result.ok()) {
        QStringList texts;
        if (result.status == CatalogReadStatus::CannotOpen && !recover)
            texts << tr("Cannot open %1: %2").arg(shown, CoreText(result.reason));
        for (const char* message : result.messages)
            texts << CoreText(message);
        tell(texts);
        return false;
    }

    TreePlace current;
    std::vector<TreePlace> expanded;
    if (reload) {
        current = placeOf(Tree.Current());
        expandedPlaces(&Tree.Root(), expanded);
    }
    ApplyEnabling(EnableEvent::OpeningBeforeLoad);
    keepOpenFolders(); // of the catalog that goes
    handOver(loaded);
    // The catalog the changes belonged to is gone; the user has been asked.
    // Its history goes after it, so that its detached branches went with it.
    ForgetHistory();
    Document->setName(name, !untitled);
    ShowCurrentFileInTitle();
    if (kind == LoadKind::Open)
        RememberCatalog(name);
    ApplyEnabling(untitled ? EnableEvent::NewCatalog : EnableEvent::OpenedAfterLoad);
    if (reload) {
        for (const TreePlace& place : expanded)
            if (CatalogNode* n = findPlace(Tree, place); !n->IsRoot() && n->Text().view() == place.texts.back())
                Tree.SetExpanded(*n, true);
        if (CatalogNode* n = findPlace(Tree, current); !n->IsRoot()) {
            for (CatalogNode* up = n->Parent(); !up->IsRoot(); up = up->Parent())
                if (!up->Expanded())
                    Tree.SetExpanded(*up, true);
            Tree.SetCurrent(n);
        }
    }
    OutlineClick();
    // Followed and locked as an opened catalog is, so that a save asks before
    // overwriting what another program wrote since, and a second copy is warned.
    if (recover && !stamp.exists)
        Watch->Stop(); // its file is gone, or it never had one
    else
        Watch->Follow(fileOf(file), stamp, std::move(lock));
    if (!reload)
        openKeptFolders();
    ShowStatus(reload ? tr("%1 was changed by another program and has been read again.").arg(shown) : QString());
    return true;
}

bool TMainForm::MayOverwrite(const std::string& fileName)
{
    if (!Watch->Follows(fileOf(fileName)))
        return true;
    // Looked at again, as the watcher may not have told yet; the stamp reads
    // the file, which a slow disk may make long. Nothing is read again meanwhile.
    const WatchHeld held{Watch};
    FileStamp now;
    const std::string watched = PathBytes(Watch->Path());
    if (!RunOffThread(this, tr("Saving %1...").arg(ToQString(fileName)), 0,
                      [&](const WorkControl&) { now = StampFile(watched); }))
        return false; // the user stopped the save
    if (!Watch->Differs(now))
        return true;
    return ShowMessage(
               tr("%1 was changed by another program since it was opened. Overwrite it?").arg(ToQString(fileName)),
               tr("Confirm"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No, this) == MsgAnswer::Yes;
}

ReplaceResult TMainForm::WriteCatalogTo(const std::string& fileName, FileStamp* written)
{
    // What the watch sees of this copy's own write is no change by another.
    const WatchHeld held{Watch};
    // The stamp reads the file: taken where the write runs, right after it.
    auto write = [&](const WorkControl& control) {
        ReplaceResult result = WriteCatalog(Tree, fileName, StateDirectory(), control);
        if (result.ok() && written)
            *written = StampFile(fileName);
        return result;
    };
    if (Tree.ItemCount() <= OffThreadItems)
        return write({});
    ReplaceResult result = ReplaceResult::failure(ECANCELED);
    const auto bytes = static_cast<std::int64_t>(CatalogHeaderSize + CatalogRecordSize * static_cast<std::size_t>(Tree.ItemCount()));
    const bool finished = RunOffThread(this, tr("Saving %1...").arg(ToQString(fileName)), bytes,
                                       [&](const WorkControl& control) { result = write(control); });
    // A Cancel that comes once the file is replaced stops nothing: the save is done.
    if (!finished && !result.ok())
        return ReplaceResult::failure(ECANCELED);
    return result;
}

void TMainForm::CatalogSaved(const std::string& fileName, const FileStamp& stamp)
{
    const QString file = fileOf(fileName);
    if (Watch->Follows(file)) {
        Watch->Saved(stamp);
        return;
    }
    // Saved under another name: that file is the open one now.
    bool elsewhere = false;
    std::unique_ptr<CatalogLock> lock = Watch->TakeLock(file, elsewhere);
    Watch->Follow(file, stamp, std::move(lock));
}
