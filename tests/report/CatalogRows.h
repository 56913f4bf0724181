#pragma once
// Builds a catalog from a list of items in depth-first order, each with its
// level, so that a test table can describe a tree in a few lines.
#include "catalog/CatalogTree.h"

#include <QMetaType>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct ItemRow {
    int level = 1;
    std::uint8_t isFile = 0;
    std::string text;
    std::string path;
    std::string descr;
    bool expanded = false;
};
using CatalogRows = std::vector<ItemRow>;
Q_DECLARE_METATYPE(CatalogRows)

inline void buildCatalog(CatalogTree& tree, const CatalogRows& items)
{
    // Latest item at each level; level 0 is the root.
    std::vector<std::int32_t> last(CatalogTree::MaxLevel + 1, 0);
    for (const ItemRow& s : items) {
        if (s.level < 1 || s.level > CatalogTree::MaxLevel || (s.level > 1 && last[s.level - 1] == 0))
            throw std::logic_error("item without a parent in the catalog rows");
        TNodeData data;
        data.IsFile = s.isFile;
        data.Path = s.path;
        data.Descr = s.descr;
        const std::int32_t i = tree.AddChild(last[s.level - 1], s.text, std::move(data));
        if (i == 0)
            throw std::logic_error("the tree refused an item of the catalog rows");
        last[s.level] = i;
        if (s.expanded)
            tree.SetExpanded(tree.Item(i), true);
    }
}

// Folders nested `depth` deep, named F1, F2, ...; the deepest one is at level depth.
inline CatalogRows folderChain(int depth)
{
    CatalogRows items;
    for (int level = 1; level <= depth; ++level)
        items.push_back({level, 0, "F" + std::to_string(level), {}, {}, false});
    return items;
}

// mycat.qly's items: Letters (described) > 2005 > bank.doc (described), then notes.txt.
inline CatalogRows exampleCatalog()
{
    return {
        {1, 0, "Letters", {}, "Private mail", false},
        {2, 0, "2005", {}, {}, false},
        {3, 1, "bank.doc", "/home/ann/Letters/2005/bank.doc", "Account", false},
        {1, 1, "notes.txt", "/home/ann/notes.txt", {}, false},
    };
}
