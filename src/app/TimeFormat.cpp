#include "app/TimeFormat.h"

#include <algorithm>
#include <cstdint>
#include <utility>

bool ReportShowsTime(int hour, int minute, int second, int millisecond)
{
    const std::int64_t msecs = ((std::int64_t(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    return msecs >= 1000;
}

namespace {
// What may stand between the time and its zone, in UTF-8: blanks, and the
// commas some locales put before the zone ("HH:mm:ss, t").
constexpr std::string_view ZoneBlanks[] = {" ", "\xC2\xA0", "\xE2\x80\xAF"};
constexpr std::string_view ZoneSeparators[] = {",", ";", "\xD8\x8C", "\xEF\xBC\x8C", "\xE3\x80\x81"};
// Brackets that may hold the zone alone ("H:mm:ss (t)", "h:mm:ss [t]").
constexpr std::pair<std::string_view, std::string_view> ZoneBrackets[] = {
    {"(", ")"}, {"[", "]"}, {"\xEF\xBC\x88", "\xEF\xBC\x89"}};

// Takes one of these off the end of s; false when s ends in none of them.
template <typename List> bool dropTail(std::string& s, const List& list)
{
    for (std::string_view piece : list)
        if (s.size() >= piece.size() && std::string_view(s).substr(s.size() - piece.size()) == piece) {
            s.resize(s.size() - piece.size());
            return true;
        }
    return false;
}

// The length of the one of these that text starts with; 0 for none.
template <typename List> std::size_t leading(std::string_view text, const List& list)
{
    for (std::string_view piece : list)
        if (text.substr(0, piece.size()) == piece)
            return piece.size();
    return 0;
}

void dropBlankTail(std::string& s)
{
    while (dropTail(s, ZoneBlanks)) {
    }
}

// After the zone is taken out of "HH:mm:ss (t)" or "HH:mm:ss, t": the
// brackets that held it alone, the separator and the blanks before it.
void dropAroundZone(std::string& out, std::string_view format, std::size_t& i)
{
    dropBlankTail(out);
    for (auto [open, close] : ZoneBrackets) {
        std::size_t j = i;
        while (std::size_t n = leading(format.substr(j), ZoneBlanks))
            j += n;
        if (out.size() >= open.size() && std::string_view(out).substr(out.size() - open.size()) == open &&
            format.substr(j, close.size()) == close) {
            out.resize(out.size() - open.size());
            i = j + close.size();
            dropBlankTail(out);
            break;
        }
    }
    while (dropTail(out, ZoneSeparators))
        dropBlankTail(out);
    // A zone in front, of all or of a bracket: what separated it from the
    // rest goes with it.
    bool front = out.empty();
    for (auto [open, close] : ZoneBrackets)
        front = front || (out.size() >= open.size() && std::string_view(out).substr(out.size() - open.size()) == open);
    if (front)
        while (std::size_t n = std::max(leading(format.substr(i), ZoneBlanks), leading(format.substr(i), ZoneSeparators)))
            i += n;
}
} // namespace

std::string TimeFormatWithoutZone(std::string_view format)
{
    std::string out;
    bool quoted = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '\'') {
            if (i + 1 < format.size() && format[i + 1] == '\'') {
                out += "''";
                i += 2;
                continue;
            }
            quoted = !quoted;
        } else if (c == 't' && !quoted) {
            while (i < format.size() && format[i] == 't')
                ++i;
            dropAroundZone(out, format, i);
            continue;
        } else if (c == 'B' && !quoted) {
            // A day period ("Bh:mm:ss", zh_TW) is a letter that Qt shows as
            // it stands; its AM/PM is the nearest it has.
            while (i < format.size() && format[i] == 'B')
                ++i;
            out += "AP";
            continue;
        }
        out += c;
        ++i;
    }
    dropBlankTail(out);
    return out;
}
