#include "report/ReportText.h"

#include "catalog/CatalogTree.h"
#include "catalog/Parallel.h"
#include "catalog/ShortString.h"
#include "catalog/TNodeData.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr std::size_t MaxLine = ShortString::MaxLength;
// A quarter of a megabyte of text a piece or so: few writes, pieces enough to
// share out, and the first on its way to the disk soon.
constexpr std::int64_t PieceItems = 8192;
const std::string Hyphens(MaxLine, '-');

// Text built line by line: each line is copied once, straight into its place.
class TextOut {
public:
    std::string_view text() const noexcept { return {m_buf.get(), m_size}; }
    void reserve(std::size_t bytes)
    {
        if (bytes > m_cap)
            grow(bytes);
    }
    void release() noexcept
    {
        m_buf.reset();
        m_size = m_cap = 0;
    }

    // head + tail as one line, cut to 255 bytes without splitting a UTF-8 character.
    void line(std::string_view head, std::string_view tail = {})
    {
        // A few bytes past the cap tell whether the last character fits whole.
        constexpr std::size_t Enough = MaxLine + 4;
        const std::size_t h = std::min(head.size(), Enough);
        const std::size_t t = std::min(tail.size(), Enough - h);
        std::size_t n = h + t;
        if (m_size + n + 2 > m_cap)
            grow(std::max(m_cap * 2, m_size + n + 2));
        char* p = m_buf.get() + m_size;
        // An empty view may have no data at all, which memcpy must not be given.
        if (h)
            std::memcpy(p, head.data(), h);
        if (t)
            std::memcpy(p + h, tail.data(), t);
        if (n > MaxLine)
            n = utf8CutLength({p, n}, MaxLine);
        p[n] = '\r';
        p[n + 1] = '\n';
        m_size += n + 2;
    }

private:
    void grow(std::size_t cap)
    {
        auto bigger = std::make_unique_for_overwrite<char[]>(cap);
        if (m_size)
            std::memcpy(bigger.get(), m_buf.get(), m_size);
        m_buf = std::move(bigger);
        m_cap = cap;
    }

    std::unique_ptr<char[]> m_buf;
    std::size_t m_size = 0;
    std::size_t m_cap = 0;
};

// The lines of the items from node on, count of them at most, appended to out.
// Returns the last item walked.
CatalogNode* appendItems(CatalogTree& tree, CatalogNode* node, std::int64_t count, const ReportOptions& options,
                         TextOut& out)
{
    CatalogNode* last = nullptr;
    for (; node && count > 0; node = tree.Next(node), --count) {
        last = node;
        const TNodeData* data = node->Data();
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
        out.line(std::string_view(Hyphens).substr(0, level), text);
        if (options.comments && !data->Descr.empty())
            out.line(data->Descr);
    }
    return last;
}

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
                    const ReportOptions& options, const ReportSink& sink, const ReportPlan& plan)
{
    std::string header(currentFile);
    header += " (";
    header += dateTime;
    header += ')';
    header = cutLine(std::move(header));

    TextOut head;
    head.line(ReportTitleLine);
    head.line(header);
    head.line(std::string_view(Hyphens).substr(0, shownLength(header)));
    head.line({});

    // The items in pieces of the tree's order, each made into text on
    // whichever thread is free and handed on in order as soon as it is its turn.
    const std::int64_t count = tree.ItemCount();
    const std::int64_t pieceItems = plan.pieceItems > 0 ? plan.pieceItems : PieceItems;
    const auto pieces = static_cast<std::size_t>((count + pieceItems - 1) / pieceItems);
    const unsigned threads =
        plan.threads > 0 ? plan.threads : static_cast<unsigned>(std::min<std::size_t>(WorkerThreads(), std::max<std::size_t>(pieces / 2, 1)));
    std::vector<TextOut> texts(std::max<std::size_t>(pieces, 1));
    texts[0] = std::move(head);
    auto ready = std::make_unique<std::atomic<bool>[]>(texts.size());
    std::mutex handMutex;
    std::size_t handed = 0;
    std::atomic<bool> stopped{false};
    auto handOn = [&] {
        for (; !stopped && handed < texts.size() && ready[handed].load(std::memory_order_acquire); ++handed) {
            if (!sink(texts[handed].text()))
                stopped = true;
            texts[handed].release();
        }
    };
    CatalogNode* last = nullptr;
    if (pieces == 0)
        ready[0] = true;
    ForEachPiece(pieces, threads, [&](std::size_t piece, unsigned) {
        if (stopped.load(std::memory_order_relaxed))
            return false;
        const std::int64_t first = static_cast<std::int64_t>(piece) * pieceItems;
        TextOut& out = texts[piece];
        // Lines of a catalog's items run to a few dozen bytes.
        out.reserve(out.text().size() + static_cast<std::size_t>(std::min(pieceItems, count - first)) * 48);
        CatalogNode* end = appendItems(tree, &tree.Item(static_cast<std::int32_t>(first + 1)), pieceItems, options, out);
        if (piece + 1 == pieces)
            last = end;
        ready[piece].store(true, std::memory_order_release);
        if (std::unique_lock lock(handMutex, std::try_to_lock); lock.owns_lock())
            handOn();
        return !stopped.load(std::memory_order_relaxed);
    });
    std::lock_guard lock(handMutex);
    handOn();
    if (last)
        CurData = last->Data();
    return !stopped && handed == texts.size();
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
                                  std::string_view dateTime, const ReportOptions& options, const std::string& stateDirectory,
                                  const WorkControl& control)
{
    // A report over the catalog's own file would lose the catalog on disk
    // without a word, whatever name or link leads to it.
    struct stat target {}, catalog {};
    if (!currentFile.empty() && fileName.find('\0') == std::string::npos && ::stat(fileName.c_str(), &target) == 0 &&
        S_ISREG(target.st_mode) && ::stat(std::string(currentFile).c_str(), &catalog) == 0 &&
        catalog.st_dev == target.st_dev && catalog.st_ino == target.st_ino)
        return {EBUSY, QT_TRANSLATE_NOOP("Catalog", "it is the file of the open catalog")};

    // Devices and pipes are written as they are (/dev/full, a pipe that has a
    // reader); the report is written on a thread of its own while the next
    // chunk is made.
    return SafeReplace(
        fileName,
        [&](ReplaceSink& out) {
            // No memory to spare is a report that cannot be written, with its
            // temporary file removed like any other.
            try {
                const bool complete = GenerateReport(tree, currentFile, dateTime, options, [&out, &control](std::string_view chunk) {
                    control.add(static_cast<std::int64_t>(chunk.size()));
                    return !control.cancelled() && out.write(chunk.data(), chunk.size()) == 0;
                });
                if (control.cancelled())
                    return ECANCELED;
                return complete ? 0 : EIO;
            } catch (const std::bad_alloc&) {
                return ENOMEM;
            }
        },
        ReplacePolicy{.specialFilesInPlace = true, .writeBehind = false, .backupDirectory = stateDirectory});
}

std::string CannotWriteReportText(std::string_view fileName, std::string_view reason)
{
    std::string text = "Cannot write the report ";
    text += fileName;
    text += ": ";
    text += reason;
    return text;
}

