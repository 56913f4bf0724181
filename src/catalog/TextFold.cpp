/*
 * Folds text to a plain form for searching, splits typed text into words, and maps matches back to
 * positions in the shown text. AppendFolded has a fast path for ASCII; other text is decoded by
 * ForEachShownChar, as UTF-8 if the whole of it is valid and as Windows-1252 if not, and goes
 * through foldChar one code point at a time. Query and stored text must be folded by the same
 * rules, or words would not match. MatchSpans calls foldChar itself, because it has to know which
 * character each folded byte came from.
 */
#include "catalog/TextFold.h"

#include <algorithm>
#include <cstring>

namespace {
// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Base letters of U+00C0..U+00FF; '*' marks those that fold to two letters or stay.
constexpr char Latin1Base[] = "aaaaaa*ceeeeiiiidnooooo*ouuuuy**"
                              "aaaaaa*ceeeeiiiidnooooo*ouuuuy*y";
// Base letters of U+0100..U+017F (Latin Extended-A); '*' as above.
constexpr char ExtABase[] = "aaaaaaccccccccdd"
                            "ddeeeeeeeeeegggg"
                            "gggghhhhiiiiiiii"
                            "ii**jjkkklllllll"
                            "lllnnnnnnnnnoooo"
                            "oo**rrrrrrssssss"
                            "ssttttttuuuuuuuu"
                            "uuuuwwyyyzzzzzzs";
// 64 and 128 letters plus the closing '\0': a letter lost or added in a table would shift the
// entries behind it.
static_assert(sizeof Latin1Base == 65 && sizeof ExtABase == 129);

// Each branch puts the high bits in the lead byte and six bits in each byte after it: U+03B1
// becomes 0xCE 0xB1.
void appendUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Greek letters with tonos, and final sigma, to their plain small letters.
char32_t greekPlain(char32_t cp)
{
    switch (cp) {
    case 0x386: case 0x3AC: return 0x3B1;
    case 0x388: case 0x3AD: return 0x3B5;
    case 0x389: case 0x3AE: return 0x3B7;
    case 0x38A: case 0x3AF: case 0x390: case 0x3AA: case 0x3CA: return 0x3B9;
    case 0x38C: case 0x3CC: return 0x3BF;
    case 0x38E: case 0x3CD: case 0x3B0: case 0x3AB: case 0x3CB: return 0x3C5;
    case 0x38F: case 0x3CE: return 0x3C9;
    case 0x3C2: return 0x3C3;
    // 0 tells foldChar that the letter has no entry here, so it goes on to the plain capitals.
    default: return 0;
    }
}

// Appends the folded form of one code point, which may be nothing (a combining mark), one
// character or two letters. Cases that are settled return at once; what reaches the end is
// appended unchanged.
void foldChar(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        if (cp < 0x20 || cp == 0x7F)
            out.push_back(' ');
        else
            out.push_back(cp >= 'A' && cp <= 'Z' ? char(cp + 32) : char(cp));
        return;
    }
    if (cp < 0xA1) { // C1 controls and the no-break space
        out.push_back(' ');
        return;
    }
    if (cp >= 0xC0 && cp <= 0xFF) {
        // U+00E9 has index 0x29, which is 'e' in the second row.
        const char b = Latin1Base[cp - 0xC0];
        if (b != '*') {
            out.push_back(b);
            return;
        }
        switch (cp) {
        case 0xC6: case 0xE6: out += "ae"; return;
        case 0xDE: case 0xFE: out += "th"; return;
        case 0xDF: out += "ss"; return;
        default: break; // × and ÷
        }
    } else if (cp >= 0x100 && cp <= 0x17F) {
        const char b = ExtABase[cp - 0x100];
        // The table has '*' only at U+0132, U+0133, U+0152 and U+0153, so comparing with 0x150 is
        // enough to tell the two pairs apart.
        if (b != '*')
            out.push_back(b);
        else
            out += cp < 0x150 ? "ij" : "oe";
        return;
    }
    switch (cp) {
    case 0x192: out.push_back('f'); return;
    case 0x218: case 0x219: out.push_back('s'); return;
    case 0x21A: case 0x21B: out.push_back('t'); return;
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: out.push_back('\''); return;
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: out.push_back('"'); return;
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: out.push_back('-'); return;
    case 0x2007: case 0x202F: out.push_back(' '); return;
    default: break;
    }
    if (cp >= 0x300 && cp <= 0x36F)
        return; // combining marks
    if (cp >= 0x386 && cp <= 0x3CE) {
        // Asked before the range test below, since accented capitals such as U+0386 lie outside
        // U+0391..U+03A9 and have no small letter at +0x20.
        if (const char32_t plain = greekPlain(cp)) {
            appendUtf8(plain, out);
            return;
        }
        if (cp >= 0x391 && cp <= 0x3A9) {
            appendUtf8(cp + 0x20, out);
            return;
        }
    } else if (cp >= 0x400 && cp <= 0x42F) {
        // The capitals from U+0410 have their small letters 0x20 further on, those from U+0400 to
        // U+040F 0x50 further on. U+0401 thus gives U+0451, which the next line turns into U+0435.
        char32_t small = cp >= 0x410 ? cp + 0x20 : cp + 0x50;
        appendUtf8(small == 0x451 ? 0x435 : small, out);
        return;
    } else if (cp == 0x451) {
        appendUtf8(0x435, out);
        return;
    }
    appendUtf8(cp, out);
}
} // namespace

bool IsValidUtf8(std::string_view s) noexcept
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A length of 0 means a byte that cannot start a character, such as a stray continuation
        // byte; a sequence cut off by the end of the text fails too.
        if (len == 0 || i + len > s.size())
            return false;
        // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four.
        char32_t cp = c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        constexpr char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        // 0xC0 0x80, for example, decodes to 0, which is below the least value 0x80 of a two-byte
        // form.
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

char32_t Cp1252CodePoint(unsigned char c) noexcept
{
    // Outside 0x80..0x9F the byte value is the code point itself.
    return c >= 0x80 && c < 0xA0 ? char32_t(Cp1252High[c - 0x80]) : char32_t(c);
}

void AppendFolded(std::string_view bytes, std::string& out)
{
    // Most texts are plain ASCII: fold those without decoding.
    bool ascii = true;
    for (char ch : bytes)
        if (static_cast<unsigned char>(ch) >= 0x80) {
            ascii = false;
            break;
        }
    // Must give the same result as the ASCII branch of foldChar, or a word would fold differently
    // depending on whether its text also holds other characters. Each byte gives exactly one byte,
    // so the output is sized once and filled in place.
    if (ascii) {
        const std::size_t at = out.size();
        out.resize(at + bytes.size());
        char* p = out.data() + at;
        for (char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            *p++ = c < 0x20 || c == 0x7F ? ' ' : (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c);
        }
        return;
    }
    ForEachShownChar(bytes, [&](char32_t cp, int) { foldChar(cp, out); });
}

std::string Folded(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    AppendFolded(bytes, out);
    return out;
}

SearchQuery SearchQuery::Parse(std::string_view typed)
{
    SearchQuery q;
    const std::string folded = Folded(typed);
    std::size_t i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && folded[i] == ' ')
            ++i;
        std::size_t j = i;
        while (j < folded.size() && folded[j] != ' ')
            ++j;
        // Nothing is left between i and j when the text ends in spaces. A word that folds like an
        // earlier one is dropped: "Été ETE bleu" gives "ete" and "bleu".
        if (j > i) {
            std::string w = folded.substr(i, j - i);
            if (std::find(q.words.begin(), q.words.end(), w) == q.words.end())
                q.words.push_back(std::move(w));
        }
        i = j;
    }
    return q;
}

std::vector<TextSpan> MatchSpans(std::string_view bytes, const SearchQuery& query)
{
    std::vector<TextSpan> spans;
    if (query.empty())
        return spans;
    // Folded bytes with, for each, the shown character it came from.
    std::string folded;
    std::vector<TextSpan> from;
    int unit = 0;
    ForEachShownChar(bytes, [&](char32_t cp, int units) {
        foldChar(cp, folded);
        // Gives each byte the character just added the same span; a dropped combining mark adds no
        // byte and so no entry, but still advances unit. For "Æon" the folded text is "aeon" and
        // the spans start at 0, 0, 1 and 2, so the word "eo" marks [0, 2), with the whole of "Æ".
        from.resize(folded.size(), TextSpan{unit, unit + units});
        unit += units;
    });
    // The search resumes one byte after each match start, so overlapping matches are found too:
    // "aa" occurs in "aaa" at 0 and at 1.
    for (const std::string& w : query.words)
        for (std::size_t at = folded.find(w); at != std::string::npos; at = folded.find(w, at + 1))
            spans.push_back({from[at].begin, from[at + w.size() - 1].end});
    std::sort(spans.begin(), spans.end(), [](TextSpan a, TextSpan b) { return a.begin < b.begin; });
    std::vector<TextSpan> joined;
    for (TextSpan s : spans) {
        // Spans that only touch are joined as well: [0, 2) and [2, 4) become [0, 4). The larger
        // end is kept because a later span may lie inside an earlier one, as [1, 3) does in [0,
        // 5).
        if (!joined.empty() && s.begin <= joined.back().end)
            joined.back().end = std::max(joined.back().end, s.end);
        else
            joined.push_back(s);
    }
    return joined;
}
