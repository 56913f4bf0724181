/*
 * Fills a tree with pseudo-random folders and files until it holds the requested number of items,
 * folders included. The generator's seed is fixed, so repeated runs of a build search the same
 * texts. One running number, k, names the items and decides which files carry the search word.
 */
#pragma once
// The catalog the search benchmarks work on: top-level folders of 10
// subfolders with 99 files each, texts of realistic length; one item in 100
// carries "quarterly", in its description, name or path by turns.
#include "catalog/CatalogTree.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline void BuildSearchCatalog(CatalogTree& t, int count)
{
    std::mt19937 rng(7);
    // None of these contains the searched word, so hits come only from the marks below.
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
    while (t.ItemCount() < count) {
        const std::int32_t top = t.AddChild(0, "Projects " + std::to_string(k), t.MakeData(0, "", phrase(6)));
        ++k;
        for (int s = 0; s < 10 && t.ItemCount() < count; ++s) {
            const std::int32_t sub = t.AddChild(top, phrase(2) + " " + std::to_string(s), t.MakeData(0, "", phrase(5)));
            ++k;
            std::vector<CatalogTree::NewItem> items;
            // Pending files are not in ItemCount until AddChildren, so they are added here: from
            // an empty tree, count 50 gives two folders and 48 files.
            for (int f = 0; f < 99 && t.ItemCount() + int(items.size()) < count; ++f, ++k) {
                // Remainder 37 marks the description, 137 the name and so also the path built from
                // it, 237 the path alone.
                const int which = k % 300;
                std::string name = phrase(2) + " " + std::to_string(k) + (which == 137 ? " Quarterly" : "") + ".pdf";
                // About a third stay empty; the rest get 2 to 9 words.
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
