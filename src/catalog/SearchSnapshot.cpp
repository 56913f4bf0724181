/*
 * Packs folded item texts into one byte string per chunk and scans it for the words of a query.
 * Adding a record appends its text and then one entry each to the ends, keys and versions, so an
 * index means the same record in all three. The search runs over the raw bytes and turns a found
 * offset back into a record through the ascending ends, then takes the key and version of the hit
 * from there.
 */
#include "catalog/SearchSnapshot.h"

#include "catalog/CatalogTree.h"

#include <algorithm>
#include <cstring>

void SearchChunk::Add(std::uint64_t key, std::uint32_t version, std::string_view name, std::string_view descr,
                      std::string_view path)
{
    AppendFolded(name, m_bytes);
    m_bytes.push_back('\n');
    AppendFolded(descr, m_bytes);
    m_bytes.push_back('\n');
    AppendFolded(path, m_bytes);
    m_bytes.push_back('\0');
    m_ends.push_back(m_bytes.size());
    m_keys.push_back(key);
    m_versions.push_back(version);
}

void SearchChunk::Add(std::uint64_t key, std::uint32_t version, const CatalogNode& node)
{
    const TNodeData* d = node.Data();
    Add(key, version, node.Text().view(), d ? d->Descr.view() : std::string_view(),
        d && d->IsFile ? d->Path.view() : std::string_view());
}

void SearchChunk::AddRecord(const SearchChunk& other, std::size_t i)
{
    // The record is already folded, so its bytes are copied as they are; Record leaves out the
    // '\0', which is put back here.
    m_bytes += other.Record(i);
    m_bytes.push_back('\0');
    m_ends.push_back(m_bytes.size());
    m_keys.push_back(other.Key(i));
    m_versions.push_back(other.Version(i));
}

void SearchChunk::Reserve(std::size_t items, std::size_t bytes)
{
    m_bytes.reserve(bytes);
    m_ends.reserve(items);
    m_keys.reserve(items);
    m_versions.reserve(items);
}

void SearchChunk::ShrinkToFit()
{
    m_bytes.shrink_to_fit();
    m_ends.shrink_to_fit();
    m_keys.shrink_to_fit();
    m_versions.shrink_to_fit();
}

std::string_view SearchChunk::Record(std::size_t i) const noexcept
{
    const std::size_t from = i ? m_ends[i - 1] : 0;
    // With ends 5 and 9, record 1 starts at 5 and is 9 - 1 - 5 = 3 bytes long, without its '\0'.
    return std::string_view(m_bytes).substr(from, m_ends[i] - 1 - from);
}

std::size_t SearchChunk::RecordAt(std::size_t at) const noexcept
{
    // The first end greater than at belongs to the record that holds it: with ends 5 and 9, offset
    // 4 gives 0 and offset 5 gives 1. An offset at or past the last end gives Count(), which is no
    // record.
    return std::size_t(std::upper_bound(m_ends.begin(), m_ends.end(), std::uint64_t(at)) - m_ends.begin());
}

std::size_t SearchChunk::Footprint() const noexcept
{
    return m_bytes.capacity() + m_ends.capacity() * sizeof(std::uint64_t) + m_keys.capacity() * sizeof(std::uint64_t) +
           m_versions.capacity() * sizeof(std::uint32_t);
}

namespace {
const char* find(const char* from, const char* to, const std::string& word)
{
    return static_cast<const char*>(memmem(from, std::size_t(to - from), word.data(), word.size()));
}
} // namespace

bool SearchChunkFor(const SearchChunk& chunk, const SearchQuery& query, std::vector<SearchHit>& hits,
                    const std::atomic<bool>* cancel)
{
    if (query.empty() || chunk.Count() == 0)
        return true;
    // The longest word is the rarest as a rule: scan for it, then check the others in its record.
    const auto key = std::max_element(query.words.begin(), query.words.end(),
                                      [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    const std::string_view bytes = chunk.Bytes();
    const char* const base = bytes.data();
    const char* const end = base + bytes.size();
    constexpr std::size_t Slice = 1 << 20;
    const char* at = base;
    while (at < end) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        // A slice ends at a record's end, so no word lies across two slices.
        const std::size_t target = std::size_t(at - base) + Slice;
        // RecordAt is asked only when target lies inside the bytes, so it finds a record; the
        // slice exceeds 1 MiB by no more than the rest of that record.
        const char* const sliceEnd = target >= bytes.size() ? end : base + chunk.RecordEnd(chunk.RecordAt(target));
        while (at < sliceEnd) {
            const char* hit = find(at, sliceEnd, *key);
            if (!hit) {
                at = sliceEnd;
                break;
            }
            const std::size_t r = chunk.RecordAt(std::size_t(hit - base));
            const std::string_view rec = chunk.Record(r);
            bool every = true;
            for (auto w = query.words.begin(); every && w != query.words.end(); ++w)
                every = w == key || find(rec.data(), rec.data() + rec.size(), *w);
            if (every)
                hits.push_back({chunk.Key(r), chunk.Version(r)});
            // Goes on behind this record's '\0', so a record gives at most one hit however often
            // the word occurs in it.
            at = rec.data() + rec.size() + 1;
        }
    }
    return true;
}
