#pragma once
// Texts as the user sees them, folded so that a search ignores case and
// accents: "Résumé", "RESUME" and "resume" all fold to "resume".
//
// Stored bytes are read as the window shows them: valid UTF-8 as UTF-8, any
// other text as Windows-1252. Folding then works per code point:
// - ASCII and Latin-1 letters, Latin Extended-A and the Romanian and
//   Windows-1252 extras (ƒ, Ș, Ț) lose case and diacritics; ß, æ, œ, ĳ, þ
//   become two letters ("ss", "ae", "oe", "ij", "th");
// - Greek and Cyrillic capitals become small letters, Greek tonos and
//   Cyrillic ё lose their marks, final sigma is sigma;
// - combining diacritics (U+0300..U+036F) are dropped, so a decomposed
//   "e" + U+0301 folds like "é";
// - curly quotes fold to straight ones, en and em dashes to "-";
// - control characters and no-break spaces become plain spaces;
// - every other code point stays as it is.
// The result is UTF-8 and never holds a byte below 0x20, so those bytes
// can separate fields in a search snapshot.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

bool IsValidUtf8(std::string_view bytes) noexcept;
// The code point a Windows-1252 byte stands for (its five unused bytes as C1 controls).
char32_t Cp1252CodePoint(unsigned char byte) noexcept;

// Calls f(codePoint, utf16Units) for each character the user sees in bytes.
template <class F> void ForEachShownChar(std::string_view bytes, F&& f);

void AppendFolded(std::string_view bytes, std::string& out);
std::string Folded(std::string_view bytes);

// A typed search text, folded and split into words; an item matches when
// it holds every word.
struct SearchQuery {
    std::vector<std::string> words;
    static SearchQuery Parse(std::string_view typed);
    bool empty() const noexcept { return words.empty(); }
};

// Where the words of query occur in text as shown: [begin, end) in UTF-16
// units (the units of the string the window draws), sorted, joined where
// they overlap.
struct TextSpan {
    int begin, end;
    friend bool operator==(TextSpan, TextSpan) = default;
};
std::vector<TextSpan> MatchSpans(std::string_view bytes, const SearchQuery& query);

// ---- inline ----

namespace textfold_detail {
// Decodes one UTF-8 sequence of valid text at i; advances i.
inline char32_t nextUtf8(std::string_view s, std::size_t& i) noexcept
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    const int len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    char32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
    i += std::size_t(len);
    return cp;
}
} // namespace textfold_detail

template <class F> void ForEachShownChar(std::string_view bytes, F&& f)
{
    if (IsValidUtf8(bytes)) {
        for (std::size_t i = 0; i < bytes.size();) {
            const char32_t cp = textfold_detail::nextUtf8(bytes, i);
            f(cp, cp >= 0x10000 ? 2 : 1);
        }
    } else {
        for (char ch : bytes)
            f(Cp1252CodePoint(static_cast<unsigned char>(ch)), 1);
    }
}
