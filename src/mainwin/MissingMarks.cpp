#include "mainwin/MissingMarks.h"

#include "mainwin/OutlineModel.h"

#include "catalog/CatalogSearch.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>

MissingMarks::MissingMarks(CatalogTree& tree, OutlineModel& model, QObject* parent)
    : QObject(parent), m_tree(tree), m_model(model), m_check(this)
{
    connect(&m_check, &FileCheck::results, this, &MissingMarks::apply);
    connect(&m_check, &FileCheck::finished, this, [this] {
        m_workerDone = true;
        if (m_pendingAt >= m_pending.size())
            endCheck();
    });
    m_slicer = new QTimer(this);
    m_slicer->setInterval(0);
    connect(m_slicer, &QTimer::timeout, this, &MissingMarks::applySlice);
    // New and Open replace the whole tree: what was found is of another
    // catalog. The model's own resets (the filter, many items at once) keep
    // the tree's items and so their marks; the changes come by identity.
    connect(&model, &OutlineModel::treeAboutToReset, this, &MissingMarks::clear);
    connect(&model, &OutlineModel::treeReset, this, &MissingMarks::checkSoon);
    connect(&model, &OutlineModel::branchesAboutToGo, this, &MissingMarks::forgetBranches);
    // Dropped files and branches put back are looked up as soon as they are in.
    connect(&model, &OutlineModel::branchesCame, this, &MissingMarks::checkBranches);
    connect(&model, &OutlineModel::branchAboutToMove, this, [this](CatalogNode* n) { carryMarks(n, -1); });
    connect(&model, &OutlineModel::branchMoved, this, [this](CatalogNode* n) { carryMarks(n, 1); });
}

bool MissingMarks::isFile(const CatalogNode* node)
{
    return node && node->Data() && node->Data()->IsFile != 0;
}

FileState MissingMarks::stateOf(const CatalogNode* node) const
{
    auto it = m_state.find(node);
    return it == m_state.end() ? FileState::Present : it->second;
}

int MissingMarks::percent() const
{
    if (m_building)
        return 0;
    // Done when shown, not when looked up.
    const std::size_t total = m_items.size();
    return total == 0 ? 100 : static_cast<int>(std::min(m_applied, total) * 100 / total);
}

void MissingMarks::checkSoon()
{
    if (m_soon)
        return;
    m_soon = true;
    QTimer::singleShot(0, this, [this] {
        if (m_soon)
            check();
    });
}

void MissingMarks::cancel()
{
    m_soon = false;
    m_building = false;
    m_cursor = nullptr;
    m_fromTop = false;
    m_todo.clear();
    m_paths = PathSnapshot();
    m_check.cancel();
    dropQueue();
    m_items.clear();
    m_gone.clear();
    emit progressChanged();
}

void MissingMarks::dropQueue()
{
    m_slicer->stop();
    m_pending = {};
    m_pendingAt = 0;
    m_applied = 0;
    m_workerDone = false;
}

void MissingMarks::endCheck()
{
    dropQueue();
    m_items.clear();
    m_gone.clear();
    emit progressChanged();
}

void MissingMarks::check()
{
    m_soon = false;
    m_check.cancel();
    dropQueue();
    m_gone.clear();
    m_items.clear();
    m_paths = PathSnapshot();
    m_partial = false;
    m_todo.clear();
    // The walk starts from the tree as the first slice finds it: a branch
    // about to go (see forgetBranches) may hold the first item now.
    m_cursor = nullptr;
    m_fromTop = true;
    if (!m_building) {
        m_building = true;
        QTimer::singleShot(0, this, &MissingMarks::buildSlice);
    }
    emit progressChanged();
}

void MissingMarks::checkBranches(const std::vector<CatalogNode*>& tops) { lookUp(tops, false); }

void MissingMarks::checkAgain(CatalogNode* file) { lookUp({file}, true); }

void MissingMarks::lookUp(const std::vector<CatalogNode*>& tops, bool counted)
{
    bool files = false;
    for (const CatalogNode* top : tops)
        files = files || isFile(top) || top->ChildCount() > 0;
    if (!files)
        return;
    // A check on its way has a snapshot from before these came: it starts over.
    if (m_soon || checking())
        return checkSoon();
    m_partial = true;
    m_counted = counted;
    m_todo = tops;
    m_cursor = nullptr;
    m_fromTop = false;
    m_building = true;
    QTimer::singleShot(0, this, &MissingMarks::buildSlice);
    emit progressChanged();
}

void MissingMarks::buildSlice()
{
    if (!m_building)
        return;
    constexpr qint64 SliceNs = 8'000'000;
    QElapsedTimer slice;
    slice.start();
    auto take = [this](CatalogNode* n) {
        if (isFile(n)) {
            m_items.push_back(n);
            m_paths.add(n->Data()->Path.view());
        }
    };
    if (m_partial) {
        for (int k = 1; !m_todo.empty(); ++k) {
            CatalogNode* n = m_todo.back();
            m_todo.pop_back();
            take(n);
            for (int r = n->ChildCount() - 1; r >= 0; --r)
                m_todo.push_back(n->Child(r));
            if (k % 1024 == 0 && slice.nsecsElapsed() > SliceNs)
                break;
        }
    } else {
        if (std::exchange(m_fromTop, false)) {
            m_cursor = m_tree.First();
            m_items.reserve(static_cast<std::size_t>(m_tree.ItemCount()));
        }
        for (int k = 1; m_cursor; ++k) {
            take(m_cursor);
            m_cursor = m_tree.Next(m_cursor);
            if (k % 1024 == 0 && slice.nsecsElapsed() > SliceNs)
                break;
        }
    }
    if (m_cursor || !m_todo.empty()) {
        QTimer::singleShot(0, this, &MissingMarks::buildSlice);
        return;
    }
    m_building = false;
    // A look at some branches adds to what the last check counted.
    m_files = (m_partial ? m_files : 0) + (m_partial && m_counted ? 0 : static_cast<std::int64_t>(m_items.size()));
    if (m_items.empty()) {
        emit progressChanged();
        emit marksChanged();
        return;
    }
    // Room for every mark now, while they are few: the rehash of a million
    // of them in the middle of a slice would hold the window.
    const std::size_t most = (m_partial ? m_state.size() : 0) + m_items.size();
    if (float(most) > float(m_state.bucket_count()) * m_state.max_load_factor())
        m_state.reserve(most);
    m_check.start(std::move(m_paths));
    m_paths = PathSnapshot();
    emit progressChanged();
}

void MissingMarks::apply(const std::vector<FileCheck::Result>& batch)
{
    if (m_pendingAt >= m_pending.size()) {
        m_pending.clear();
        m_pendingAt = 0;
    }
    m_pending.insert(m_pending.end(), batch.begin(), batch.end());
    if (!m_slicer->isActive())
        m_slicer->start();
}

void MissingMarks::applySlice()
{
    // A slice ends after a few milliseconds, or once its rows lie under so
    // many parents that telling the view of them would take long.
    constexpr qint64 SliceNs = 6'000'000;
    constexpr int MostParents = 128;
    QElapsedTimer slice;
    slice.start();
    std::vector<const CatalogNode*> touched;
    const std::size_t end = std::min(m_pending.size(), m_pendingAt + MostPerSlice);
    const CatalogNode* lastParent = nullptr;
    int parents = 0;
    const std::size_t from = m_pendingAt;
    while (m_pendingAt < end) {
        const FileCheck::Result& r = m_pending[m_pendingAt++];
        CatalogNode* n = r.item < m_items.size() ? m_items[r.item] : nullptr;
        // Deleted since the snapshot; its place may even hold a newer item by now.
        if (!n || m_gone.count(n))
            continue;
        setState(n, r.state, touched);
        if (n->Parent() != lastParent) {
            lastParent = n->Parent();
            if (++parents == MostParents)
                break;
        }
        if ((m_pendingAt - from) % 256 == 0 && slice.nsecsElapsed() > SliceNs)
            break;
    }
    m_applied += m_pendingAt - from;
    // A file given twice in the batch counts by its last state.
    auto missingNow = [this](const CatalogNode* n) { return stateOf(n) == FileState::Missing; };
    std::erase_if(m_went, missingNow);
    std::erase_if(m_came, [&](const CatalogNode* n) { return !missingNow(n); });
    dropMissing(m_went, false);
    addMissing(m_came);
    if (!touched.empty()) {
        m_model.marksChanged(touched);
        emit marksChanged();
    }
    if (m_pendingAt >= m_pending.size()) {
        m_slicer->stop();
        m_pending.clear();
        m_pendingAt = 0;
        if (m_workerDone)
            return endCheck();
    }
    emit progressChanged();
}

void MissingMarks::setState(CatalogNode* node, FileState state, std::vector<const CatalogNode*>& touched)
{
    const FileState was = stateOf(node);
    if (was == state)
        return;
    touched.push_back(node);
    if (was == FileState::Unreachable)
        --m_unreachable;
    if (state == FileState::Unreachable)
        ++m_unreachable;
    if (state == FileState::Present)
        m_state.erase(node);
    else
        m_state[node] = state;
    const int delta = state == FileState::Missing ? 1 : was == FileState::Missing ? -1 : 0;
    if (delta == 0)
        return;
    (delta > 0 ? m_came : m_went).push_back(node);
    m_missing += delta;
    for (CatalogNode* p = node->Parent(); p && !p->IsRoot(); p = p->Parent()) {
        std::int32_t& below = m_below[p];
        below += delta;
        // The folder's mark comes or goes.
        if (below == 0 || (below == 1 && delta > 0))
            touched.push_back(p);
        if (below == 0)
            m_below.erase(p);
    }
}

void MissingMarks::forgetBranches(const std::vector<CatalogNode*>& tops)
{
    // The snapshot so far may hold the branch, and its place in the walk may go with it.
    if (m_building)
        check();
    if (m_state.empty() && m_items.empty() && m_files == 0)
        return;
    bool markGone = false, missingGone = false;
    const std::int64_t filesBefore = m_files;
    std::vector<CatalogNode*> stack;
    for (CatalogNode* top : tops) {
        std::int32_t missing = 0;
        stack.assign(1, top);
        while (!stack.empty()) {
            CatalogNode* n = stack.back();
            stack.pop_back();
            if (isFile(n))
                --m_files;
            if (!m_items.empty())
                m_gone.insert(n);
            if (auto it = m_state.find(n); it != m_state.end()) {
                if (it->second == FileState::Missing) {
                    ++missing;
                    m_went.push_back(n);
                } else if (it->second == FileState::Unreachable) {
                    --m_unreachable;
                }
                m_state.erase(it);
            }
            if (n->ChildCount() == 0)
                continue;
            m_below.erase(n);
            for (int r = 0; r < n->ChildCount(); ++r)
                stack.push_back(n->Child(r));
        }
        if (missing == 0)
            continue;
        missingGone = true;
        m_missing -= missing;
        markGone = lowerAncestors(top, missing, nullptr) || markGone;
    }
    if (m_files < 0)
        m_files = 0;
    dropMissing(m_went, true);
    // The status counts the files too: it follows a branch of present ones that went.
    if (!missingGone && m_files == filesBefore)
        return;
    // The folders' rows are repainted once the remove is over; by then
    // they may have gone too, so none is named.
    if (markGone)
        QTimer::singleShot(0, this, [this] { m_model.marksChanged({}); });
    emit marksChanged();
}

bool MissingMarks::lowerAncestors(CatalogNode* node, std::int32_t missing, std::vector<const CatalogNode*>* touched)
{
    bool markGone = false;
    for (CatalogNode* p = node->Parent(); p && !p->IsRoot(); p = p->Parent()) {
        auto it = m_below.find(p);
        if (it == m_below.end())
            break;
        it->second -= missing;
        if (it->second <= 0) {
            m_below.erase(it);
            markGone = true;
            if (touched)
                touched->push_back(p);
        }
    }
    return markGone;
}

void MissingMarks::carryMarks(CatalogNode* node, int sign)
{
    // A branch that moves takes its missing files from the folders it leaves to those it joins.
    const std::int32_t missing = isFile(node) ? (stateOf(node) == FileState::Missing ? 1 : 0)
                                              : (m_below.count(node) ? m_below.at(node) : 0);
    if (missing == 0)
        return;
    if (sign < 0) {
        // The branch's missing ones lie together in the order.
        const auto first = std::lower_bound(m_order.begin(), m_order.end(), node, CatalogTree::DepthFirstLess());
        auto last = first;
        while (last != m_order.end() && m_tree.Contains(*node, **last))
            ++last;
        m_moving.assign(first, last);
        m_order.erase(first, last);
        m_moveTouched.clear();
        lowerAncestors(node, missing, &m_moveTouched);
        return;
    }
    if (!m_moving.empty()) {
        const auto at =
            std::lower_bound(m_order.begin(), m_order.end(), m_moving.front(), CatalogTree::DepthFirstLess());
        m_order.insert(at, m_moving.begin(), m_moving.end());
        m_moving.clear();
    }
    std::vector<const CatalogNode*> touched;
    touched.swap(m_moveTouched);
    for (CatalogNode* p = node->Parent(); p && !p->IsRoot(); p = p->Parent()) {
        std::int32_t& below = m_below[p];
        below += missing;
        if (below == missing)
            touched.push_back(p);
    }
    m_model.marksChanged(touched);
    emit marksChanged();
}

void MissingMarks::clear()
{
    cancel();
    m_state.clear();
    m_below.clear();
    m_order = {};
    m_came.clear();
    m_went.clear();
    m_moving.clear();
    m_files = m_missing = m_unreachable = 0;
    emit marksChanged();
}

void MissingMarks::addMissing(std::vector<CatalogNode*>& came)
{
    if (came.empty())
        return;
    // A batch holds a few runs in order (the ranges of the workers).
    OrderByTree(came, came.size());
    came.erase(std::unique(came.begin(), came.end()), came.end());
    const CatalogTree::DepthFirstLess less;
    const std::size_t before = m_order.size();
    m_order.insert(m_order.end(), came.begin(), came.end());
    // Only the part that the batch overlaps is merged: the workers go through
    // the tree from the top, so a batch mostly lands near the end.
    const auto mid = m_order.begin() + std::ptrdiff_t(before);
    if (before > 0 && less(came.front(), m_order[before - 1]))
        std::inplace_merge(std::upper_bound(m_order.begin(), mid, came.front(), less), mid, m_order.end(), less);
    came.clear();
}

void MissingMarks::dropMissing(std::vector<CatalogNode*>& went, bool allInOrder)
{
    if (went.empty())
        return;
    if (allInOrder && went.size() == m_order.size()) {
        m_order.clear(); // all go (Remove missing)
    } else if (went.size() <= 16) {
        for (CatalogNode* n : went) {
            const auto it = std::lower_bound(m_order.begin(), m_order.end(), n, CatalogTree::DepthFirstLess());
            if (it != m_order.end() && *it == n)
                m_order.erase(it);
        }
    } else {
        const std::unordered_set<const CatalogNode*> gone(went.begin(), went.end());
        std::erase_if(m_order, [&](const CatalogNode* n) { return gone.count(n) > 0; });
    }
    went.clear();
}

CatalogNode* MissingMarks::nextMissing(CatalogNode* from, bool backwards) const
{
    bool wrapped = false;
    return StepOrdered(m_order, from, !backwards, wrapped);
}

std::vector<CatalogNode*> MissingMarks::allMissing() const
{
    return m_order;
}
