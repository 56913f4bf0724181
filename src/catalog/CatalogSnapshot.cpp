/*
 * Copies a catalog tree in slices into packed blocks, so that write can later turn the bytes into
 * records without touching the tree. takeSlice fixes the item count on its first call, resumes by
 * item index and throws if the count has changed since. write walks the blocks in the same order
 * and hands WriteCatalogRecords one item at a time, as views into the blocks, so the snapshot must
 * stay unchanged until it returns.
 */
#include "catalog/CatalogSnapshot.h"

namespace {
constexpr std::size_t BlockBytes = std::size_t(1) << 20;
// Two level bytes and IsFile, then three texts of at most 255 bytes, each behind its length byte:
// 3 + 3 * 256 = 771.
constexpr std::size_t MaxItemBytes = 3 + 3 * 256;

void putText(std::string& out, std::string_view text)
{
    out.push_back(static_cast<char>(text.size()));
    out.append(text);
}

std::string_view getText(const std::string& in, std::size_t& at)
{
    const std::size_t n = static_cast<unsigned char>(in[at]);
    const std::string_view text(in.data() + at + 1, n);
    at += 1 + n;
    return text;
}
} // namespace

void CatalogSnapshot::clear() noexcept
{
    m_blocks.clear();
    m_count = 0;
    m_taken = 0;
    m_started = false;
}

bool CatalogSnapshot::takeSlice(CatalogTree& tree, std::int32_t maxItems)
{
    if (!m_started) {
        m_started = true;
        m_count = tree.ItemCount();
    }
    if (m_taken == m_count)
        return true;
    if (tree.ItemCount() != m_count)
        throw OutlineError(OutlineIndexNotFound);
    static const TNodeData NoData;
    CatalogNode* node = &tree.Item(m_taken + 1);
    for (std::int32_t n = 0; node && n < maxItems && m_taken < m_count; ++n, ++m_taken, node = tree.Next(node)) {
        if (m_blocks.empty() || m_blocks.back().size() + MaxItemBytes > BlockBytes) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(BlockBytes);
        }
        std::string& out = m_blocks.back();
        const TNodeData& data = node->Data() ? *node->Data() : NoData;
        const auto level = static_cast<std::uint16_t>(node->Level());
        out.push_back(static_cast<char>(level & 0xFF));
        out.push_back(static_cast<char>(level >> 8));
        out.push_back(static_cast<char>(data.IsFile));
        putText(out, node->Text().view());
        putText(out, data.Path.view());
        putText(out, data.Descr.view());
    }
    return m_taken == m_count;
}

CatalogWriteResult CatalogSnapshot::write(const std::string& fileName, const std::atomic<bool>* cancel,
                                          const std::string& stateDirectory) const
{
    std::size_t block = 0, at = 0;
    return WriteCatalogRecords(
        m_taken,
        [&](CatalogRecordFields& f) {
            // An item lies whole in one block, because takeSlice opens a new one when fewer than
            // MaxItemBytes remain; the reader therefore changes blocks between items.
            if (block < m_blocks.size() && at >= m_blocks[block].size()) {
                ++block;
                at = 0;
            }
            if (block >= m_blocks.size() || (cancel && cancel->load(std::memory_order_relaxed)))
                return false;
            const std::string& in = m_blocks[block];
            f.level = static_cast<unsigned char>(in[at]) | (static_cast<unsigned char>(in[at + 1]) << 8);
            f.isFile = static_cast<std::uint8_t>(in[at + 2]);
            at += 3;
            f.text = getText(in, at);
            f.path = getText(in, at);
            f.descr = getText(in, at);
            return true;
        },
        fileName, stateDirectory);
}
