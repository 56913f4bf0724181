#include "report/ReportText.h"

#include "catalog/CatalogTree.h"
#include "catalog/ShortString.h"
#include "catalog/TNodeData.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>
#include <utility>

#include <sys/stat.h>

namespace {

constexpr std::size_t MaxLine = ShortString::MaxLength;
constexpr std::size_t ChunkSize = std::size_t(1) << 20;
const std::string Hyphens(MaxLine, '-');

// Collects lines and hands them on in large chunks, so that a million items
// cost a few hundred writes, not a million.
class LineBuffer {
public:
    explicit LineBuffer(const ReportSink& sink) : m_sink(sink) { m_buf.reserve(ChunkSize + 2 * MaxLine); }

    // Writes head + tail as one line, cut to 255 bytes without splitting a
    // UTF-8 character.
    bool line(std::string_view head, std::string_view tail = {})
    {
        if (head.size() + tail.size() <= MaxLine) {
            m_buf.append(head);
            m_buf.append(tail);
        } else {
            const std::size_t start = m_buf.size();
            m_buf.append(head);
            m_buf.append(tail);
            const std::string_view whole(m_buf.data() + start, m_buf.size() - start);
            m_buf.resize(start + utf8CutLength(whole, MaxLine));
        }
        m_buf.append("\r\n", 2);
        return m_buf.size() < ChunkSize || flush();
    }

    bool flush()
    {
        if (m_buf.empty())
            return true;
        const bool ok = m_sink(m_buf);
        m_buf.clear();
        return ok;
    }

private:
    const ReportSink& m_sink;
    std::string m_buf;
};

std::string cutLine(std::string text)
{
    text.resize(utf8CutLength(text, MaxLine));
    return text;
}

// Characters as the line is shown: code points of valid UTF-8, otherwise
// bytes, since such a text is shown as Windows-1252.
std::size_t shownLength(std::string_view text)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > text.size())
            return text.size();
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return text.size();
        i += len;
    }
    return chars;
}

} // namespace

bool GenerateReport(CatalogTree& tree, std::string_view currentFile, std::string_view dateTime,
                    const ReportOptions& options, const ReportSink& sink)
{
    LineBuffer out(sink);
    std::string header(currentFile);
    header += " (";
    header += dateTime;
    header += ')';
    header = cutLine(std::move(header));

    out.line(ReportTitleLine);
    out.line(header);
    out.line(std::string_view(Hyphens).substr(0, shownLength(header)));
    out.line({});

    for (CatalogNode* node = tree.First(); node; node = tree.Next(node)) {
        TNodeData* data = node->Data();
        CurData = data;
        if (!data)
            continue;
        std::string_view text;
        if (data->IsFile == 0) {
            if (!options.folders)
                continue;
            text = node->Text();
        } else if (data->IsFile == 1) {
            if (!options.files)
                continue;
            text = options.location ? data->Path.view() : node->Text().view();
        } else {
            continue;
        }
        const std::size_t level = std::min<std::size_t>(static_cast<std::size_t>(node->Level()), MaxLine);
        if (!out.line(std::string_view(Hyphens).substr(0, level), text))
            return false;
        if (options.comments && !data->Descr.empty() && !out.line(data->Descr))
            return false;
    }
    return out.flush();
}

std::string ReportText(CatalogTree& tree, std::string_view currentFile, std::string_view dateTime,
                       const ReportOptions& options)
{
    std::string text;
    GenerateReport(tree, currentFile, dateTime, options, [&](std::string_view chunk) {
        text.append(chunk);
        return true;
    });
    return text;
}

std::string ReportFileName(std::string_view editText)
{
    return editText.empty() ? std::string(DefaultReportName) : std::string(editText);
}

ReportWriteResult WriteReportFile(const std::string& fileName, CatalogTree& tree, std::string_view currentFile,
                                  std::string_view dateTime, const ReportOptions& options, const std::string& stateDirectory)
{
    // A report over the catalog's own file would lose the catalog on disk
    // without a word, whatever name or link leads to it.
    struct stat target {}, catalog {};
    if (!currentFile.empty() && fileName.find('\0') == std::string::npos && ::stat(fileName.c_str(), &target) == 0 &&
        S_ISREG(target.st_mode) && ::stat(std::string(currentFile).c_str(), &catalog) == 0 &&
        catalog.st_dev == target.st_dev && catalog.st_ino == target.st_ino)
        return {EBUSY, "it is the file of the open catalog"};

    // Devices and pipes are written as they are (/dev/full, a pipe that has a
    // reader); the report is written on a thread of its own while the next
    // chunk is made.
    return SafeReplace(
        fileName,
        [&](ReplaceSink& out) {
            // No memory to spare is a report that cannot be written, with its
            // temporary file removed like any other.
            try {
                const bool complete = GenerateReport(tree, currentFile, dateTime, options, [&out](std::string_view chunk) {
                    return out.write(chunk.data(), chunk.size()) == 0;
                });
                return complete ? 0 : EIO;
            } catch (const std::bad_alloc&) {
                return ENOMEM;
            }
        },
        ReplacePolicy{.specialFilesInPlace = true, .writeBehind = true, .backupDirectory = stateDirectory});
}

std::string CannotWriteReportText(std::string_view fileName, std::string_view reason)
{
    std::string text = "Cannot write the report ";
    text += fileName;
    text += ": ";
    text += reason;
    return text;
}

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
