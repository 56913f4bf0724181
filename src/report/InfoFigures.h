#pragma once
// The figures of the information dialog that come from the catalog and from
// byte counts; the dialog formats them.
#include <cstdint>

class CatalogTree;

// Whole megabytes (1 Mb = 1,048,576 bytes), the half-way case to the even
// number. A drive the platform cannot measure gives -1 bytes, which is 0 Mb.
std::int64_t Megabytes(std::int64_t bytes);

struct ItemCounts {
    std::int32_t folders = 0;
    std::int32_t files = 0;
};

// Folders (IsFile 0) and file references (any other IsFile) at every depth.
// Sets CurData to each item's data in turn.
ItemCounts CountItems(CatalogTree& tree);
