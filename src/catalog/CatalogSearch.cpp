/*
 * Keeps searchable records of a catalog's items and turns the hits into tree nodes, then orders,
 * steps through and collects those nodes. BuildStep walks the tree in portions and publishes large
 * chunks of records; once it has returned true, Follow adds small chunks for later changes instead
 * of walking again. A published chunk is not edited: m_latest holds the newest version for each
 * item id, and Resolve drops hits that are older. The functions after it work on resolved nodes:
 * OrderByTree sorts them as StepOrdered needs them, while StepMatch and ShownItems work with an
 * ItemSet.
 */
#include "catalog/CatalogSearch.h"
#include "catalog/TNodeData.h"

#include <algorithm>
#include <iterator>

namespace {
// The generation takes the upper 32 bits and the id the lower: generation 2, id 5 gives
// 0x0000000200000005. refOf must split the key the same way.
std::uint64_t keyOf(ItemRef ref) noexcept { return (std::uint64_t(ref.gen) << 32) | ref.id; }
ItemRef refOf(std::uint64_t key) noexcept { return {std::uint32_t(key), std::uint32_t(key >> 32)}; }

// Records per built chunk: a search hands each chunk out whole.
constexpr std::size_t BuiltChunkItems = 1 << 18;
// Chunks written by changes are merged into one past this many.
constexpr std::size_t MaxSmallChunks = 32;
} // namespace

// False as soon as one chunk's search returns false; hits already gathered stay in the vector, so
// the caller must treat them as partial.
bool SearchChunksFor(const SearchChunks& chunks, const SearchQuery& query, std::vector<SearchHit>& hits,
                     const std::atomic<bool>* cancel)
{
    for (const auto& c : chunks)
        if (!SearchChunkFor(*c, query, hits, cancel))
            return false;
    return true;
}

// m_version is deliberately not set back: records made after a reset get higher versions, so hits
// from an earlier build cannot pass for current ones in Resolve.
void CatalogSearch::Reset()
{
    m_chunks.clear();
    m_latest.clear();
    m_small = 0;
    m_built = false;
    m_started = false;
    m_next = nullptr;
    m_building.reset();
}

// The generation has to agree as well as the id, so a slot last recorded for another generation of
// the same id does not count.
bool CatalogSearch::known(const CatalogNode& node) const noexcept
{
    const ItemRef ref = m_tree.Ref(node);
    return ref.id < m_latest.size() && m_latest[ref.id].gen == ref.gen;
}

// Raising the item's version in m_latest makes its records in earlier chunks stale without
// touching those chunks. The table grows by at least half, so rising ids do not resize it each
// time.
void CatalogSearch::record(SearchChunk& chunk, const CatalogNode& node)
{
    const ItemRef ref = m_tree.Ref(node);
    if (ref.id >= m_latest.size())
        m_latest.resize(std::max<std::size_t>(ref.id + 1, m_latest.size() * 3 / 2));
    m_latest[ref.id] = {ref.gen, ++m_version};
    chunk.Add(keyOf(ref), m_version, node);
}

void CatalogSearch::publish(std::unique_ptr<SearchChunk> chunk)
{
    chunk->ShrinkToFit();
    m_chunks.push_back(std::move(chunk));
}

// Does at most maxItems items per call and resumes at m_next; true means the whole tree is
// recorded. Until then Find sees only published chunks, not the one being filled.
bool CatalogSearch::BuildStep(std::size_t maxItems)
{
    if (m_built)
        return true;
    if (!m_started) {
        m_started = true;
        m_next = m_tree.First();
        m_latest.reserve(std::size_t(m_tree.ItemCount()) + 1);
    }
    for (std::size_t n = 0; n < maxItems && m_next; ++n, m_next = m_tree.Next(m_next)) {
        if (!m_building) {
            m_building = std::make_unique<SearchChunk>();
            m_building->Reserve(BuiltChunkItems, BuiltChunkItems * 64);
        }
        record(*m_building, *m_next);
        // The move leaves m_building null, which makes the next item start a new chunk.
        if (m_building->Count() == BuiltChunkItems)
            publish(std::move(m_building));
    }
    if (m_next)
        return false;
    if (m_building)
        publish(std::move(m_building));
    m_built = true;
    return true;
}

// Expects the tree to be changed already, since it reads texts and children from it. During an
// unfinished build nothing is recorded here: the walk starts again and meets the changed items
// itself.
void CatalogSearch::Follow(const CatalogChange& change)
{
    if (!m_built) {
        // The walk in progress may stand on an item that has gone: start over.
        if (m_started)
            Reset();
        return;
    }
    auto chunk = std::make_unique<SearchChunk>();
    CatalogNode* touched = change.touched;
    // Undo and redo of adds, drops, copies and deletes take items out or put
    // them back with their own identity, whose records still stand.
    const bool fresh = change.way == CatalogChange::Way::Do;
    switch (change.kind) {
    case EditKind::Edit:
        // Every way of an edit changes texts: a new record.
        if (touched)
            record(*chunk, *touched);
        break;
    case EditKind::Drop:
        if (fresh) {
            // New files are children of the folder the drop names (the root for none).
            const CatalogNode& folder = touched ? *touched : m_tree.Root();
            // Goes from the last row back to the first child already recorded, so new children
            // must stand at the end. With five old children and two new ones, rows 6 and 5 are
            // recorded and row 4 ends the loop.
            for (int r = folder.ChildCount() - 1; r >= 0 && !known(*folder.Child(r)); --r)
                record(*chunk, *folder.Child(r));
        }
        break;
    case EditKind::Add:
    case EditKind::Copy:
        if (fresh && touched) {
            // An explicit stack keeps a deep branch from using up the call stack. Children are
            // pushed last to first, so they are recorded in tree order.
            std::vector<const CatalogNode*> todo{touched};
            while (!todo.empty()) {
                const CatalogNode* n = todo.back();
                todo.pop_back();
                record(*chunk, *n);
                for (int r = n->ChildCount() - 1; r >= 0; --r)
                    todo.push_back(n->Child(r));
            }
        }
        break;
    case EditKind::Relink:
        // Paths are searched too. One item gets a new record; many (a folder
        // moved) are fewer to read again than to add as records.
        if (!touched) {
            Reset();
            return;
        }
        record(*chunk, *touched);
        break;
    case EditKind::Delete:
    case EditKind::Move:
        // Items that leave keep their records, which count again if they come
        // back; a move changes no text.
        break;
    }
    if (chunk->Count() == 0)
        return;
    publish(std::move(chunk));
    // Small chunks are at the end of m_chunks, because the built ones were published before any
    // change was followed. The 33rd triggers the merge, which leaves one in their place.
    if (++m_small > MaxSmallChunks) {
        // Merge the small chunks, keeping only their newest records.
        auto merged = std::make_unique<SearchChunk>();
        const std::size_t from = m_chunks.size() - m_small;
        for (std::size_t c = from; c < m_chunks.size(); ++c)
            for (std::size_t i = 0; i < m_chunks[c]->Count(); ++i) {
                const ItemRef ref = refOf(m_chunks[c]->Key(i));
                // The index needs no range check: record made room for the id before adding the
                // key, and m_latest shrinks only in Reset, which drops the chunks too.
                if (m_latest[ref.id].gen == ref.gen && m_latest[ref.id].version == m_chunks[c]->Version(i))
                    merged->AddRecord(*m_chunks[c], i);
            }
        m_chunks.resize(from);
        publish(std::move(merged));
        m_small = 1;
    }
}

// A hit counts only if its record is the item's newest and the tree still finds the item. This
// also lets a search run on older chunks be resolved after later changes. The nodes keep the order
// of the hits, which need not be tree order.
std::vector<CatalogNode*> CatalogSearch::Resolve(const std::vector<SearchHit>& hits) const
{
    std::vector<CatalogNode*> nodes;
    nodes.reserve(hits.size());
    for (const SearchHit& h : hits) {
        const ItemRef ref = refOf(h.key);
        if (ref.id < m_latest.size() && m_latest[ref.id].gen == ref.gen && m_latest[ref.id].version == h.version)
            if (CatalogNode* n = m_tree.Find(ref))
                nodes.push_back(n);
    }
    return nodes;
}

std::vector<CatalogNode*> CatalogSearch::Find(const SearchQuery& query) const
{
    std::vector<SearchHit> hits;
    SearchChunksFor(m_chunks, query, hits);
    return Resolve(hits);
}

std::size_t CatalogSearch::Footprint() const noexcept
{
    std::size_t bytes = m_latest.capacity() * sizeof(Latest);
    for (const auto& c : m_chunks)
        bytes += c->Footprint();
    return bytes;
}

void ItemSet::Clear() noexcept
{
    m_gen.clear();
    m_count = 0;
}

// Slots are indexed by item id and hold the generation, 0 meaning empty. False means that the item
// has no reference or is in the set already.
bool ItemSet::Insert(const CatalogTree& tree, const CatalogNode& node)
{
    const ItemRef ref = tree.Ref(node);
    if (!ref)
        return false;
    if (ref.id >= m_gen.size())
        m_gen.resize(std::max<std::size_t>(ref.id + 1, m_gen.size() * 3 / 2));
    if (m_gen[ref.id] == ref.gen)
        return false;
    // Replacing another generation in an occupied slot leaves the count alone, as the slot was
    // counted when first filled.
    if (m_gen[ref.id] == 0)
        ++m_count;
    m_gen[ref.id] = ref.gen;
    return true;
}

void ItemSet::Erase(const CatalogTree& tree, const CatalogNode& node) noexcept
{
    const ItemRef ref = tree.Ref(node);
    if (ref && ref.id < m_gen.size() && m_gen[ref.id] == ref.gen) {
        m_gen[ref.id] = 0;
        --m_count;
    }
}

bool ItemSet::Contains(const CatalogTree& tree, const CatalogNode& node) const noexcept
{
    const ItemRef ref = tree.Ref(node);
    return ref && ref.id < m_gen.size() && m_gen[ref.id] == ref.gen;
}

// The reverse of a depth-first step: the last, deepest item under the sibling before, or the
// parent for a first child. The node must not be the root, which has no parent to ask.
CatalogNode* PreviousItem(CatalogTree&, CatalogNode* node) noexcept
{
    CatalogNode* parent = node->Parent();
    if (node->Row() == 0)
        return parent->IsRoot() ? nullptr : parent;
    CatalogNode* n = parent->Child(node->Row() - 1);
    while (n->ChildCount() > 0)
        n = n->Child(n->ChildCount() - 1);
    return n;
}

CatalogNode* LastItem(CatalogTree& tree) noexcept
{
    CatalogNode* n = &tree.Root();
    while (n->ChildCount() > 0)
        n = n->Child(n->ChildCount() - 1);
    return n->IsRoot() ? nullptr : n;
}

// Looks at no more than most items, or at the whole tree if most is negative. wrapped can be true
// even when null is returned, if the search passed the end without a match.
CatalogNode* StepMatch(CatalogTree& tree, CatalogNode* from, const ItemSet& matches, bool forward, bool& wrapped,
                       std::int64_t most)
{
    wrapped = false;
    if (matches.Count() == 0 || tree.ItemCount() == 0)
        return nullptr;
    auto step = [&](CatalogNode* n) { return forward ? tree.Next(n) : PreviousItem(tree, n); };
    auto start = [&] { return forward ? tree.First() : LastItem(tree); };
    CatalogNode* n = from ? step(from) : start();
    // At most one pass over the whole tree, from just past from round to from itself.
    const std::int64_t all = tree.ItemCount();
    // Wrapping uses up no step, as the new start is tested in the same round. With five items and
    // from at the second, the order is 3, 4, 5, 1, 2, so from itself is found if it is the only
    // match.
    for (std::int64_t left = most >= 0 ? std::min(most, all) : all; left > 0; --left) {
        if (!n) {
            n = start();
            wrapped = from != nullptr;
        }
        if (matches.Contains(tree, *n))
            return n;
        n = step(n);
    }
    return nullptr;
}

// One word is enough to mark a place. Only the item's text is folded here, so the query's words
// must come folded already.
MatchPlaces WhereMatched(const CatalogNode& node, const SearchQuery& query)
{
    auto holds = [&query](std::string_view text) {
        if (text.empty())
            return false;
        const std::string folded = Folded(text);
        return std::any_of(query.words.begin(), query.words.end(),
                           [&folded](const std::string& w) { return folded.find(w) != std::string::npos; });
    };
    const TNodeData* d = node.Data();
    MatchPlaces places;
    places.name = holds(node.Text().view());
    places.descr = d && holds(d->Descr.view());
    places.path = d && d->IsFile && holds(d->Path.view());
    return places;
}

// Too many runs returns false before anything is merged, leaving items as they were. A maxRuns of
// 0 sets no limit, because the count starts at 1.
bool OrderByTree(std::vector<CatalogNode*>& items, std::size_t maxRuns)
{
    const CatalogTree::DepthFirstLess less;
    std::vector<std::size_t> runs{0}; // where each ascending run begins
    for (std::size_t k = 1; k < items.size(); ++k)
        if (less(items[k], items[k - 1])) {
            if (runs.size() == maxRuns)
                return false;
            runs.push_back(k);
        }
    runs.push_back(items.size());
    // Neighbouring runs merged in pairs until one is left.
    while (runs.size() > 2) {
        // The entries are run boundaries with the end of items last. Boundaries 0, 4, 7, 9 become
        // 0, 7, 9 (the odd run is carried over), then 0, 9, which is one sorted run.
        std::vector<std::size_t> merged{0};
        for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
            if (r + 2 < runs.size()) {
                std::inplace_merge(items.begin() + std::ptrdiff_t(runs[r]), items.begin() + std::ptrdiff_t(runs[r + 1]),
                                   items.begin() + std::ptrdiff_t(runs[r + 2]), less);
                merged.push_back(runs[r + 2]);
            } else {
                merged.push_back(runs[r + 1]);
            }
        }
        runs.swap(merged);
    }
    return true;
}

// The list must be in tree order, as OrderByTree leaves it, for the binary searches to hold. from
// itself need not be in it.
CatalogNode* StepOrdered(const std::vector<CatalogNode*>& ordered, CatalogNode* from, bool forward,
                         bool& wrapped) noexcept
{
    wrapped = false;
    if (ordered.empty())
        return nullptr;
    const CatalogTree::DepthFirstLess less;
    if (!from)
        return forward ? ordered.front() : ordered.back();
    if (forward) {
        // upper_bound passes over from itself; if from is the only entry, the step wraps and
        // returns it again.
        const auto after = std::upper_bound(ordered.begin(), ordered.end(), from, less);
        wrapped = after == ordered.end();
        return wrapped ? ordered.front() : *after;
    }
    const auto at = std::lower_bound(ordered.begin(), ordered.end(), from, less);
    wrapped = at == ordered.begin();
    return wrapped ? ordered.back() : *std::prev(at);
}

// Stopping early relies on shown being filled with ancestors included, as here. added receives
// each newly inserted item before its ancestors, without those already shown; the root is left
// out.
void AddWithAncestors(const CatalogTree& tree, CatalogNode& node, ItemSet& shown,
                      std::vector<CatalogNode*>* added)
{
    for (CatalogNode* n = &node; n && !n->IsRoot(); n = n->Parent()) {
        if (!shown.Insert(tree, *n))
            break; // its ancestors are in already
        if (added)
            added->push_back(n);
    }
}

ItemSet ShownItems(const CatalogTree& tree, const std::vector<CatalogNode*>& matches, std::vector<CatalogNode*>* added)
{
    ItemSet shown;
    for (CatalogNode* m : matches)
        AddWithAncestors(tree, *m, shown, added);
    return shown;
}
