#include "catalog/CatalogFile.h"

#include "catalog/FileHandle.h"
#include "catalog/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records move in blocks of about 1 MiB: few system calls, and the block
// stays in the cache while it is filled or taken apart.
constexpr std::size_t BlockRecords = 1360;
constexpr std::size_t BlockSize = CatalogHeaderSize + BlockRecords * CatalogRecordSize;

constexpr std::size_t NameAt = 0;
constexpr std::size_t LevelAt = 256;
constexpr std::size_t IsFileAt = 258;
constexpr std::size_t PathAt = 259;
constexpr std::size_t DescrAt = 515;
constexpr std::size_t FieldRoom = 255;

std::string describe(int err)
{
    return std::strerror(err);
}

void putString(unsigned char* field, std::string_view text) noexcept
{
    const std::size_t n = std::min(text.size(), FieldRoom);
    field[0] = static_cast<unsigned char>(n);
    std::memcpy(field + 1, text.data(), n);
    std::memset(field + 1 + n, 0, FieldRoom - n);
}

std::string_view getString(const unsigned char* field) noexcept
{
    return {reinterpret_cast<const char*>(field + 1), field[0]};
}

void putHeader(unsigned char* h, std::int32_t count) noexcept
{
    h[0] = static_cast<unsigned char>(CatalogSignature.size());
    std::memcpy(h + 1, CatalogSignature.data(), CatalogSignature.size());
    h[21] = CatalogVersion;
    const auto c = static_cast<std::uint32_t>(count);
    for (int b = 0; b < 4; ++b)
        h[22 + b] = static_cast<unsigned char>(c >> (8 * b));
}

void putRecord(unsigned char* r, const CatalogRecordFields& f) noexcept
{
    putString(r + NameAt, f.text);
    const auto level = static_cast<std::uint16_t>(f.level);
    r[LevelAt] = static_cast<unsigned char>(level & 0xFF);
    r[LevelAt + 1] = static_cast<unsigned char>(level >> 8);
    r[IsFileAt] = f.isFile;
    putString(r + PathAt, f.path);
    putString(r + DescrAt, f.descr);
}

CatalogRecordFields fieldsOf(const CatalogNode& node) noexcept
{
    static const TNodeData NoData;
    const TNodeData& data = node.Data() ? *node.Data() : NoData;
    return {node.Text().view(), node.Level(), data.IsFile, data.Path.view(), data.Descr.view()};
}

// Takes the bytes a block at a time; 0 or an errno.
using Sink = std::function<int(const unsigned char* bytes, std::size_t size)>;

// Writes header and records, each filled by next (false: no items left); 0 or an errno.
template <typename Next>
int writeRecords(std::int32_t count, Next&& next, const Sink& sink)
{
    const std::size_t blockSize = std::min(BlockSize, CatalogHeaderSize + static_cast<std::size_t>(count) * CatalogRecordSize);
    auto block = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
    putHeader(block.get(), count);
    std::size_t used = CatalogHeaderSize;
    std::int32_t written = 0;
    CatalogRecordFields fields;
    for (; written < count && next(fields); ++written) {
        if (used + CatalogRecordSize > blockSize) {
            if (const int err = sink(block.get(), used))
                return err;
            used = 0;
        }
        putRecord(block.get() + used, fields);
        used += CatalogRecordSize;
    }
    // A walk that disagrees with the count would make a file that lies about itself.
    if (written != count)
        return EIO;
    return sink(block.get(), used);
}

int writeRecords(CatalogTree& tree, const Sink& sink)
{
    CatalogNode* node = tree.First();
    return writeRecords(
        tree.ItemCount(),
        [&](CatalogRecordFields& f) {
            if (!node)
                return false;
            f = fieldsOf(*node);
            node = tree.Next(node);
            return true;
        },
        sink);
}

} // namespace

CatalogWriteResult WriteCatalog(CatalogTree& tree, const std::string& fileName, const std::string& stateDirectory,
                                const WorkControl& control)
{
    return SafeReplace(
        fileName,
        [&tree, &control](ReplaceSink& out) {
            return writeRecords(tree, [&out, &control](const unsigned char* p, std::size_t n) {
                if (control.cancelled())
                    return ECANCELED;
                control.add(static_cast<std::int64_t>(n));
                return out.write(p, n);
            });
        },
        ReplacePolicy{.specialFilesInPlace = false, .writeBehind = false, .backupDirectory = stateDirectory});
}

CatalogWriteResult WriteCatalogRecords(std::int32_t count, const std::function<bool(CatalogRecordFields&)>& next,
                                       const std::string& fileName, const std::string& stateDirectory)
{
    return SafeReplace(
        fileName,
        [&](ReplaceSink& out) {
            return writeRecords(count, next, [&out](const unsigned char* p, std::size_t n) { return out.write(p, n); });
        },
        ReplacePolicy{.specialFilesInPlace = false, .writeBehind = false, .backupDirectory = stateDirectory});
}

std::string EncodeCatalog(CatalogTree& tree)
{
    std::string bytes;
    bytes.reserve(CatalogHeaderSize + CatalogRecordSize * static_cast<std::size_t>(tree.ItemCount()));
    writeRecords(tree, [&bytes](const unsigned char* p, std::size_t n) {
        bytes.append(reinterpret_cast<const char*>(p), n);
        return 0;
    });
    return bytes;
}

namespace {
using Status = CatalogReadStatus;

// Records are read a block at a time into each thread's own buffer, small
// enough to stay in the core's cache while it is taken apart.
constexpr std::size_t ReadBlockRecords = 340;
// Records per range of work: whole slabs of the tree, and enough that a
// thread's start costs little beside them.
constexpr std::int32_t RangeRecords = 511 * 16;

// Where the records come from: the bytes of a file already in memory, or a file.
struct RecordSource {
    std::string_view memory;
    int fd = -1;

    // Up to n records from record k on, read into buffer unless they are in
    // memory. got: how many came whole, fewer only at the end of the file or
    // when reading failed (err).
    const unsigned char* fetch(std::int64_t k, std::size_t n, unsigned char* buffer, std::size_t& got, int& err) const
    {
        const std::uint64_t at = CatalogHeaderSize + static_cast<std::uint64_t>(k) * CatalogRecordSize;
        err = 0;
        if (fd < 0) {
            const std::uint64_t room = memory.size() > at ? (memory.size() - at) / CatalogRecordSize : 0;
            got = static_cast<std::size_t>(std::min<std::uint64_t>(n, room));
            return reinterpret_cast<const unsigned char*>(memory.data() + at);
        }
        got = readAt(buffer, n * CatalogRecordSize, at, err) / CatalogRecordSize;
        return buffer;
    }

    // Fills up to n bytes from offset at; fewer only at the end or on an error (err).
    std::size_t readAt(unsigned char* into, std::size_t n, std::uint64_t at, int& err) const
    {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd, into + done, n - done, static_cast<off_t>(at + done));
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            if (r == 0)
                break;
            done += static_cast<std::size_t>(r);
        }
        return done;
    }
};

CatalogReadResult cannotOpenFile(int err, CatalogTree& into)
{
    into.Clear();
    CatalogReadResult result;
    result.status = Status::CannotOpen;
    result.reason = describe(err);
    return result;
}

CatalogReadResult refusal(Status status, CatalogTree& into)
{
    into.Clear();
    CatalogReadResult result;
    result.status = status;
    result.messages = {InvalidFileFormat};
    return result;
}

// Follows the levels of the records in file order, range after range as they
// are read: turns each level into the item's depth in the tree, and works out
// the size of every branch once it has ended.
class LevelCheck {
public:
    LevelCheck(std::uint16_t* levels, std::uint32_t* branchSizes) : m_levels(levels), m_sizes(branchSizes) {}

    // Records first to end; false (with the status) at the first that the tree cannot take.
    bool take(std::int32_t first, std::int32_t end)
    {
        for (std::int32_t k = first; k < end; ++k) {
            const int level = m_levels[k];
            int depth = m_depth;
            if (k == 0) {
                // Item "0" is the root: a sibling or a child of it is a top-level item.
                if (level < 1)
                    return fail(Status::BadLevel);
                depth = 1;
            } else if (level > m_previousLevel) {
                // A child of the item before, however much deeper the level.
                if (depth == CatalogTree::MaxLevel)
                    return fail(Status::TooDeep);
                ++depth;
            } else if (level < m_previousLevel) {
                // Up from the item before by the drop in level, then beside the item reached.
                const int up = m_previousLevel - level;
                if (up > depth)
                    return fail(Status::BadLevel);
                depth = up == depth ? 1 : depth - up;
            }
            // The branches of the items open at this depth and below end here.
            for (int d = depth; d <= m_depth; ++d)
                m_sizes[m_open[d]] = static_cast<std::uint32_t>(k - m_open[d]);
            m_open[depth] = k;
            m_depth = depth;
            m_levels[k] = static_cast<std::uint16_t>(depth);
            // Wider than a level's 16 bits need, so that level 65535 compares as itself.
            m_previousLevel = level;
        }
        return true;
    }

    void finish(std::int32_t count)
    {
        for (int d = 1; d <= m_depth; ++d)
            m_sizes[m_open[d]] = static_cast<std::uint32_t>(count - m_open[d]);
        m_depth = 0;
    }

    bool fail(Status status)
    {
        m_status = status;
        return false;
    }
    Status status() const noexcept { return m_status; }

private:
    std::uint16_t* m_levels;
    std::uint32_t* m_sizes;
    int m_previousLevel = 1;
    int m_depth = 0;
    std::int32_t m_open[CatalogTree::MaxLevel + 1] = {};
    Status m_status = Status::Ok;
};

CatalogReadResult readFrom(const RecordSource& source, std::uint64_t fileSize, CatalogTree& into, const CatalogReadPlan& plan)
{
    CatalogReadResult result;
    into.Clear();

    unsigned char headerBuffer[CatalogHeaderSize];
    int err = 0;
    const unsigned char* header = headerBuffer;
    if (source.fd >= 0) {
        if (source.readAt(headerBuffer, sizeof headerBuffer, 0, err) < sizeof headerBuffer)
            return err ? cannotOpenFile(err, into) : refusal(Status::ShortHeader, into);
    } else {
        if (source.memory.size() < CatalogHeaderSize)
            return refusal(Status::ShortHeader, into);
        header = reinterpret_cast<const unsigned char*>(source.memory.data());
    }

    const bool signatureOk = header[0] == CatalogSignature.size() && std::memcmp(header + 1, CatalogSignature.data(), CatalogSignature.size()) == 0;
    const bool versionOk = header[21] == CatalogVersion;
    if (!signatureOk)
        result.messages.push_back(InvalidFileFormat);
    if (!versionOk)
        result.messages.push_back(WrongFileVersion);
    if (!signatureOk || !versionOk) {
        result.status = !versionOk ? (!signatureOk ? Status::InvalidAndWrongVersion : Status::WrongVersion) : Status::InvalidFormat;
        return result;
    }

    std::uint32_t rawCount = 0;
    for (int b = 3; b >= 0; --b)
        rawCount = rawCount << 8 | header[22 + b];
    const auto count = static_cast<std::int32_t>(rawCount);
    // A header that counts nothing while whole records follow it is damaged:
    // opened as empty, a save would wipe the records out.
    if (count <= 0)
        return fileSize >= CatalogHeaderSize + CatalogRecordSize ? refusal(Status::BadCount, into) : result;
    // Checked against the size before anything is allocated for the records.
    const auto present = (std::max<std::uint64_t>(fileSize, CatalogHeaderSize) - CatalogHeaderSize) / CatalogRecordSize;
    if (static_cast<std::uint64_t>(count) > present)
        return refusal(Status::Truncated, into);

    // The records are of one size, so ranges of them are taken apart on
    // several threads at once; a small file is one range, read on this thread.
    const std::int32_t rangeRecords = plan.rangeRecords > 0 ? plan.rangeRecords : RangeRecords;
    const std::size_t ranges = (static_cast<std::size_t>(count) + static_cast<std::size_t>(rangeRecords) - 1) /
                               static_cast<std::size_t>(rangeRecords);
    // Another thread pays for its start and its own scratch space only when
    // it has a couple of ranges to take apart.
    const std::size_t helpful = plan.threads > 0 ? plan.threads : std::min<std::size_t>(WorkerThreads(), std::max<std::size_t>(ranges / 2, 1));
    const auto threads = static_cast<unsigned>(std::min(helpful, ranges));

    auto levels = std::make_unique_for_overwrite<std::uint16_t[]>(static_cast<std::size_t>(count));
    auto branchSizes = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(count));
    CatalogTree::Loader loader(into, count, rangeRecords);
    std::vector<StringArena> arenas(threads);
    std::vector<std::unique_ptr<unsigned char[]>> buffers(threads);

    // A range counts once it has been read and taken apart; the level check
    // follows in file order, so that the first fault in the file is the one
    // reported, and stops the reading as soon as it finds one.
    struct RangeRead {
        std::atomic<bool> done{false};
        std::size_t got = 0; // records read whole
        int err = 0;
    };
    auto read = std::make_unique<RangeRead[]>(ranges);
    LevelCheck check(levels.get(), branchSizes.get());
    std::mutex checkMutex;
    std::size_t checked = 0;
    std::atomic<bool> refused{false};
    auto checkReady = [&] {
        // The check turns levels into depths in place: a range it refused must not be taken again.
        if (refused.load(std::memory_order_relaxed))
            return;
        for (; checked < ranges && read[checked].done.load(std::memory_order_acquire); ++checked) {
            const auto first = static_cast<std::int32_t>(checked * static_cast<std::size_t>(rangeRecords));
            const RangeRead& r = read[checked];
            if (!check.take(first, first + static_cast<std::int32_t>(r.got))) {
                refused = true;
                return;
            }
            const auto want = std::min<std::int64_t>(rangeRecords, std::int64_t(count) - first);
            if (static_cast<std::int64_t>(r.got) < want) {
                if (r.err)
                    err = r.err;
                check.fail(Status::Truncated);
                refused = true;
                return;
            }
        }
    };

    std::atomic<bool> cancelled{false};
    ForEachPiece(ranges, threads, [&](std::size_t range, unsigned worker) {
        if (refused.load(std::memory_order_relaxed))
            return false;
        if (plan.control.cancelled()) {
            cancelled = true;
            return false;
        }
        loader.openRange(range);
        StringArena& arena = arenas[worker];
        if (source.fd >= 0 && !buffers[worker])
            buffers[worker] = std::make_unique_for_overwrite<unsigned char[]>(ReadBlockRecords * CatalogRecordSize);
        const auto first = static_cast<std::int64_t>(range) * rangeRecords;
        const std::int64_t end = std::min<std::int64_t>(first + rangeRecords, count);
        RangeRead& r = read[range];
        std::int64_t k = first;
        while (k < end) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(ReadBlockRecords, end - k));
            std::size_t got = 0;
            const unsigned char* block = source.fetch(k, n, buffers[worker].get(), got, r.err);
            for (std::size_t i = 0; i < got; ++i, ++k) {
                const unsigned char* rec = block + i * CatalogRecordSize;
                levels[k] = static_cast<std::uint16_t>(rec[LevelAt] | rec[LevelAt + 1] << 8);
                loader.put(static_cast<std::int32_t>(k), getString(rec + NameAt), rec[IsFileAt], getString(rec + PathAt),
                           getString(rec + DescrAt), arena);
            }
            if (got < n)
                break;
        }
        r.got = static_cast<std::size_t>(k - first);
        plan.control.add(static_cast<std::int64_t>(r.got));
        r.done.store(true, std::memory_order_release);
        if (std::unique_lock lock(checkMutex, std::try_to_lock); lock.owns_lock())
            checkReady();
        return !refused.load(std::memory_order_relaxed);
    });
    {
        // The ranges that were done while another thread held the check.
        std::lock_guard lock(checkMutex);
        checkReady();
    }
    if (cancelled && !refused) {
        into.Clear();
        result.status = Status::Cancelled;
        return result;
    }
    if (refused || checked < ranges)
        return err ? cannotOpenFile(err, into) : refusal(check.status(), into);
    check.finish(count);
    loader.link(levels.get(), branchSizes.get(), arenas, threads);
    return result;
}
} // namespace

CatalogReadResult ReadCatalogBytes(std::string_view bytes, CatalogTree& into, const CatalogReadPlan& plan)
{
    return readFrom(RecordSource{bytes}, bytes.size(), into, plan);
}

const char* NotAFileReason(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return nullptr;
    case S_IFDIR: return QT_TRANSLATE_NOOP("Catalog", "Is a directory");
    case S_IFIFO: return QT_TRANSLATE_NOOP("Catalog", "Is a named pipe");
    case S_IFCHR:
    case S_IFBLK: return QT_TRANSLATE_NOOP("Catalog", "Is a device");
    case S_IFSOCK: return QT_TRANSLATE_NOOP("Catalog", "Is a socket");
    default: return QT_TRANSLATE_NOOP("Catalog", "Is not a regular file");
    }
}

CatalogReadResult ReadCatalog(const std::string& fileName, CatalogTree& into, const CatalogReadPlan& plan)
{
    into.Clear();
    auto cannotOpen = [&into](int err) { return cannotOpenFile(err, into); };
    if (fileName.empty())
        return cannotOpen(ENOENT);
    if (fileName.find('\0') != std::string::npos)
        return cannotOpen(EINVAL); // the system would open the name cut at the zero
    // Non-blocking, so that a pipe given as the name cannot hang the reader.
    FileHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return cannotOpen(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return cannotOpen(errno);
    if (const char* notAFile = NotAFileReason(st.st_mode)) {
        CatalogReadResult refused = cannotOpen(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        refused.reason = notAFile;
        return refused;
    }
    return readFrom(RecordSource{{}, file.get()}, static_cast<std::uint64_t>(st.st_size), into, plan);
}
