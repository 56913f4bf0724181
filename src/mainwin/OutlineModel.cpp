#include "mainwin/OutlineModel.h"

#include "catalog/QtText.h"
#include "mainwin/MissingMarks.h"

#include <algorithm>
#include <map>

OutlineModel::OutlineModel(CatalogTree& tree, QObject* parent) : QAbstractItemModel(parent), m_tree(tree)
{
    m_open = QIcon(QStringLiteral(":/icons/folder-open.svg"));
    m_closed = QIcon(QStringLiteral(":/icons/folder-closed.svg"));
    m_leaf = QIcon(QStringLiteral(":/icons/leaf.svg"));
    m_leafMissing = QIcon(QStringLiteral(":/icons/leaf-missing.svg"));
    m_leafUnreachable = QIcon(QStringLiteral(":/icons/leaf-unreachable.svg"));
    m_openMissing = QIcon(QStringLiteral(":/icons/folder-open-missing.svg"));
    m_closedMissing = QIcon(QStringLiteral(":/icons/folder-closed-missing.svg"));
    m_tree.SetObserver(this);
}

OutlineModel::~OutlineModel() { m_tree.SetObserver(nullptr); }

CatalogNode* OutlineModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<CatalogNode*>(index.internalPointer()) : &m_tree.Root();
}

QModelIndex OutlineModel::indexOf(CatalogNode* n) const
{
    if (!n || n->IsRoot())
        return {};
    return createIndex(n->Row(), 0, n);
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    CatalogNode* p = node(parent);
    if (column != 0 || row < 0 || row >= p->ChildCount())
        return {};
    return createIndex(row, 0, p->Child(row));
}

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
    return node(parent)->ChildCount();
}

int OutlineModel::columnCount(const QModelIndex&) const { return 1; }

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
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Nothing is ever added below a file. Saying so for its empty, collapsed
    // row spares the view a look-up of its expanded set for each such row in
    // every layout, which is most of the time a layout of a million rows takes.
    // The view will not expand such a row itself; see TOutline::expandItem.
    const CatalogNode* n = node(index);
    if (n->ChildCount() == 0 && !n->Expanded() && n->Data() && n->Data()->IsFile != 0)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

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
        const bool file = MissingMarks::isFile(n);
        if (n->ChildCount() == 0 && file) {
            switch (m_marks ? m_marks->stateOf(n) : FileState::Present) {
            case FileState::Missing: return m_leafMissing;
            case FileState::Unreachable: return m_leafUnreachable;
            case FileState::Present: return m_leaf;
            }
        }
        // An empty folder still looks like a folder, apart from file references.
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
        return state == FileState::Missing ? QStringLiteral("File not found: %1").arg(path)
                                           : QStringLiteral("Not reachable: %1").arg(path);
    }
    case FileStateRole:
        if (!MissingMarks::isFile(n))
            return {};
        return static_cast<int>(m_marks ? m_marks->stateOf(n) : FileState::Present);
    case HoldsMissingRole: return m_marks && m_marks->holdsMissing(n);
    default:
        return {};
    }
}

void OutlineModel::marksChanged(const std::vector<const CatalogNode*>& nodes)
{
    if (m_inChange)
        return;
    if (nodes.empty()) {
        if (m_tree.Root().ChildCount() > 0)
            emit dataChanged(index(0, 0), index(m_tree.Root().ChildCount() - 1, 0), {Qt::DecorationRole});
        return;
    }
    // One signal for each parent's run of rows: a view looks each single row
    // up among its shown rows, which a million changed rows must not cost.
    std::map<const CatalogNode*, std::pair<int, int>> rows;
    for (const CatalogNode* n : nodes) {
        auto [it, fresh] = rows.try_emplace(n->Parent(), n->Row(), n->Row());
        if (!fresh) {
            it->second.first = std::min(it->second.first, n->Row());
            it->second.second = std::max(it->second.second, n->Row());
        }
    }
    const QList<int> roles{Qt::DecorationRole, Qt::ToolTipRole, FileStateRole, HoldsMissingRole};
    for (const auto& [parent, range] : rows) {
        const CatalogNode* first = parent->Child(range.first);
        const CatalogNode* last = parent->Child(range.second);
        emit dataChanged(createIndex(range.first, 0, const_cast<CatalogNode*>(first)),
                         createIndex(range.second, 0, const_cast<CatalogNode*>(last)), roles);
    }
}

void OutlineModel::beginInsert(CatalogNode* parent, int firstRow, int count)
{
    m_insertParent = parent;
    m_parentHadChildren = parent->ChildCount() > 0;
    m_inChange = true;
    beginInsertRows(indexOf(parent), firstRow, firstRow + count - 1);
}

void OutlineModel::endInsert()
{
    endInsertRows();
    m_inChange = false;
    if (m_insertParent && !m_parentHadChildren && !m_insertParent->IsRoot()) {
        const QModelIndex i = indexOf(m_insertParent);
        emit dataChanged(i, i, {Qt::DecorationRole});
    }
    m_insertParent = nullptr;
    flushExpanded();
}

void OutlineModel::beginRemove(CatalogNode* parent, int row)
{
    m_insertParent = parent;
    m_inChange = true;
    beginRemoveRows(indexOf(parent), row, row);
}

void OutlineModel::endRemove()
{
    endRemoveRows();
    m_inChange = false;
    if (m_insertParent && !m_insertParent->IsRoot() && m_insertParent->ChildCount() == 0) {
        const QModelIndex i = indexOf(m_insertParent);
        emit dataChanged(i, i, {Qt::DecorationRole});
    }
    m_insertParent = nullptr;
    flushExpanded();
}

void OutlineModel::beginReset()
{
    m_inChange = true;
    beginResetModel();
}

void OutlineModel::endReset()
{
    endResetModel();
    m_inChange = false;
    m_pendingExpanded.clear(); // a reset forgets every expanded state anyway
}

void OutlineModel::flushExpanded()
{
    std::vector<CatalogNode*> pending;
    pending.swap(m_pendingExpanded);
    for (CatalogNode* n : pending)
        expandedChanged(n);
}

void OutlineModel::textChanged(CatalogNode* n)
{
    const QModelIndex i = indexOf(n);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void OutlineModel::expandedChanged(CatalogNode* n)
{
    if (n->IsRoot())
        return;
    if (m_inChange) {
        m_pendingExpanded.push_back(n);
        return;
    }
    // A collapse reaches every expanded item of the branch; the hidden ones
    // have no picture on screen to change.
    if (isShown(n)) {
        const QModelIndex i = indexOf(n);
        emit dataChanged(i, i, {Qt::DecorationRole});
    }
    emit treeExpandedChanged(n);
}
