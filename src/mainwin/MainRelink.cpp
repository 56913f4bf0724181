// Relinking moved files: Locate on a missing reference, the other missing
// ones found under the same new folder, and Relink folder.
#include "mainwin/Main.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/OffThread.h"
#include "catalog/QtText.h"
#include "catalog/Relink.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/OutlineModel.h"
#include "mainwin/RelinkForm.h"
#include "shell/FileCheck.h"
#include "shell/SplitPath.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <climits>

// The other missing references that may have moved as the located one did:
// gathered a slice at a time, then looked up at their new places by a check of their own.
struct TMainForm::RelinkSearch {
    ItemRef located;
    RelinkPrefixes prefixes;
    // The walk over the tree; any change of the catalog ends the search, so it stays valid.
    CatalogNode* cursor = nullptr;
    std::vector<ItemRef> items; // gathered, by position in the paths
    PathSnapshot oldPaths, newPaths;
    std::vector<std::uint32_t> found;
    // The deepest folder of the found ones' old paths and the located file's, built as they come.
    std::string common;
    bool looking = false;
};

namespace {
// The nearest folder of path that is there now; the home folder when none is.
QString nearestFolder(const std::string& path)
{
    std::string_view at = path;
    for (;;) {
        const std::size_t slash = at.rfind('/');
        if (slash == std::string_view::npos)
            return QDir::homePath();
        at = at.substr(0, slash);
        const QString folder = at.empty() ? QStringLiteral("/") : PathString(at);
        if (QFileInfo(folder).isDir())
            return folder;
    }
}
} // namespace

void TMainForm::buildRelink()
{
    // Locate sits with the item's own commands: in the Edit menu behind Properties.
    QAction* locate = addAction(nullptr, "IDM_Locate", tr("&Locate\u2026"), &TMainForm::IDM_LocateClick);
    IDM_Folder->insertAction(IDM_Folder->findChild<QAction*>(QStringLiteral("N6")), locate);
    QAction* fileLocate = addAction(nullptr, "IDM_FLocate", tr("&Locate\u2026"), &TMainForm::IDM_FLocateClick);
    QAction* fileDelete = action("IDM_FDelete");
    FilePopup->insertAction(fileDelete, fileLocate);
    addAction(IDM_Tools, "IDM_Relink", tr("Relin&k folder\u2026"), &TMainForm::IDM_RelinkClick);
    addAction(FolderPopup, "IDM_PRelink", tr("Relin&k folder\u2026"), &TMainForm::IDM_PRelinkClick);

    m_relinkLookup = new FileCheck(this);
    connect(m_relinkLookup, &FileCheck::results, this, [this](const std::vector<FileCheck::Result>& batch) {
        if (!m_relinkSearch)
            return;
        RelinkSearch& s = *m_relinkSearch;
        for (const FileCheck::Result& r : batch)
            if (r.state == FileState::Present || r.state == FileState::Folder) {
                s.found.push_back(r.item);
                // A folder with a "/" behind it stands for itself among the paths.
                const std::string folder = s.common + '/';
                s.common = CommonFolder({folder, s.oldPaths[r.item]});
            }
    });
    connect(m_relinkLookup, &FileCheck::finished, this, [this] { Guarded([this] { othersFound(); }); });
    // Another catalog: what was looked for belongs to the one before.
    connect(OutlineItems, &QAbstractItemModel::modelAboutToBeReset, this, [this] { cancelRelinkSearch(); });
    connect(Marks, &MissingMarks::marksChanged, this, [this] { applyItemEnabling(); });
}

void TMainForm::applyItemEnabling()
{
    // While the tree is replaced its items are half gone; the empty selection's row follows.
    CatalogNode* n = Tree.ItemCount() > 0 && !OutlineItems->inChange() ? Tree.Current() : nullptr;
    if (!n)
        return;
    if (!MissingMarks::isFile(n))
        ApplyEnabling(EnableEvent::CurrentIsFolder);
    else
        ApplyEnabling(Marks->stateOf(n) == FileState::Missing ? EnableEvent::CurrentIsMissingFile : EnableEvent::CurrentIsFile);
}

void TMainForm::IDM_FLocateClick() { IDM_LocateClick(); }
void TMainForm::IDM_PRelinkClick() { IDM_RelinkClick(); }

void TMainForm::IDM_LocateClick()
{
    CatalogNode* n = Tree.ItemCount() > 0 ? Tree.Current() : nullptr;
    // The menus offer it on a missing file only; the properties of a file not found offer it too.
    if (!MissingMarks::isFile(n))
        return;
    CurData = n->Data();
    const std::string oldPath = CurData->Path.str();
    const ItemRef item = Tree.Ref(*n);
    // The system's own dialog where there is one; created for this choice only.
    QPointer<QFileDialog> dialog = new QFileDialog(this, tr("Locate %1").arg(ToQString(n->Text().view())));
    dialog->setObjectName(QStringLiteral("LocateDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(nearestFolder(oldPath));
    const int answer = dialog->exec();
    const QString chosen = dialog && answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
                               ? dialog->selectedFiles().constFirst()
                               : QString();
    delete dialog;
    if (!chosen.isEmpty())
        relinkTo(item, chosen);
}

void TMainForm::relinkTo(ItemRef item, const QString& chosen)
{
    CatalogNode* n = Tree.Find(item);
    if (!n || !MissingMarks::isFile(n))
        return; // gone while the dialog was open
    CurData = n->Data();
    const std::string oldPath = CurData->Path.str();
    const std::string newPath = PathBytes(chosen);
    // A name that is not UTF-8 reaches the dialog with stand-ins for its odd
    // bytes; what it gives back would name another file, or none.
    const bool sameBytes = !chosen.contains(QChar::ReplacementCharacter) && PathString(newPath) == chosen;
    if (!sameBytes) {
        ShowMessage(tr("The file dialog cannot give back the name of this file exactly as the disk stores it, "
                       "so the reference would name another file. Rename the file, then try again.\n%1")
                        .arg(chosen),
                    tr("Error"), MsgIcon::Warning);
        return;
    }
    if (!Shell().fileExists(newPath)) {
        // Gone since the dialog saw it.
        ShowMessage(tr("File not found.\n%1").arg(chosen), tr("Error"), MsgIcon::Warning);
        return;
    }
    if (!StorablePath(newPath)) {
        ShowMessage(TooLongMessage({newPath}, true), tr("Error"), MsgIcon::Warning);
        return;
    }
    if (newPath == oldPath)
        return;
    // The item's text follows the file only while it is the file's own name.
    std::optional<ShortString> text;
    if (n->Text().view() == SplitFilePath(oldPath).name)
        text = ShortString(ShownName(newPath));
    try {
        Record(Editor.Relink({{n, newPath, std::move(text)}}));
    } catch (const EditRefused& refused) {
        ShowRefusal(refused);
        return;
    }
    OutlineClick();
    searchOthers(item, oldPath, newPath);
}

bool TMainForm::RelinkSearching() const { return m_relinkSearch != nullptr; }

void TMainForm::cancelRelinkSearch()
{
    if (!m_relinkSearch)
        return;
    ReleaseOffThread(std::move(m_relinkSearch));
    m_relinkLookup->cancel();
    ShowStatus(QString());
}

void TMainForm::searchOthers(ItemRef located, const std::string& oldPath, const std::string& newPath)
{
    cancelRelinkSearch();
    std::optional<RelinkPrefixes> prefixes = DerivePrefixes(oldPath, newPath);
    if (!prefixes)
        return;
    auto search = std::make_shared<RelinkSearch>();
    search->located = located;
    search->prefixes = std::move(*prefixes);
    search->common = oldPath.substr(0, oldPath.rfind('/'));
    search->cursor = Tree.First();
    if (Marks->missing() == 0)
        return;
    m_relinkSearch = std::move(search);
    ShowStatus(tr("Looking for other moved files\u2026"));
    QTimer::singleShot(0, this, [this] { gatherSlice(); });
}

void TMainForm::gatherSlice()
{
    RelinkSearch* s = m_relinkSearch.get();
    if (!s || s->looking)
        return;
    constexpr qint64 SliceNs = 8'000'000;
    QElapsedTimer slice;
    slice.start();
    for (int k = 1; s->cursor; ++k) {
        CatalogNode* n = s->cursor;
        s->cursor = Tree.Next(n);
        if (MissingMarks::isFile(n) && Marks->stateOf(n) == FileState::Missing) {
            const std::string_view path = n->Data()->Path.view();
            if (std::optional<std::string> to = MapPath(path, s->prefixes.from, s->prefixes.to);
                to && StorablePath(*to) && Tree.Ref(*n) != s->located) {
                s->items.push_back(Tree.Ref(*n));
                s->oldPaths.add(path);
                s->newPaths.add(*to);
            }
        }
        if (k % 1024 == 0 && slice.nsecsElapsed() > SliceNs)
            break;
    }
    if (s->cursor) {
        QTimer::singleShot(0, this, [this] { gatherSlice(); });
        return;
    }
    if (s->items.empty()) {
        cancelRelinkSearch();
        return;
    }
    s->looking = true;
    PathSnapshot paths = std::move(s->newPaths);
    s->newPaths = PathSnapshot();
    // The look-up takes the new paths; those found are made again from the old ones.
    m_relinkLookup->start(std::move(paths));
}

void TMainForm::othersFound()
{
    if (!m_relinkSearch || !m_relinkSearch->looking)
        return;
    std::shared_ptr<RelinkSearch> s = std::move(m_relinkSearch);
    const auto release = qScopeGuard([&s] { ReleaseOffThread(std::move(s)); });
    ShowStatus(QString());
    if (s->found.empty())
        return;
    // Named by where they are now, with the located file: the common folder moved as a path would.
    std::string folder = *MapPath(s->common + "/x", s->prefixes.from, s->prefixes.to);
    folder.resize(folder.size() - 2);
    const QString where = folder.empty() ? QStringLiteral("/") : PathString(folder);
    const QString question = tr("%Ln other missing file(s) were found under %1. Relink them too?", nullptr,
                                static_cast<int>(std::min<std::size_t>(s->found.size(), INT_MAX)))
                                 .arg(where);
    if (ShowMessage(question, tr("Confirm"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
        return;
    // The look-up took only new paths the catalog can keep.
    std::vector<std::string> tooLong;
    RelinkMoved(
        s->found.size(), [&s](std::size_t k) { return s->items[s->found[k]]; },
        [&s](std::size_t k) { return s->oldPaths[s->found[k]]; }, s->prefixes, tooLong);
}

bool TMainForm::RelinkMoved(std::size_t count, const std::function<ItemRef(std::size_t)>& item,
                            const std::function<std::string_view(std::size_t)>& path, const RelinkPrefixes& prefixes,
                            std::vector<std::string>& tooLong)
{
    std::vector<CatalogEditor::MovedPath> moved;
    // The items are named by identity in the catalog open now.
    bool replaced = false;
    const QMetaObject::Connection watch =
        connect(OutlineItems, &QAbstractItemModel::modelAboutToBeReset, this, [&replaced] { replaced = true; });
    // Also when the work throws: the flag lives on this frame only.
    const auto unwatch = qScopeGuard([&watch] { disconnect(watch); });
    const bool made = RunOffThread(this, tr("Relinking files\u2026"), static_cast<std::int64_t>(count),
                                   [&](const WorkControl& control) {
                                       moved.reserve(count);
                                       for (std::size_t k = 0; k < count && !control.cancelled(); ++k) {
                                           control.add(1);
                                           const std::string_view from = path(k);
                                           if (std::optional<std::string> to = MapPath(from, prefixes.from, prefixes.to))
                                               StorablePath(*to) ? moved.push_back({item(k), ShortString(*to), from})
                                                                 : tooLong.push_back(std::move(*to));
                                       }
                                   });
    if (!made || replaced)
        return false;
    // Checked against the catalog a slice at a time, input still waiting,
    // so that the step only swaps the paths in. A change meanwhile has the
    // step check them all again.
    const std::uint64_t checkedAt = Editor.Changes();
    std::optional<EditRefused> refused;
    std::size_t next = 0;
    QEventLoop loop;
    QTimer slicer;
    slicer.setInterval(0);
    connect(&slicer, &QTimer::timeout, &loop, [&] {
        QElapsedTimer slice;
        slice.start();
        try {
            while (!replaced && next < moved.size() && slice.nsecsElapsed() < 8'000'000) {
                const std::size_t end = std::min(moved.size(), next + 1024);
                Editor.Check(moved, next, end);
                next = end;
            }
        } catch (const EditRefused& e) {
            refused = e;
        }
        if (replaced || refused || next == moved.size())
            loop.quit();
    });
    slicer.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (replaced)
        return false;
    try {
        if (refused)
            throw *refused;
        Record(Editor.Relink(std::move(moved), checkedAt));
    } catch (const EditRefused& e) {
        ShowRefusal(e);
        return false;
    }
    OutlineClick();
    return true;
}

void TMainForm::IDM_RelinkClick()
{
    CatalogNode* n = Tree.ItemCount() > 0 ? Tree.Current() : nullptr;
    if (!n || MissingMarks::isFile(n))
        return;
    auto* form = new TRelinkForm(*this, *n);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->exec();
}
