#pragma once
// A view of the CatalogTree itself: the model's internal pointers are the
// tree's nodes, so a million items show without a copy.
#include "catalog/CatalogTree.h"
#include "catalog/TextFold.h"

class ItemSet;

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

class MissingMarks;

class OutlineModel : public QAbstractItemModel, public CatalogObserver {
    Q_OBJECT
public:
    // What the missing-file check found: a FileState as int, for file references.
    static constexpr int FileStateRole = Qt::UserRole + 40;
    // True for a folder with a missing file in its branch.
    static constexpr int HoldsMissingRole = Qt::UserRole + 41;
    // The parts of a matched item's name that its search's words matched,
    // each a QPoint of first and past-last character; none for other items.
    static constexpr int MatchSpansRole = Qt::UserRole + 42;

    explicit OutlineModel(CatalogTree& tree, QObject* parent = nullptr);
    ~OutlineModel() override;

    CatalogNode* node(const QModelIndex& index) const;
    // True while the tree is in the middle of an insert, a remove or a reset.
    bool inChange() const { return m_inChange; }
    QModelIndex indexOf(CatalogNode* node) const;
    // True when every ancestor of node is expanded, so that its row is shown.
    static bool isShown(const CatalogNode* node);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // An item's kind, its file's state and its level, as a screen reader says them.
    QString accessibleDescription(const CatalogNode* node) const;
    QVariantList matchSpans(const CatalogNode* node) const;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Where the missing marks come from; nullptr for none.
    void setMarks(const MissingMarks* marks) { m_marks = marks; }
    // The marks of these items changed; none named: any may have.
    void marksChanged(const std::vector<const CatalogNode*>& nodes);
    // The matches a search delivered, and its query, for the find
    // highlights; the set is the caller's and must stay while it is given.
    void setMatches(const ItemSet* matches, const SearchQuery& query);
    // The item Cut marked shows dimmed; nullptr for none.
    void setCutNode(CatalogNode* node);

    // "Show only matches": only the items of shown have rows; nullptr shows
    // all. The set is the caller's and must stay while it filters; call again
    // after changing it. Changes of the tree while filtered reset the model.
    // nodes, when given, are all the items of shown, to lay out the rows at
    // once (and again after each change while filtered). during runs inside
    // the model's reset: the expanded states it changes in the tree reach the
    // view with the reset, not one by one.
    void setFilter(const ItemSet* shown, const std::vector<CatalogNode*>* nodes = nullptr,
                   const std::function<void()>& during = {});
    // The rows of the filter to come laid out ahead, a slice of about ms
    // milliseconds a call; true once complete. setFilter with the same nodes
    // takes them; the tree must not change in between (or clearStaged first).
    bool stageRows(const std::vector<CatalogNode*>& nodes, qint64 ms);
    void clearStaged();
    // Items put into the filter's set since (with their ancestors): their rows too.
    void showAlso(const std::vector<CatalogNode*>& nodes);
    // The real row a shown row of parent stands for (its child count past the last).
    int realRow(CatalogNode* parent, int shownRow) const;
    // How many items of node's branch the filter hides; 0 without a filter.
    std::int32_t hiddenIn(const CatalogNode& node) const;

    // Dragging items within the tree: the item goes by identity in a format
    // of this program; a file reference also as its file's URL, for other programs.
    static constexpr const char* ItemMime = "application/x-quillery-item";
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The item a drag of this program carries, while it is in the tree.
    CatalogNode* draggedItem(const QMimeData* data) const;

    // CatalogObserver
    void beginInsert(CatalogNode* parent, int firstRow, int count) override;
    void endInsert() override;
    void beginRemove(CatalogNode* parent, int row, int count) override;
    void beginMove(CatalogNode* node, CatalogNode* toParent, int toRow) override;
    void endMove() override;
    void endRemove() override;
    void beginReset() override;
    void endReset() override;
    void textChanged(CatalogNode* node) override;
    void expandedChanged(CatalogNode* node) override;
    void beginRemoveMany(const std::vector<CatalogNode*>& tops) override;
    void endRemoveMany() override;
    void beginInsertMany() override;
    void endInsertMany(const std::vector<CatalogNode*>& tops) override;

signals:
    // The tree changed an item's expanded state; the view follows.
    void treeExpandedChanged(CatalogNode* node);
    // An item dropped within the tree: to row of parent (-1: behind its last
    // child), the row counted as the view shows it, before the item leaves its place.
    void moveRequested(CatalogNode* item, CatalogNode* parent, int row);
    // The tree changed while filtered and the model was reset: the view's expanded rows are gone.
    void filteredReset();
    // The tree was emptied or replaced (another catalog).
    void treeAboutToReset();
    void treeReset();
    // The items of the tree, whatever the filter shows: branches about to
    // leave (still in the tree), branches just put in, a branch moving.
    void branchesAboutToGo(const std::vector<CatalogNode*>& tops);
    void branchesCame(const std::vector<CatalogNode*>& tops);
    void branchAboutToMove(CatalogNode* top);
    void branchMoved(CatalogNode* top);
    // Items came or went all over the tree and the model was reset while not
    // filtered: the view's expanded rows and its current row are gone.
    void rowsRegrouped();

private:
    CatalogTree& m_tree;
    QIcon m_open, m_closed, m_leaf;
    QIcon m_leafMissing, m_leafUnreachable, m_leafFolder, m_openMissing, m_closedMissing;
    const MissingMarks* m_marks = nullptr;
    const ItemSet* m_matches = nullptr;
    SearchQuery m_matchQuery;
    // The highlights of the matched rows shown so far: each name is looked
    // at once per search, not at every paint.
    mutable std::unordered_map<const CatalogNode*, QVariantList> m_spans;
    CatalogNode* m_insertParent = nullptr;
    CatalogNode* m_moveFrom = nullptr;
    CatalogNode* m_moving = nullptr;
    int m_insertFirst = 0, m_insertCount = 0;
    CatalogNode* m_cut = nullptr;
    ItemRef m_cutRef; // m_cut is only looked at while it still names the item
    bool m_parentHadChildren = true;
    // Expanded changes that arrive inside an insert or remove wait for its end.
    bool m_inChange = false;
    std::vector<CatalogNode*> m_pendingExpanded;
    void flushExpanded();
    void endFilteredChange();
    void endRegroup();

    // The filter's rows: parent's shown children, in order; made when first
    // asked for unless the caller named the shown items.
    std::span<CatalogNode* const> shownRows(const CatalogNode* parent) const;
    // Resets the model around change, with the tree's expanded changes it makes told by the reset.
    void resetRows(const std::function<void()>& change);
    // Every parent of a shown item gets its rows at once: from nodes, or from
    // m_shownItems when nodes is nullptr.
    void layOutShownRows(const std::vector<CatalogNode*>* nodes = nullptr);
    const ItemSet* m_filter = nullptr;
    struct Rows {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    // Rows laid out from nodes, in slices: counted by parent, then placed, then put in order.
    struct Layout {
        const std::vector<CatalogNode*>* nodes = nullptr;
        bool named = false; // also each item's ref
        int step = 0;       // 3: complete
        std::size_t at = 0;
        std::vector<CatalogNode*> rows;
        std::unordered_map<const CatalogNode*, Rows> rowsOf;
        std::vector<ItemRef> refs;
    };
    // Goes on with layout for about ms milliseconds (no limit when negative); true once complete.
    bool layOut(Layout& layout, qint64 ms) const;
    Layout m_staged;
    // All parents' rows end to end; m_rowsOf says where each parent's are.
    mutable std::vector<CatalogNode*> m_rows;
    mutable std::unordered_map<const CatalogNode*, Rows> m_rowsOf;
    std::vector<ItemRef> m_shownItems; // the items of the filter, when the caller named them
};
