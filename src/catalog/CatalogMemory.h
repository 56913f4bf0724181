#pragma once
// Whether a catalog fits in memory, asked before any of it is read: a file
// can claim two billion items and, sparse, take no room on the disk at all.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Memory an item of an open catalog takes, measured on the benchmark's
// catalog of a million items (bench_catalogfile, catalog_memory): 255 bytes.
// Items with long texts take more; this is to refuse what cannot fit at all.
inline constexpr std::uint64_t CatalogBytesPerItem = 256;

// The memory this process can still take: what the system has available
// (MemAvailable) or, when lower, what the address-space limit (RLIMIT_AS)
// leaves beside the process's own size. Empty when neither can be told.
std::optional<std::uint64_t> AvailableMemory();

// For tests: the figure AvailableMemory gives in place of the system's.
inline std::function<std::optional<std::uint64_t>()> AvailableMemoryFault;

struct CatalogSizeCheck {
    std::int64_t items = 0;    // what a sound header claims, 0 for anything else
    std::uint64_t need = 0;    // memory those items would take
    std::uint64_t available = 0;
    bool fits = true;          // also when the file is no catalog: the reader says why
};

// Reads only the header of fileName; no file, or a file that is no catalog,
// counts as fitting, for the reader to refuse with its own message.
CatalogSizeCheck CheckCatalogSize(const std::string& fileName);
