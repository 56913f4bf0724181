/*
 * Presents a catalog tree to Qt's views as a one-column item model and registers itself as the
 * tree's observer. Changes arrive in pairs of begin and end calls, which become Qt's row signals,
 * or a full model reset when many branches change at once. While a filter is set, rows come from a
 * separate table of shown items and structural changes are reset instead of signalled row by row.
 * Between begin and end a flag holds back picture updates, and expanded states reported meanwhile
 * are queued or dropped with the reset. Signals telling others what came, went or moved are sent
 * around these pairs, so their order matters.
 */
#include "mainwin/OutlineModel.h"

#include "catalog/CatalogSearch.h"
#include "catalog/QtText.h"
#include "mainwin/MissingMarks.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QUrl>
#include <QElapsedTimer>

#include <algorithm>

// The tree is held by reference and is called again from the destructor, so it must outlive the
// model.
OutlineModel::OutlineModel(CatalogTree& tree, QObject* parent) : QAbstractItemModel(parent), m_tree(tree)
{
    m_open = QIcon(QStringLiteral(":/icons/folder-open.svg"));
    m_closed = QIcon(QStringLiteral(":/icons/folder-closed.svg"));
    m_leaf = QIcon(QStringLiteral(":/icons/leaf.svg"));
    m_leafMissing = QIcon(QStringLiteral(":/icons/leaf-missing.svg"));
    m_leafUnreachable = QIcon(QStringLiteral(":/icons/leaf-unreachable.svg"));
    m_leafFolder = QIcon(QStringLiteral(":/icons/leaf-folder.svg"));
    m_openMissing = QIcon(QStringLiteral(":/icons/folder-open-missing.svg"));
    m_closedMissing = QIcon(QStringLiteral(":/icons/folder-closed-missing.svg"));
    m_tree.SetObserver(this);
}

OutlineModel::~OutlineModel() { m_tree.SetObserver(nullptr); }

// An invalid index stands for the root, as Qt uses it for the parent of top-level rows, so callers
// need no case of their own for it.
CatalogNode* OutlineModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<CatalogNode*>(index.internalPointer()) : &m_tree.Root();
}

// Gives an invalid index for null, for the root and for an item the filter hides. With a filter
// the row is the place among the shown siblings: if only children 1 and 4 are shown, child 4 gets
// row 1.
QModelIndex OutlineModel::indexOf(CatalogNode* n) const
{
    if (!n || n->IsRoot())
        return {};
    if (m_filter) {
        const auto rows = shownRows(n->Parent());
        // The shown rows are sorted by their row in the tree, which makes the binary search
        // possible. It stops at the nearest row, so the item found must still be compared with the
        // one asked for.
        const auto at = std::lower_bound(rows.begin(), rows.end(), n,
                                         [](const CatalogNode* a, const CatalogNode* b) { return a->Row() < b->Row(); });
        if (at == rows.end() || *at != n)
            return {};
        return createIndex(int(at - rows.begin()), 0, n);
    }
    return createIndex(n->Row(), 0, n);
}

// Swaps the filter and its rows inside one reset, so the view never reads new rows with an old
// filter. The callback runs while the old filter is still set. Without a node list the rows are
// made on demand by shownRows. The set is kept by pointer and must live as long as it is the
// filter.
void OutlineModel::setFilter(const ItemSet* shown, const std::vector<CatalogNode*>* nodes,
                             const std::function<void()>& during)
{
    resetRows([&] {
        if (during)
            during();
        m_filter = shown;
        m_shownItems.clear();
        m_rows.clear();
        m_rowsOf.clear();
        if (shown && nodes) {
            // A layout prepared by stageRows is used only if it belongs to this list, is finished
            // (step 3) and has as many rows as the list. Otherwise it is made here in one go.
            if (m_staged.nodes != nodes || m_staged.step != 3 || m_staged.rows.size() != nodes->size()) {
                clearStaged();
                m_staged.nodes = nodes;
                m_staged.named = true;
                layOut(m_staged, -1);
            }
            m_rows.swap(m_staged.rows);
            m_rowsOf.swap(m_staged.rowsOf);
            // The refs become the lasting record of what is shown; after a change in the tree,
            // layOutShownRows finds the items again through them.
            m_shownItems.swap(m_staged.refs);
        }
    });
    // Also drops the pointer to the caller's list, which may not live on after this call.
    clearStaged();
}

// Prepares rows for setFilter in slices of about ms milliseconds; call it again with the same list
// until it returns true. The list is recognised by its address, so it must stay alive and
// unchanged meanwhile. Another list starts the work over, and a negative ms does it without a
// pause.
bool OutlineModel::stageRows(const std::vector<CatalogNode*>& nodes, qint64 ms)
{
    if (m_staged.nodes != &nodes) {
        clearStaged();
        m_staged.nodes = &nodes;
        m_staged.named = true;
    }
    return layOut(m_staged, ms);
}

// Step and position must go back together with the containers: layOut resumes from them, and a
// left-over step 3 would report empty rows as finished.
void OutlineModel::clearStaged()
{
    m_staged.nodes = nullptr;
    m_staged.step = 0;
    m_staged.at = 0;
    m_staged.rows.clear();
    m_staged.rowsOf.clear();
    m_staged.refs.clear();
}

// Groups the nodes by parent in one flat array: count the children of each parent, give each
// parent a stretch, fill the stretches, sort them. For nodes with parents A, B, A the counts are 2
// and 1; if A comes first in the map, A starts at 0 and B at 2. Progress lives in the layout, so a
// call that returned false can be continued.
bool OutlineModel::layOut(Layout& l, qint64 ms) const
{
    QElapsedTimer clock;
    clock.start();
    const std::vector<CatalogNode*>& nodes = *l.nodes;
    // The clock is read only once in 4096 items, to keep its cost out of the loops. The sorting
    // step does not ask, so it runs through once begun.
    const auto enough = [&] { return ms >= 0 && l.at % 4096 == 0 && clock.elapsed() >= ms; };
    // Items come in runs of one parent: the map is looked up once a run.
    const CatalogNode* last = nullptr;
    // Both start as null, so a node without a parent, such as the root, must not be in the list:
    // it would match at once and find no entry.
    Rows* lastRows = nullptr;
    const auto rowsOf = [&](const CatalogNode* n) -> Rows& {
        if (n->Parent() != last) {
            last = n->Parent();
            lastRows = &l.rowsOf[last];
        }
        return *lastRows;
    };
    if (l.step == 0) {
        if (l.at == 0) {
            l.rowsOf.reserve(nodes.size() / 2 + 1);
            if (l.named)
                l.refs.reserve(nodes.size());
        }
        while (l.at < nodes.size()) {
            const CatalogNode* n = nodes[l.at++];
            ++rowsOf(n).count;
            // Taken in the first pass only, so that each listed node gets one ref even when the
            // work is split over several calls.
            if (l.named)
                l.refs.push_back(m_tree.Ref(*n));
            if (enough())
                return false;
        }
        // One block of rows, no list for each parent.
        std::uint32_t at = 0;
        for (auto& [parent, rows] : l.rowsOf) {
            rows.first = at;
            at += rows.count;
            // Back to zero because the next step uses the count as its fill position; it ends at
            // the same number again.
            rows.count = 0;
        }
        l.rows.resize(nodes.size());
        l.step = 1;
        // The second pass walks the same list from its start.
        l.at = 0;
    }
    if (l.step == 1) {
        while (l.at < nodes.size()) {
            CatalogNode* n = nodes[l.at++];
            Rows& rows = rowsOf(n);
            // With first 5 and count 2 the node goes to place 7 and the count becomes 3.
            l.rows[rows.first + rows.count++] = n;
            if (enough())
                return false;
        }
        l.step = 2;
    }
    // The order by tree row is what indexOf's binary search relies on, and what makes shown rows
    // follow the tree.
    if (l.step == 2) {
        // Items named in the order of the tree come sorted already.
        const auto byRow = [](const CatalogNode* a, const CatalogNode* b) { return a->Row() < b->Row(); };
        for (const auto& [parent, rows] : l.rowsOf) {
            const auto begin = l.rows.begin() + rows.first;
            if (!std::is_sorted(begin, begin + rows.count, byRow))
                std::sort(begin, begin + rows.count, byRow);
        }
        l.step = 3;
    }
    return true;
}

// The flag is up while the change runs, so marksChanged sends nothing and expandedChanged only
// queues; a dataChanged inside a reset would name rows that are being replaced.
void OutlineModel::resetRows(const std::function<void()>& change)
{
    m_inChange = true;
    beginResetModel();
    change();
    endResetModel();
    m_inChange = false;
    m_pendingExpanded.clear(); // the reset view takes every expanded state afresh
}

// Adds items to a filter already in force. The filter's set must contain them by now, since
// layOutShownRows drops what the set lacks. Duplicates are not removed, so an item already listed
// would get a second row.
void OutlineModel::showAlso(const std::vector<CatalogNode*>& nodes)
{
    if (!m_filter)
        return;
    resetRows([&] {
        // Rows made when asked for find the new items by themselves.
        if (!m_shownItems.empty())
            for (const CatalogNode* n : nodes)
                m_shownItems.push_back(m_tree.Ref(*n));
        layOutShownRows();
    });
}

// Rebuilds the shown rows from the refs, or from the given nodes without checking them. The old
// rows are thrown away first because they may point to items that are gone. With no refs the
// tables stay empty, which leaves the work to shownRows.
void OutlineModel::layOutShownRows(const std::vector<CatalogNode*>* given)
{
    m_rows.clear();
    m_rowsOf.clear();
    if (!m_filter || m_shownItems.empty())
        return;
    // An item that has left the tree since it was named is no one's row.
    std::vector<CatalogNode*> found;
    if (!given) {
        found.reserve(m_shownItems.size());
        // Refs that find nothing now are skipped but stay in the list, and are looked up again at
        // the next layout.
        for (ItemRef r : m_shownItems)
            if (CatalogNode* n = m_tree.Find(r); n && m_filter->Contains(m_tree, *n))
                found.push_back(n);
        given = &found;
    }
    Layout l;
    l.nodes = given;
    layOut(l, -1);
    m_rows.swap(l.rows);
    m_rowsOf.swap(l.rowsOf);
}

// Needs a filter to be set. Rows laid out beforehand are just looked up; otherwise the parent's
// children are tested once and the result is kept. The span points into m_rows, and asking for
// another parent can make that vector grow and move, so finish with one span before asking for the
// next.
std::span<CatalogNode* const> OutlineModel::shownRows(const CatalogNode* parent) const
{
    if (auto at = m_rowsOf.find(parent); at != m_rowsOf.end())
        return {m_rows.data() + at->second.first, at->second.count};
    if (!m_shownItems.empty())
        return {}; // the rows were laid out at once: this item shows none
    // An offset is kept, not a pointer, since the array may move as it grows.
    const std::uint32_t first = static_cast<std::uint32_t>(m_rows.size());
    for (int r = 0; r < parent->ChildCount(); ++r)
        if (CatalogNode* c = parent->Child(r); m_filter->Contains(m_tree, *c))
            m_rows.push_back(c);
    const Rows rows{first, static_cast<std::uint32_t>(m_rows.size()) - first};
    // An empty result is stored too, so a parent without shown children is not walked again.
    m_rowsOf.emplace(parent, rows);
    return {m_rows.data() + rows.first, rows.count};
}

// Counts the items below the node that the filter hides, reaching shown ones through shown parents
// only. The branch size includes the node itself: with a size of 10 and 3 shown below it, 10 - 1 -
// 3 = 6 are hidden.
std::int32_t OutlineModel::hiddenIn(const CatalogNode& node) const
{
    if (!m_filter)
        return 0;
    // Only the shown rows are walked: a filter shows few of a big branch.
    std::int32_t shown = 0;
    std::vector<const CatalogNode*> open{&node};
    while (!open.empty()) {
        const CatalogNode* n = open.back();
        open.pop_back();
        for (CatalogNode* child : shownRows(n)) {
            ++shown;
            open.push_back(child);
        }
    }
    return m_tree.BranchSize(node) - 1 - shown;
}

// Turns a drop position among the shown rows into one in the tree. With children 1 and 4 of 6
// shown, position 0 gives 1, position 1 gives 4, and position 2, behind the last shown row, gives
// 6, the end. Negative means no position and passes through.
int OutlineModel::realRow(CatalogNode* parent, int shownRow) const
{
    if (!m_filter || shownRow < 0)
        return shownRow;
    const auto rows = shownRows(parent);
    return std::size_t(shownRow) < rows.size() ? rows[std::size_t(shownRow)]->Row() : parent->ChildCount();
}

// The check against rowCount guards both look-ups below it, which take the row as it is.
QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    CatalogNode* p = node(parent);
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    return createIndex(row, 0, m_filter ? shownRows(p)[std::size_t(row)] : p->Child(row));
}

// For a top-level item the parent is the root, for which indexOf gives the invalid index Qt
// expects.
QModelIndex OutlineModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOf(node(child)->Parent());
}

int OutlineModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (m_filter)
        return int(shownRows(node(parent)).size());
    return node(parent)->ChildCount();
}

int OutlineModel::columnCount(const QModelIndex&) const { return 1; }

// Looks at the ancestors only: the item's own state does not matter, and the root counts as open.
// The filter is not considered.
bool OutlineModel::isShown(const CatalogNode* n)
{
    for (const CatalogNode* p = n->Parent(); p && !p->IsRoot(); p = p->Parent())
        if (!p->Expanded())
            return false;
    return true;
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled; // behind the last top-level item
    // A file takes drops too, so that a drop onto it is refused with a reason.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
                      | Qt::ItemIsDropEnabled;
    // Nothing is ever added below a file. Saying so for its empty, collapsed
    // row spares the view a look-up of its expanded set for each such row in
    // every layout, which is most of the time a layout of a million rows takes.
    // The view will not expand such a row itself; see TOutline::expandItem.
    const CatalogNode* n = node(index);
    // Worked out afresh on each call, so the flag goes as soon as the file gets a child or is
    // marked expanded.
    if (n->ChildCount() == 0 && !n->Expanded() && n->Data() && n->Data()->IsFile != 0)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

// Goes by the shown rows, so a folder whose children are all filtered out gets no expand
// indicator.
bool OutlineModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant OutlineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    CatalogNode* n = node(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return ToQString(n->Text().view());
    case Qt::DecorationRole: {
        // By its state, not its kind: anything without children is a leaf, an
        // empty folder too; a file's leaf says whether the file was found.
        if (n->ChildCount() == 0) {
            if (!MissingMarks::isFile(n))
                return m_leaf;
            // Without marks a file counts as present.
            switch (m_marks ? m_marks->stateOf(n) : FileState::Present) {
            case FileState::Missing: return m_leafMissing;
            case FileState::Unreachable: return m_leafUnreachable;
            case FileState::Folder: return m_leafFolder;
            case FileState::Present: return m_leaf;
            }
        }
        // Reached only with real children in the tree, so a folder keeps its folder picture even
        // when the filter hides all of them.
        const bool marked = m_marks && m_marks->holdsMissing(n);
        if (n->Expanded() && n->ChildCount() > 0)
            return marked ? m_openMissing : m_open;
        return marked ? m_closedMissing : m_closed;
    }
    case Qt::ToolTipRole: {
        const FileState state = m_marks ? m_marks->stateOf(n) : FileState::Present;
        if (state == FileState::Present || !n->Data())
            return {};
        const QString path = PathString(n->Data()->Path.str());
        switch (state) {
        case FileState::Missing: return QCoreApplication::translate("OutlineModel", "File not found: %1").arg(path);
        case FileState::Folder: return QCoreApplication::translate("OutlineModel", "Folder on disk: %1").arg(path);
        default: return QCoreApplication::translate("OutlineModel", "Not reachable: %1").arg(path);
        }
    }
    case Qt::AccessibleDescriptionRole: return accessibleDescription(n);
    case FileStateRole:
        if (!MissingMarks::isFile(n))
            return {};
        return static_cast<int>(m_marks ? m_marks->stateOf(n) : FileState::Present);
    case HoldsMissingRole: return m_marks && m_marks->holdsMissing(n);
    case MatchSpansRole: return matchSpans(n);
    case Qt::ForegroundRole:
        // The pointer alone is not enough: the cut item may be gone and a new one may stand at the
        // same address. The ref tells them apart.
        if (n == m_cut && m_tree.Ref(*n) == m_cutRef)
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

QString OutlineModel::accessibleDescription(const CatalogNode* n) const
{
    // What the pictures show, for a screen reader; the expanded state it has
    // from the view, the level it does not.
    QString kind;
    // Goes by the kind, unlike the picture: an empty folder is drawn as a leaf but still read out
    // as a folder.
    if (MissingMarks::isFile(n)) {
        switch (m_marks ? m_marks->stateOf(n) : FileState::Present) {
        case FileState::Missing: kind = tr("Missing file"); break;
        case FileState::Unreachable: kind = tr("File not reachable"); break;
        case FileState::Folder: kind = tr("Folder on disk"); break;
        case FileState::Present: kind = tr("File"); break;
        }
    } else {
        kind = m_marks && m_marks->holdsMissing(n) ? tr("Folder with missing files") : tr("Folder");
    }
    return tr("%1, level %2").arg(kind).arg(n->Level());
}

QVariant OutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The header is hidden; a screen reader still names the column.
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Name");
    return {};
}

// An empty list means that any mark may have changed. During a structural change nothing is sent,
// since the row numbers are in flux.
void OutlineModel::marksChanged(const std::vector<const CatalogNode*>& nodes)
{
    if (m_inChange)
        return;
    const QList<int> roles{Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole, FileStateRole,
                           HoldsMissingRole};
    if (nodes.empty()) {
        // The rows shown, which a filter makes fewer than the tree's.
        if (const int rows = rowCount(); rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, 0), roles);
        return;
    }
    // One signal for each run of neighbouring rows under one parent, not one
    // a row: a view looks each signal's rows up among its shown rows. Parents
    // in the order they first come, which is mostly the tree's, so that the
    // view finds each run near the last. Rows as the model shows them: a
    // filter hides some.
    std::unordered_map<const CatalogNode*, std::size_t> groupOf;
    std::vector<std::pair<const CatalogNode*, std::vector<int>>> groups;
    for (const CatalogNode* n : nodes) {
        const int row = m_filter ? indexOf(const_cast<CatalogNode*>(n)).row() : n->Row();
        // The filter hides this item; its index is invalid and its row is -1.
        if (row < 0)
            continue;
        // The number offered is the place the new group will take; if the parent is known already,
        // the old number is kept.
        const auto [it, fresh] = groupOf.try_emplace(n->Parent(), groups.size());
        if (fresh)
            groups.emplace_back(n->Parent(), std::vector<int>());
        groups[it->second].second.push_back(row);
    }
    for (auto& [parent, rows] : groups) {
        const QModelIndex up = indexOf(const_cast<CatalogNode*>(parent));
        // An invalid index is right for the root, but for another parent it means that the parent
        // is hidden and its rows cannot be named.
        if (!parent->IsRoot() && !up.isValid())
            continue;
        std::sort(rows.begin(), rows.end());
        for (std::size_t k = 0; k < rows.size();) {
            std::size_t last = k;
            // Equal neighbours count as part of the run, so an item listed twice does no harm: 3,
            // 4, 4, 5, 8 gives one signal for 3 to 5 and one for 8.
            while (last + 1 < rows.size() && rows[last + 1] <= rows[last] + 1)
                ++last;
            emit dataChanged(index(rows[k], 0, up), index(rows[last], 0, up), roles);
            k = last + 1;
        }
    }
}

// Null ends the cut look. The former item is found by its ref, as its pointer may no longer be
// good. Both fields are set before the signals, because the view may read the colours at once.
void OutlineModel::setCutNode(CatalogNode* n)
{
    CatalogNode* old = m_tree.Find(m_cutRef);
    m_cut = n;
    m_cutRef = n ? m_tree.Ref(*n) : ItemRef{};
    for (CatalogNode* changed : {old, n})
        if (changed) {
            const QModelIndex i = indexOf(changed);
            emit dataChanged(i, i, {Qt::ForegroundRole});
        }
}

QStringList OutlineModel::mimeTypes() const
{
    return {QString::fromLatin1(ItemMime), QStringLiteral("text/uri-list")};
}

// Carries the first index only. The item is named by its ref, not its address, so that a drop can
// notice when it has left the tree. draggedItem reads the three numbers in the same order and
// widths, so change both together.
QMimeData* OutlineModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    CatalogNode* n = node(indexes.front());
    auto* mime = new QMimeData;
    const ItemRef ref = m_tree.Ref(*n);
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << quint32(ref.id) << quint32(ref.gen) << qint64(QCoreApplication::applicationPid());
    mime->setData(QString::fromLatin1(ItemMime), bytes);
    // A file with a path is offered as a local URL too, which other programs can take.
    if (const TNodeData* d = n->Data(); d && d->IsFile != 0 && !d->Path.empty())
        mime->setUrls({QUrl::fromLocalFile(PathString(d->Path.view()))});
    return mime;
}

// Copy and link only: a file manager must never take a dragged reference as
// leave to move the user's file. Inside the tree every drop is a move.
Qt::DropActions OutlineModel::supportedDragActions() const { return Qt::CopyAction | Qt::LinkAction; }
Qt::DropActions OutlineModel::supportedDropActions() const { return Qt::CopyAction | Qt::LinkAction | Qt::MoveAction; }

// Null for foreign or damaged data, and for an item that is no longer in the tree.
CatalogNode* OutlineModel::draggedItem(const QMimeData* data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(ItemMime)))
        return nullptr;
    QDataStream in(data->data(QString::fromLatin1(ItemMime)));
    quint32 id = 0, gen = 0;
    qint64 pid = 0;
    in >> id >> gen >> pid;
    // Another run of the program names items of another tree.
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid())
        return nullptr;
    return m_tree.Find(ItemRef{id, gen});
}

bool OutlineModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    // Every place is offered: a refused one says why when the item is let go.
    return draggedItem(data) != nullptr;
}

// Moves nothing itself: it only asks for the move, and true means that the request was sent, not
// that the item was moved. A negative row is a drop onto the parent itself.
bool OutlineModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    CatalogNode* item = draggedItem(data);
    if (!item)
        return false;
    emit moveRequested(item, node(parent), row < 0 ? row : realRow(node(parent), row));
    return true;
}

// Called before the tree changes; count must be at least 1, since Qt takes the last row
// inclusively: first 3 and count 2 gives rows 3 to 4.
void OutlineModel::beginInsert(CatalogNode* parent, int firstRow, int count)
{
    m_insertParent = parent;
    m_insertFirst = firstRow;
    m_insertCount = count;
    // Noted now, because endInsert could not tell any more whether the parent was empty.
    m_parentHadChildren = parent->ChildCount() > 0;
    m_inChange = true;
    if (m_filter)
        return beginResetModel();
    beginInsertRows(indexOf(parent), firstRow, firstRow + count - 1);
}

// The new children are collected first, since finishing a filtered change clears the parent.
// branchesCame goes out last, when the model can be asked about them.
void OutlineModel::endInsert()
{
    std::vector<CatalogNode*> came;
    came.reserve(std::size_t(m_insertCount));
    for (int r = 0; r < m_insertCount; ++r)
        came.push_back(m_insertParent->Child(m_insertFirst + r));
    if (m_filter) {
        endFilteredChange();
        emit branchesCame(came);
        return;
    }
    endInsertRows();
    m_inChange = false;
    // Only the first child turns the parent's leaf picture into a folder.
    if (m_insertParent && !m_parentHadChildren && !m_insertParent->IsRoot()) {
        const QModelIndex i = indexOf(m_insertParent);
        emit dataChanged(i, i, {Qt::DecorationRole});
    }
    m_insertParent = nullptr;
    flushExpanded();
    emit branchesCame(came);
}

// Listeners hear of the branches while these are still whole and in the tree, before the view is
// told anything.
void OutlineModel::beginRemove(CatalogNode* parent, int row, int count)
{
    std::vector<CatalogNode*> going;
    going.reserve(std::size_t(count));
    for (int r = row; r < row + count; ++r)
        going.push_back(parent->Child(r));
    emit branchesAboutToGo(going);
    m_insertParent = parent;
    m_inChange = true;
    if (m_filter)
        return beginResetModel();
    beginRemoveRows(indexOf(parent), row, row + count - 1);
}

// toRow counts the rows as they are before the move, as Qt demands: to put row 1 behind row 3 of
// the same parent, pass 4. Within one parent it must be neither the item's own row nor the one
// after it, which Qt refuses as no move.
void OutlineModel::beginMove(CatalogNode* n, CatalogNode* toParent, int toRow)
{
    emit branchAboutToMove(n);
    m_moving = n;
    m_moveFrom = n->Parent();
    m_insertParent = toParent;
    m_parentHadChildren = toParent->ChildCount() > 0;
    m_inChange = true;
    if (m_filter)
        return beginResetModel();
    beginMoveRows(indexOf(m_moveFrom), n->Row(), n->Row(), indexOf(toParent), toRow);
}

void OutlineModel::endMove()
{
    CatalogNode* moved = std::exchange(m_moving, nullptr);
    if (m_filter) {
        endFilteredChange();
        emit branchMoved(moved);
        return;
    }
    endMoveRows();
    m_inChange = false;
    // Both folders' pictures may change: one may have lost its last child, the other got its first.
    for (CatalogNode* p : {m_moveFrom, m_insertParent})
        if (p && !p->IsRoot()) {
            const QModelIndex i = indexOf(p);
            emit dataChanged(i, i, {Qt::DecorationRole});
        }
    m_moveFrom = nullptr;
    m_insertParent = nullptr;
    flushExpanded();
    emit branchMoved(moved);
}

// The parent's picture is refreshed only if its last child went, which makes it a leaf.
void OutlineModel::endRemove()
{
    if (m_filter)
        return endFilteredChange();
    endRemoveRows();
    m_inChange = false;
    if (m_insertParent && !m_insertParent->IsRoot() && m_insertParent->ChildCount() == 0) {
        const QModelIndex i = indexOf(m_insertParent);
        emit dataChanged(i, i, {Qt::DecorationRole});
    }
    m_insertParent = nullptr;
    flushExpanded();
}

// The rows must be laid out before the reset ends, because views read the model as soon as it
// does. The state of the change is cleared before filteredReset, so its listeners find the model
// ready.
void OutlineModel::endFilteredChange()
{
    layOutShownRows();
    endResetModel();
    m_inChange = false;
    m_insertParent = m_moveFrom = nullptr;
    m_pendingExpanded.clear();
    emit filteredReset();
}

void OutlineModel::beginReset()
{
    m_inChange = true;
    // Sent before the reset begins, while the old rows can still be read.
    emit treeAboutToReset();
    beginResetModel();
}

// The refs belong to the former content, so they go with the rows. The filter itself stays: until
// setFilter is called again, shownRows tests children against it on demand.
void OutlineModel::endReset()
{
    m_shownItems.clear();
    m_rows.clear();
    m_rowsOf.clear();
    endResetModel();
    m_inChange = false;
    m_pendingExpanded.clear(); // a reset forgets every expanded state anyway
    emit treeReset();
}

void OutlineModel::beginRemoveMany(const std::vector<CatalogNode*>& tops)
{
    emit branchesAboutToGo(tops);
    m_inChange = true;
    beginResetModel();
}

void OutlineModel::endRemoveMany() { endRegroup(); }

// The common end of regrouping and of removing or inserting many branches. Listeners get
// filteredReset when a filter is set and rowsRegrouped otherwise, not both.
void OutlineModel::endRegroup()
{
    if (m_filter)
        return endFilteredChange();
    endResetModel();
    m_inChange = false;
    m_pendingExpanded.clear(); // the view takes every expanded state afresh
    emit rowsRegrouped();
}

void OutlineModel::beginInsertMany()
{
    m_inChange = true;
    beginResetModel();
}

// The reset is finished first, so that receivers of branchesCame can ask for indexes of the new
// items.
void OutlineModel::endInsertMany(const std::vector<CatalogNode*>& tops)
{
    endRegroup();
    emit branchesCame(tops);
}

// To be called only once m_inChange is down, or the items would just be queued again. The queue is
// emptied before the loop, so whatever a listener adds meanwhile goes into a fresh one.
void OutlineModel::flushExpanded()
{
    std::vector<CatalogNode*> pending;
    pending.swap(m_pendingExpanded);
    for (CatalogNode* n : pending)
        expandedChanged(n);
}

// Gives the stretches of the text to highlight, computed on first request and kept by node.
// textChanged and setMatches drop what is out of date.
QVariantList OutlineModel::matchSpans(const CatalogNode* n) const
{
    if (!m_matches || m_matchQuery.empty() || !m_matches->Contains(m_tree, *n))
        return {};
    if (auto at = m_spans.find(n); at != m_spans.end())
        return at->second;
    // Only the rows shown are asked for; scrolled far enough, the old ones go.
    constexpr std::size_t MaxKept = 8192;
    if (m_spans.size() >= MaxKept)
        m_spans.clear();
    QVariantList spans;
    // A point serves as a pair here: x is the beginning of a match, y its end.
    for (TextSpan span : MatchSpans(n->Text().view(), m_matchQuery))
        spans << QPoint(span.begin, span.end);
    return m_spans.emplace(n, std::move(spans)).first->second;
}

// The set is kept by pointer and must live until it is replaced. No signal is sent, so repainting
// is up to the caller.
void OutlineModel::setMatches(const ItemSet* matches, const SearchQuery& query)
{
    m_matches = matches;
    m_matchQuery = query;
    m_spans.clear();
}

void OutlineModel::textChanged(CatalogNode* n)
{
    // Done before the check for a row: a hidden item may be shown later and must not bring back
    // highlights of its old text.
    m_spans.erase(n);
    const QModelIndex i = indexOf(n);
    if (!i.isValid())
        return;
    emit dataChanged(i, i, {Qt::DisplayRole});
}

// The root has no row and is passed over. Others are reported through treeExpandedChanged even if
// hidden; only the picture update depends on being visible.
void OutlineModel::expandedChanged(CatalogNode* n)
{
    if (n->IsRoot())
        return;
    // Indexes cannot be relied on in the middle of a change, so the item waits for flushExpanded,
    // or is forgotten if the change ends as a reset.
    if (m_inChange) {
        m_pendingExpanded.push_back(n);
        return;
    }
    // A collapse reaches every expanded item of the branch; the hidden ones
    // have no picture on screen to change.
    if (isShown(n))
        if (const QModelIndex i = indexOf(n); i.isValid())
            emit dataChanged(i, i, {Qt::DecorationRole});
    emit treeExpandedChanged(n);
}
