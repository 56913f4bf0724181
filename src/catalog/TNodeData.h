#pragma once
#include "catalog/ShortString.h"

#include <cstdint>

// What every catalog item carries besides its text.
struct TNodeData {
    ShortString Descr;      // description; may be empty
    std::uint8_t IsFile = 0; // 0 folder, anything else a file reference (kept as read)
    ShortString Path;       // full path of the referenced file; empty for a folder
};

// The data of the item the running handler works on. Owns nothing.
extern TNodeData* CurData;
