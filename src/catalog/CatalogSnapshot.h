#pragma once
// A copy of a catalog's items, taken a slice at a time between the window's
// events and then written on another thread: the texts are copied packed one
// after the other, far smaller than the records they become.
#include "catalog/CatalogFile.h"
#include "catalog/CatalogTree.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CatalogSnapshot {
public:
    // Copies up to maxItems more items of tree, from where the last slice
    // stopped; true once every item is copied. The tree must not change
    // between the slices of one snapshot (start again with clear() when it
    // does); an index out of range throws OutlineError.
    bool takeSlice(CatalogTree& tree, std::int32_t maxItems);
    bool complete() const noexcept { return m_started && m_taken == m_count; }
    std::int32_t count() const noexcept { return m_count; }
    void clear() noexcept;

    // Writes the copy as a catalog file; a set cancel stops it part-way and
    // leaves the file as it was.
    CatalogWriteResult write(const std::string& fileName, const std::atomic<bool>* cancel = nullptr,
                             const std::string& stateDirectory = {}) const;

private:
    // Per item: level (2 bytes), IsFile, then text, path and description each
    // with its length byte. In blocks, so that growing never copies what is taken.
    std::vector<std::string> m_blocks;
    std::int32_t m_count = 0;
    std::int32_t m_taken = 0;
    bool m_started = false;
};
