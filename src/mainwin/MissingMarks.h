#pragma once
// Which file references were found missing or not reachable, from the
// background check, for the outline model's pictures and the status area.
// Results are applied by item identity only to items still in the tree.
#include "catalog/CatalogTree.h"
#include "shell/FileCheck.h"

#include <QObject>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QAbstractItemModel;
class QTimer;
class OutlineModel;

class MissingMarks : public QObject {
    Q_OBJECT
public:
    MissingMarks(CatalogTree& tree, OutlineModel& model, QObject* parent = nullptr);

    // A file reference as the check has found it; Present when unchecked.
    // Only Missing ones are counted, marked on their folders and gone to.
    FileState stateOf(const CatalogNode* node) const;
    // A folder with a missing file somewhere in its branch.
    bool holdsMissing(const CatalogNode* node) const { return m_below.count(node) > 0; }
    static bool isFile(const CatalogNode* node);

    // Starts the check over the whole tree (restarting one that runs).
    void check();
    // Starts a check once the event loop is back, however often it is asked for meanwhile.
    void checkSoon();
    // Looks up one file again, already counted, after its path changed (all, when a check runs already).
    void checkAgain(CatalogNode* file);
    void cancel();
    bool checking() const { return m_building || m_check.running() || m_pendingAt < m_pending.size(); }
    // Percent done of the running check.
    int percent() const;

    std::int64_t files() const { return m_files; }
    std::int64_t missing() const { return m_missing; }
    std::int64_t unreachable() const { return m_unreachable; }
    // The missing reference after (or before) from in depth-first order;
    // wraps around; from itself only when it is the one missing; nullptr when
    // none is missing. Looked up in the ordered list, not by walking the tree.
    CatalogNode* nextMissing(CatalogNode* from, bool backwards) const;
    // Every missing reference, in depth-first order.
    std::vector<CatalogNode*> allMissing() const;

    FileCheck& worker() { return m_check; }

    // Results are applied a slice at a time between the window's events: at
    // most this many in one, fewer when they take long.
    static constexpr std::size_t MostPerSlice = 2048;

signals:
    // The marks or the counts changed.
    void marksChanged();
    // A check started, went on, or ended.
    void progressChanged();

private:
    // Queues a batch of the worker's; applySlice takes the next part of the queue.
    void apply(const std::vector<FileCheck::Result>& batch);
    void applySlice();
    // The snapshot goes once the worker is done and every result is applied.
    void endCheck();
    void dropQueue();
    // Takes the next part of the snapshot, then hands it to the worker.
    void buildSlice();
    void setState(CatalogNode* node, FileState state, std::vector<const CatalogNode*>& touched);
    void forgetBranches(const std::vector<CatalogNode*>& tops);
    // Looks up only the files of branches that came into the tree.
    void checkBranches(const std::vector<CatalogNode*>& tops);
    // counted: the files are in the count already.
    void lookUp(const std::vector<CatalogNode*>& tops, bool counted);
    // Takes missing from the counts of node's folders; true when a folder's mark went.
    bool lowerAncestors(CatalogNode* node, std::int32_t missing, std::vector<const CatalogNode*>* touched);
    // Before (sign -1) and after (sign 1) node moves with its branch.
    void carryMarks(CatalogNode* node, int sign);
    void clear();
    // Into and out of the order (those that went still in the tree;
    // allInOrder: each of them is in it, once).
    void addMissing(std::vector<CatalogNode*>& came);
    void dropMissing(std::vector<CatalogNode*>& went, bool allInOrder);
    void notifyRows(const std::vector<const CatalogNode*>& touched);

    CatalogTree& m_tree;
    OutlineModel& m_model;
    FileCheck m_check;
    std::vector<CatalogNode*> m_items; // the running check's snapshot, by position
    std::unordered_set<const CatalogNode*> m_gone; // left the tree since the snapshot
    std::unordered_map<const CatalogNode*, FileState> m_state; // only those not present
    std::unordered_map<const CatalogNode*, std::int32_t> m_below; // missing files in each folder's branch
    // The missing ones in the tree's order. Items keep their order while
    // others come and go; a branch that moves is taken out and put back.
    // Changed a batch at a time: what came sorted and merged in, what went
    // swept out in one pass.
    std::vector<CatalogNode*> m_order;
    std::vector<CatalogNode*> m_came, m_went; // by the batch being applied
    std::vector<CatalogNode*> m_moving; // the missing ones of the branch that moves
    std::int64_t m_files = 0, m_missing = 0, m_unreachable = 0;
    bool m_soon = false;
    // The snapshot is taken a slice at a time, so the window thread is never held long.
    bool m_building = false;
    CatalogNode* m_cursor = nullptr;
    bool m_fromTop = false; // the walk is still to start at the tree's first item
    // A look at some branches only: what is left of them to walk.
    bool m_partial = false;
    bool m_counted = false;
    std::vector<CatalogNode*> m_todo;
    std::vector<const CatalogNode*> m_moveTouched; // folders whose mark went when a branch left them
    PathSnapshot m_paths;
    // Results come in faster than marks are shown: the worker's batches wait
    // here, in the snapshot's order, until a slice applies them.
    std::vector<FileCheck::Result> m_pending;
    std::size_t m_pendingAt = 0;
    std::size_t m_applied = 0;
    bool m_workerDone = false;
    QTimer* m_slicer = nullptr;
};
