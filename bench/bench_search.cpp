// Search over a catalog of 1,000,000 items with names, descriptions and
// paths of realistic length, 1% of them matching: building the snapshot (with
// its memory), one search, one search of two words, the filter's set of shown
// items and stepping through the matches. Each figure has a baseline from the
// same run: copying the raw texts, a single-threaded memmem scan for the same
// folded needle over the same folded snapshot bytes, one walk of the tree.
#include "BenchTiming.h"
#include "SearchCatalog.h"
#include "catalog/CatalogSearch.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

using bench::Case;
using bench::measure;
using bench::Times;

namespace {
volatile std::size_t g_sink;

constexpr int Items = 1'000'000;
const char* const Needle = "quarterly";


std::size_t memmemCount(const SearchChunks& chunks, const std::string& needle)
{
    std::size_t n = 0;
    for (const auto& c : chunks) {
        const char* p = c->Bytes().data();
        const char* end = p + c->Bytes().size();
        while (const void* hit = memmem(p, std::size_t(end - p), needle.data(), needle.size())) {
            ++n;
            p = static_cast<const char*>(hit) + needle.size();
        }
    }
    return n;
}
} // namespace

int main()
{
    CatalogTree tree;
    BuildSearchCatalog(tree, Items);

    // Building, against copying the same raw texts into one buffer.
    std::size_t rawBytes = 0;
    const Times copy = measure(5, [&] {
        std::string raw;
        raw.reserve(std::size_t(Items) * 128);
        for (CatalogNode* n = tree.First(); n; n = tree.Next(n)) {
            raw += n->Text().view();
            raw += n->Data()->Descr.view();
            if (n->Data()->IsFile)
                raw += n->Data()->Path.view();
        }
        rawBytes = raw.size();
        g_sink = raw.size();
    });
    CatalogSearch search(tree);
    const Times building = measure(5, [&] {
        search.Reset();
        search.Build();
    });
    std::size_t snapshotBytes = 0;
    for (const auto& c : search.Chunks())
        snapshotBytes += c->Bytes().size();
    Case("snapshot_build", Items, building, "copy raw texts", copy)
        .add("raw_text_bytes", rawBytes)
        .add("snapshot_bytes", snapshotBytes)
        .add("memory_bytes", search.Footprint())
        .print();

    // One search, against memmem over the same folded bytes.
    const SearchQuery one = SearchQuery::Parse("Quarterly");
    const SearchChunks chunks = search.Chunks();
    std::size_t found = 0;
    const Times scan = measure(5, [&] { g_sink = memmemCount(chunks, one.words[0]); });
    const Times searching = measure(5, [&] { found = search.Find(one).size(); });
    Case("search_one_word", Items, searching, "memmem scan", scan).add("matches", found).print();

    const SearchQuery two = SearchQuery::Parse("figures quarterly");
    const Times searching2 = measure(5, [&] { found = search.Find(two).size(); });
    Case("search_two_words", Items, searching2, "memmem scan", scan).add("matches", found).print();

    // The filter: the set of shown items for the 1% matches, against one walk of the tree.
    const std::vector<CatalogNode*> matches = search.Find(one);
    const Times walk = measure(5, [&] {
        std::size_t s = 0;
        for (CatalogNode* n = tree.First(); n; n = tree.Next(n))
            s += n->Text().size();
        g_sink = s;
    });
    std::size_t shownCount = 0;
    const Times filtering = measure(5, [&] { shownCount = ShownItems(tree, matches).Count(); });
    Case("filter_shown_set", Items, filtering, "tree walk", walk)
        .add("matches", matches.size())
        .add("shown", shownCount)
        .print();

    // Stepping once round all the matches, against the same walk.
    ItemSet set;
    for (CatalogNode* n : matches)
        set.Insert(tree, *n);
    double longest = 0;
    const Times stepping = measure(5, [&] {
        CatalogNode* at = nullptr;
        bool wrapped = false;
        for (std::size_t i = 0; i < matches.size(); ++i)
            longest = std::max(longest, bench::secondsOf([&] { at = StepMatch(tree, at, set, true, wrapped); }));
    });
    Case("step_through_matches", Items, stepping, "tree walk", walk)
        .add("steps", matches.size())
        .add("longest_step_seconds", longest)
        .print();
    return 0;
}
