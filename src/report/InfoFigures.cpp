/*
 * Turns byte counts into whole megabytes and counts a catalog's folders and file references in one
 * walk over the tree.
 */
#include "report/InfoFigures.h"

#include "catalog/CatalogTree.h"
#include "catalog/TNodeData.h"

#include <cmath>

std::int64_t Megabytes(std::int64_t bytes)
{
    // nearbyint rounds half-way cases to even in the default rounding mode.
    const double mb = std::nearbyint(static_cast<double>(bytes) / 1024.0 / 1024.0);
    // 1,572,864 bytes are 1.5 and give 2; 2,621,440 are 2.5 and give 2 as well.
    return static_cast<std::int64_t>(mb);
}

ItemCounts CountItems(CatalogTree& tree)
{
    ItemCounts counts;
    for (CatalogNode* node = tree.First(); node; node = tree.Next(node)) {
        TNodeData* data = node->Data();
        // Set before the null check, so an item without data makes it null too.
        CurData = data;
        if (!data)
            continue;
        if (data->IsFile == 0)
            ++counts.folders;
        else
            ++counts.files;
    }
    return counts;
}
