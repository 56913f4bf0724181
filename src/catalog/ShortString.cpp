/*
 * Makes, copies and frees texts stored as one length byte followed by up to 255 bytes, and packs
 * many of them into arena chunks. Copies go through makeOwned, while a move or StringArena::store
 * passes on a bare pointer, and release tells from the address alone whether there is a block to
 * delete. A text from an arena is valid only as long as the chunk it lies in, which adopt can hand
 * to another arena.
 */
#include "catalog/ShortString.h"

#include <algorithm>
#include <cstring>

std::uintptr_t ShortString::makeOwned(std::string_view bytes)
{
    const std::size_t n = bytes.size() > ShortString::MaxLength ? ShortString::MaxLength : bytes.size();
    // An empty text has no block: 0 stands for it, and size() and data() allow for that.
    if (n == 0)
        return 0;
    // An array of at least OwnedAlign bytes is aligned for std::max_align_t.
    auto* block = new std::uint8_t[std::max(n + 1, std::size_t(OwnedAlign))];
    block[0] = static_cast<std::uint8_t>(n);
    std::memcpy(block + 1, bytes.data(), n);
    return reinterpret_cast<std::uintptr_t>(block);
}

ShortString::ShortString(std::string_view bytes) : m_p(makeOwned(bytes)) {}

ShortString::ShortString(const ShortString& other) : m_p(makeOwned(other.view())) {}

ShortString& ShortString::operator=(const ShortString& other)
{
    if (this != &other) {
        // The new block is made before the old one is freed, so if new throws, this text is
        // unchanged.
        std::uintptr_t p = makeOwned(other.view());
        release();
        m_p = p;
    }
    return *this;
}

ShortString& ShortString::operator=(ShortString&& other) noexcept
{
    if (this != &other) {
        release();
        // A borrowed text stays borrowed when moved, so it still depends on its arena.
        m_p = other.m_p;
        other.m_p = 0;
    }
    return *this;
}

void ShortString::release() noexcept
{
    if (m_p && !borrowed(m_p))
        delete[] reinterpret_cast<std::uint8_t*>(m_p);
    m_p = 0;
}

ShortString ShortString::fromUtf8(std::string_view text)
{
    return ShortString(text.substr(0, utf8CutLength(text, MaxLength)));
}

std::size_t utf8CutLength(std::string_view text, std::size_t max)
{
    if (text.size() <= max)
        return text.size();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (len > 1) {
            // A broken sequence counts byte by byte.
            if (i + len > text.size())
                len = 1;
            else
                for (std::size_t k = 1; k < len; ++k)
                    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                        len = 1;
                        break;
                    }
        }
        // With max 255, 254 ASCII bytes followed by a two-byte character stop at 254, since 254 +
        // 2 is over the limit.
        if (i + len > max)
            break;
        i += len;
    }
    return i;
}

ShortString StringArena::store(std::string_view bytes)
{
    const std::size_t n = bytes.size() > ShortString::MaxLength ? ShortString::MaxLength : bytes.size();
    ShortString s;
    if (n == 0)
        return s;
    // A chunk is aligned as an owned block is, so an offset at that alignment
    // would read as owned: such a byte stays unused.
    constexpr std::size_t Align = ShortString::OwnedAlign;
    std::size_t at = m_used + (m_used % Align == 0 ? 1 : 0);
    // m_used starts at ChunkSize, so the first store comes through here and back() has a chunk to
    // return. The text goes to offset 1 because offset 0 is aligned.
    if (at + n + 1 > ChunkSize) {
        m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(ChunkSize));
        at = 1;
    }
    std::uint8_t* p = m_chunks.back().get() + at;
    p[0] = static_cast<std::uint8_t>(n);
    std::memcpy(p + 1, bytes.data(), n);
    m_used = at + n + 1;
    s.m_p = reinterpret_cast<std::uintptr_t>(p);
    return s;
}

void StringArena::clear() noexcept
{
    m_chunks.clear();
    m_used = ChunkSize;
}

void StringArena::adopt(StringArena&& other)
{
    if (other.m_chunks.empty())
        return;
    m_chunks.reserve(m_chunks.size() + other.m_chunks.size());
    for (auto& chunk : other.m_chunks)
        m_chunks.push_back(std::move(chunk));
    // other's last chunk is now the last one here, so its fill level applies. Only the pointers to
    // the chunks moved, so texts inside them stay valid.
    m_used = other.m_used;
    other.clear();
}
