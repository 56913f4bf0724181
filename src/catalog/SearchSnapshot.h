#pragma once
// The folded texts of catalog items laid end to end, so that a search is one
// scan of contiguous bytes. A chunk is filled once and only read afterwards,
// so a search on another thread needs no lock: a change adds a small chunk
// of its own whose records are newer than those they stand for.
//
// A record is: folded name, '\n', folded description, '\n', folded path (file
// references only), '\0'. Folded text holds no byte below 0x20, so no word
// matches across fields or records.
#include "catalog/TextFold.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CatalogNode;

class SearchChunk {
public:
    // key names the item (the caller's identity); version tells a newer record of it.
    void Add(std::uint64_t key, std::uint32_t version, std::string_view name, std::string_view descr,
             std::string_view path);
    // The node's text, description, and path if it is a file reference.
    void Add(std::uint64_t key, std::uint32_t version, const CatalogNode& node);
    // Record i of other, as it is.
    void AddRecord(const SearchChunk& other, std::size_t i);
    void Reserve(std::size_t items, std::size_t bytes);
    void ShrinkToFit();

    std::size_t Count() const noexcept { return m_keys.size(); }
    std::string_view Bytes() const noexcept { return m_bytes; }
    std::uint64_t Key(std::size_t i) const noexcept { return m_keys[i]; }
    std::uint32_t Version(std::size_t i) const noexcept { return m_versions[i]; }
    std::string_view Record(std::size_t i) const noexcept;
    std::size_t RecordEnd(std::size_t i) const noexcept { return m_ends[i]; } // past its '\0'
    // The record that holds byte offset at.
    std::size_t RecordAt(std::size_t at) const noexcept;
    // Memory the chunk holds.
    std::size_t Footprint() const noexcept;

private:
    std::string m_bytes;
    std::vector<std::uint64_t> m_ends; // record i ends (after its '\0') at m_ends[i]
    std::vector<std::uint64_t> m_keys;
    std::vector<std::uint32_t> m_versions;
};

struct SearchHit {
    std::uint64_t key;
    std::uint32_t version;
    friend bool operator==(SearchHit, SearchHit) = default;
};

// Appends to hits every record of chunk that holds all words of query, in
// the chunk's order; an empty query matches nothing. Returns false, with the
// hits so far, once cancel is set (looked at about every megabyte).
bool SearchChunkFor(const SearchChunk& chunk, const SearchQuery& query, std::vector<SearchHit>& hits,
                    const std::atomic<bool>* cancel = nullptr);
