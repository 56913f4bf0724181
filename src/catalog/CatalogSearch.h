#pragma once
// The search snapshot of one catalog: built once in slices (so the window
// thread never stalls on a million items), kept up to date by the editor's
// notifications, and handed to searches on other threads as a list of
// chunks that no one changes any more.
//
// Records name items by ItemRef. A change writes a newer record of an item
// into a chunk of its own; a hit counts only while its record is the item's
// newest and the item is in the tree, so deleted, detached and re-edited
// items drop out without touching the big chunks.
#include "catalog/CatalogEditor.h"
#include "catalog/CatalogTree.h"
#include "catalog/SearchSnapshot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

using SearchChunks = std::vector<std::shared_ptr<const SearchChunk>>;

// Runs a query over chunks; false when cancelled. Safe on any thread.
bool SearchChunksFor(const SearchChunks& chunks, const SearchQuery& query, std::vector<SearchHit>& hits,
                     const std::atomic<bool>* cancel = nullptr);

class CatalogSearch {
public:
    explicit CatalogSearch(CatalogTree& tree) : m_tree(tree) {}

    // Forgets the snapshot (a new or another catalog); building starts over.
    void Reset();
    // Folds up to maxItems more items; true once the snapshot is complete.
    bool BuildStep(std::size_t maxItems);
    bool Built() const noexcept { return m_built; }
    // Builds at once (tests, benchmarks).
    void Build() { while (!BuildStep(SIZE_MAX)) {} }

    // Follows one change made through the catalog's editor.
    void Follow(const CatalogChange& change);

    // The snapshot as it is now; valid for as long as the caller keeps it.
    SearchChunks Chunks() const { return m_chunks; }
    // The items of hits that still match: in the tree, with their newest texts.
    std::vector<CatalogNode*> Resolve(const std::vector<SearchHit>& hits) const;
    // A search on this thread.
    std::vector<CatalogNode*> Find(const SearchQuery& query) const;

    // Memory the snapshot holds.
    std::size_t Footprint() const noexcept;

private:
    struct Latest {
        std::uint32_t gen = 0;
        std::uint32_t version = 0;
    };
    bool known(const CatalogNode& node) const noexcept;
    void record(SearchChunk& chunk, const CatalogNode& node);
    void publish(std::unique_ptr<SearchChunk> chunk);

    CatalogTree& m_tree;
    SearchChunks m_chunks;
    std::vector<Latest> m_latest; // by node id
    std::uint32_t m_version = 0;
    std::size_t m_small = 0; // chunks written by changes, behind the built ones
    // Building:
    bool m_built = false;
    CatalogNode* m_next = nullptr;
    bool m_started = false;
    std::unique_ptr<SearchChunk> m_building;
};

// Which of an item's texts hold a word of the query: a match may hold its
// words in different ones. The path counts for file references only, as the
// search reads it.
struct MatchPlaces {
    bool name = false;
    bool descr = false;
    bool path = false;
};
MatchPlaces WhereMatched(const CatalogNode& node, const SearchQuery& query);

// A set of items by identity (node id and generation), for O(1) look-ups
// from the view: an item that left the tree and whose id went to another
// item is not taken for it.
class ItemSet {
public:
    void Clear() noexcept;
    // True when node was not in the set.
    bool Insert(const CatalogTree& tree, const CatalogNode& node);
    void Erase(const CatalogTree& tree, const CatalogNode& node) noexcept;
    bool Contains(const CatalogTree& tree, const CatalogNode& node) const noexcept;
    std::size_t Count() const noexcept { return m_count; }

private:
    std::vector<std::uint32_t> m_gen; // by node id: the generation held, 0 none
    std::size_t m_count = 0;
};

// The match after (forward) or before from in depth-first order, wrapping
// around the ends; from itself only when it is the one match; nullptr when
// nothing matches. wrapped tells that the walk went past an end. from
// nullptr: the first (last) match. most, when given, bounds the items looked
// at: nullptr also when none of them matches.
CatalogNode* StepMatch(CatalogTree& tree, CatalogNode* from, const ItemSet& matches, bool forward, bool& wrapped,
                       std::int64_t most = -1);
// Puts items of the tree in depth-first order, cheaply when they mostly are
// already (a search's hits are, but for items changed since the snapshot
// was built). False, leaving them as they are, when they lie in more than
// maxRuns ascending runs: a full sort would cost more than one walk.
bool OrderByTree(std::vector<CatalogNode*>& items, std::size_t maxRuns);
// As StepMatch, over the matches in depth-first order (OrderByTree), by
// binary search rather than a walk.
CatalogNode* StepOrdered(const std::vector<CatalogNode*>& ordered, CatalogNode* from, bool forward,
                         bool& wrapped) noexcept;
// The item before node in depth-first order, nullptr before the first.
CatalogNode* PreviousItem(CatalogTree& tree, CatalogNode* node) noexcept;
// The last item in depth-first order, nullptr for an empty tree.
CatalogNode* LastItem(CatalogTree& tree) noexcept;

// What "Show only matches" shows: the matches and every ancestor of one.
// added, when given, gets the items that were not in shown before.
void AddWithAncestors(const CatalogTree& tree, CatalogNode& node, ItemSet& shown,
                      std::vector<CatalogNode*>* added = nullptr);
ItemSet ShownItems(const CatalogTree& tree, const std::vector<CatalogNode*>& matches,
                   std::vector<CatalogNode*>* added = nullptr);
