// Search over a catalog of 1,000,000 items with names, descriptions and
// paths of realistic length, 1% of them matching: building the snapshot (with
// its memory), one search, one search of two words, the filter's set of shown
// items and stepping through the matches. Each figure has a baseline from the
// same run: copying the raw texts, a single-threaded memmem scan for the same
// folded needle over the same folded snapshot bytes, one walk of the tree.
#include "BenchTiming.h"
#include "catalog/CatalogSearch.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using bench::best;

namespace {
volatile std::size_t g_sink;

constexpr int Items = 1'000'000;
const char* const Needle = "quarterly";

void fig(const char* figure, double seconds, double baseline, const char* baseName, const char* extra = "")
{
    std::printf("{\"figure\":\"%s\",\"items\":%d,\"seconds\":%.4f,\"baseline\":\"%s\",\"baseline_seconds\":%.4f,"
                "\"ratio\":%.3f%s}\n",
                figure, Items, seconds, baseName, baseline, seconds / baseline, extra);
}

// Top-level folders of 10 subfolders with 99 files each; one item in 100
// carries the needle, in its description, name or path by turns.
void build(CatalogTree& t)
{
    std::mt19937 rng(7);
    const char* const words[] = {"Invoice", "Résumé", "photo", "Letter", "draft", "Report", "scan", "Übersicht",
                                 "budget", "holiday", "contract", "notes", "minutes", "Müller", "final", "copy"};
    auto phrase = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += std::string(i ? " " : "") + words[rng() % 16];
        return s;
    };
    int k = 0;
    auto marked = [&] { return k % 100 == 37; };
    while (t.ItemCount() < Items) {
        const std::int32_t top = t.AddChild(0, "Projects " + std::to_string(k), t.MakeData(0, "", phrase(6)));
        ++k;
        for (int s = 0; s < 10 && t.ItemCount() < Items; ++s) {
            const std::int32_t sub = t.AddChild(top, phrase(2) + " " + std::to_string(s), t.MakeData(0, "", phrase(5)));
            ++k;
            std::vector<CatalogTree::NewItem> items;
            for (int f = 0; f < 99 && t.ItemCount() + int(items.size()) < Items; ++f, ++k) {
                const int which = k % 300;
                std::string name = phrase(2) + " " + std::to_string(k) + (which == 137 ? " Quarterly" : "") + ".pdf";
                std::string descr = rng() % 3 ? phrase(int(rng() % 8) + 2) : std::string();
                if (marked() && which != 137 && which != 237)
                    descr += " QUARTERLY figures";
                std::string path = "/home/user/Documents/Archive/" + std::to_string(k / 1000) + "/" +
                                   (which == 237 ? "quarterly-" : "") + name;
                items.push_back({t.Intern(name), t.MakeData(1, path, descr)});
            }
            t.AddChildren(sub, std::move(items));
        }
    }
}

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
    build(tree);

    // Building, against copying the same raw texts into one buffer.
    std::size_t rawBytes = 0;
    const double copy = best(3, [&] {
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
    const double building = best(3, [&] {
        search.Reset();
        search.Build();
    });
    std::size_t snapshotBytes = 0;
    for (const auto& c : search.Chunks())
        snapshotBytes += c->Bytes().size();
    char extra[200];
    std::snprintf(extra, sizeof extra, ",\"raw_text_bytes\":%zu,\"snapshot_bytes\":%zu,\"memory_bytes\":%zu", rawBytes,
                  snapshotBytes, search.Footprint());
    fig("snapshot_build", building, copy, "copy raw texts", extra);

    // One search, against memmem over the same folded bytes.
    const SearchQuery one = SearchQuery::Parse("Quarterly");
    const SearchChunks chunks = search.Chunks();
    std::size_t found = 0;
    const double scan = best(5, [&] { g_sink = memmemCount(chunks, one.words[0]); });
    const double searching = best(5, [&] { found = search.Find(one).size(); });
    std::snprintf(extra, sizeof extra, ",\"matches\":%zu", found);
    fig("search_one_word", searching, scan, "memmem scan", extra);

    const SearchQuery two = SearchQuery::Parse("figures quarterly");
    const double searching2 = best(5, [&] { g_sink = search.Find(two).size(); });
    fig("search_two_words", searching2, scan, "memmem scan");

    // The filter: the set of shown items for the 1% matches, against one walk of the tree.
    const std::vector<CatalogNode*> matches = search.Find(one);
    const double walk = best(3, [&] {
        std::size_t s = 0;
        for (CatalogNode* n = tree.First(); n; n = tree.Next(n))
            s += n->Text().size();
        g_sink = s;
    });
    std::size_t shownCount = 0;
    const double filtering = best(5, [&] { shownCount = ShownItems(tree, matches).Count(); });
    std::snprintf(extra, sizeof extra, ",\"matches\":%zu,\"shown\":%zu", matches.size(), shownCount);
    fig("filter_shown_set", filtering, walk, "tree walk", extra);

    // Stepping once round all the matches, against the same walk.
    ItemSet set;
    for (CatalogNode* n : matches)
        set.Insert(tree, *n);
    double longest = 0;
    const double stepping = best(3, [&] {
        CatalogNode* at = nullptr;
        bool wrapped = false;
        for (std::size_t i = 0; i < matches.size(); ++i)
            longest = std::max(longest, bench::secondsOf([&] { at = StepMatch(tree, at, set, true, wrapped); }));
    });
    std::snprintf(extra, sizeof extra, ",\"steps\":%zu,\"longest_step_seconds\":%.6f", matches.size(), longest);
    fig("step_through_matches", stepping, walk, "tree walk", extra);
    return 0;
}
