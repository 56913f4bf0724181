#pragma once
#include "catalog/ShortString.h"

#include <cstdint>
#include <utility>

// What every catalog item carries besides its text.
struct TNodeData {
    TNodeData() = default;
    TNodeData(ShortString descr, std::uint8_t isFile, ShortString path)
        : Descr(std::move(descr)), Path(std::move(path)), IsFile(isFile)
    {
    }

    ShortString Descr;       // description; may be empty
    ShortString Path;        // full path of the referenced file; empty for a folder
    // Last, so that a catalog item keeps its own small fields in the bytes behind it.
    std::uint8_t IsFile = 0; // 0 folder, anything else a file reference (kept as read)
};

// The data of the item the running handler works on. Owns nothing.
extern TNodeData* CurData;
