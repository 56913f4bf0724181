#pragma once
// A text of at most 255 bytes, the unit every stored text is made of.
//
// Kept as one pointer so that a catalog of a million items stays small: the
// bytes live either in a heap block of their own (owned) or in the string
// arena of a CatalogTree (borrowed; the tree outlives them). Copies are always
// owned, so a copy never dangles when a tree is cleared.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class StringArena;

class ShortString {
public:
    static constexpr std::size_t MaxLength = 255;

    ShortString() noexcept = default;
    // Takes the first 255 bytes of the text, whatever they are.
    ShortString(std::string_view bytes);
    ShortString(const char* bytes) : ShortString(std::string_view(bytes)) {}
    ShortString(const std::string& bytes) : ShortString(std::string_view(bytes)) {}
    ShortString(const ShortString& other);
    ShortString(ShortString&& other) noexcept : m_p(other.m_p) { other.m_p = 0; }
    ShortString& operator=(const ShortString& other);
    ShortString& operator=(ShortString&& other) noexcept;
    ~ShortString() { release(); }

    // Cuts UTF-8 text at a character boundary so that it fits 255 bytes.
    static ShortString fromUtf8(std::string_view text);

    std::size_t size() const noexcept { return m_p ? bytes()[0] : 0; }
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept { return m_p ? reinterpret_cast<const char*>(bytes() + 1) : ""; }
    std::string_view view() const noexcept { return {data(), size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const noexcept { return view(); }

    friend bool operator==(const ShortString& a, const ShortString& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const ShortString& a, std::string_view b) noexcept { return a.view() == b; }

private:
    friend class StringArena;
    // An owned block is asked for at least this many bytes, so that it is
    // aligned to it; an arena never puts a text at such an address. So the
    // low bits tell a borrowed text (any set) from an owned one (all clear).
    static constexpr std::uintptr_t OwnedAlign = alignof(std::max_align_t);
    static bool borrowed(std::uintptr_t p) noexcept { return (p & (OwnedAlign - 1)) != 0; }
    static_assert(OwnedAlign >= 2);
    static std::uintptr_t makeOwned(std::string_view bytes);
    const std::uint8_t* bytes() const noexcept { return reinterpret_cast<const std::uint8_t*>(m_p); }
    void release() noexcept;
    std::uintptr_t m_p = 0; // length-prefixed bytes
};

// The longest prefix of a UTF-8 text that fits max bytes without splitting a
// character. Bytes that are not valid UTF-8 count one by one.
std::size_t utf8CutLength(std::string_view text, std::size_t max);

// Append-only storage for the texts of a loaded catalog: one block per 64 KiB
// instead of one heap block per text.
class StringArena {
public:
    ShortString store(std::string_view bytes);
    void clear() noexcept;
    // Takes over other's texts; what is stored from now on goes behind other's last text.
    void adopt(StringArena&& other);
    std::size_t bytesReserved() const noexcept { return m_chunks.size() * ChunkSize; }

private:
    // Small, so that the unused end of the last chunk matters little; a little
    // under a power of two, so that with malloc's header it does not spill over.
    static constexpr std::size_t ChunkSize = (1 << 16) - 64;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::size_t m_used = ChunkSize;
};
