#include "catalog/CatalogSnapshot.h"

namespace {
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
    m_bytes.clear();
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
        const TNodeData& data = node->Data() ? *node->Data() : NoData;
        const auto level = static_cast<std::uint16_t>(node->Level());
        m_bytes.push_back(static_cast<char>(level & 0xFF));
        m_bytes.push_back(static_cast<char>(level >> 8));
        m_bytes.push_back(static_cast<char>(data.IsFile));
        putText(m_bytes, node->Text().view());
        putText(m_bytes, data.Path.view());
        putText(m_bytes, data.Descr.view());
    }
    return m_taken == m_count;
}

CatalogWriteResult CatalogSnapshot::write(const std::string& fileName, const std::atomic<bool>* cancel,
                                          const std::string& stateDirectory) const
{
    std::size_t at = 0;
    return WriteCatalogRecords(
        m_taken,
        [&](CatalogRecordFields& f) {
            if (at >= m_bytes.size() || (cancel && cancel->load(std::memory_order_relaxed)))
                return false;
            f.level = static_cast<unsigned char>(m_bytes[at]) | (static_cast<unsigned char>(m_bytes[at + 1]) << 8);
            f.isFile = static_cast<std::uint8_t>(m_bytes[at + 2]);
            at += 3;
            f.text = getText(m_bytes, at);
            f.path = getText(m_bytes, at);
            f.descr = getText(m_bytes, at);
            return true;
        },
        fileName, stateDirectory);
}
