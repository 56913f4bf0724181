#include "catalog/CatalogFile.h"

#include "catalog/FileHandle.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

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

void putRecord(unsigned char* r, const CatalogNode& node) noexcept
{
    static const TNodeData NoData;
    const TNodeData& data = node.Data() ? *node.Data() : NoData;
    putString(r + NameAt, node.Text().view());
    const auto level = static_cast<std::uint16_t>(node.Level());
    r[LevelAt] = static_cast<unsigned char>(level & 0xFF);
    r[LevelAt + 1] = static_cast<unsigned char>(level >> 8);
    r[IsFileAt] = data.IsFile;
    putString(r + PathAt, data.Path.view());
    putString(r + DescrAt, data.Descr.view());
}

// Reads up to n bytes; fewer only at the end of the file.
std::size_t readAll(int fd, unsigned char* p, std::size_t n, int& err)
{
    std::size_t got = 0;
    err = 0;
    while (got < n) {
        const ssize_t done = ::read(fd, p + got, n - got);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (done == 0)
            break;
        got += static_cast<std::size_t>(done);
    }
    return got;
}

// Takes the bytes a block at a time; 0 or an errno.
using Sink = std::function<int(const unsigned char* bytes, std::size_t size)>;

// Writes header and records; 0 or an errno.
int writeRecords(CatalogTree& tree, const Sink& sink)
{
    const std::int32_t count = tree.ItemCount();
    const std::size_t blockSize = std::min(BlockSize, CatalogHeaderSize + static_cast<std::size_t>(count) * CatalogRecordSize);
    auto block = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
    putHeader(block.get(), count);
    std::size_t used = CatalogHeaderSize;
    std::int32_t written = 0;
    for (CatalogNode* node = tree.First(); node && written < count; node = tree.Next(node), ++written) {
        if (used + CatalogRecordSize > blockSize) {
            if (const int err = sink(block.get(), used))
                return err;
            used = 0;
        }
        putRecord(block.get() + used, *node);
        used += CatalogRecordSize;
    }
    // A walk that disagrees with the count would make a file that lies about itself.
    if (written != count)
        return EIO;
    return sink(block.get(), used);
}

} // namespace

CatalogWriteResult WriteCatalog(CatalogTree& tree, const std::string& fileName, const std::string& stateDirectory)
{
    return SafeReplace(
        fileName,
        [&tree](ReplaceSink& out) {
            return writeRecords(tree, [&out](const unsigned char* p, std::size_t n) { return out.write(p, n); });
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
// Fills up to n bytes; fewer only at the end. err is set on a read error.
using Source = std::function<std::size_t(unsigned char* into, std::size_t n, int& err)>;

CatalogReadResult readFrom(const Source& source, std::uint64_t size, CatalogTree& into);

CatalogReadResult cannotOpenFile(int err, CatalogTree& into)
{
    into.Clear();
    CatalogReadResult result;
    result.status = CatalogReadStatus::CannotOpen;
    result.reason = describe(err);
    return result;
}
} // namespace

CatalogReadResult ReadCatalogBytes(std::string_view bytes, CatalogTree& into)
{
    std::size_t at = 0;
    return readFrom(
        [&](unsigned char* p, std::size_t n, int& err) {
            err = 0;
            n = std::min(n, bytes.size() - at);
            if (n > 0)
                std::memcpy(p, bytes.data() + at, n);
            at += n;
            return n;
        },
        bytes.size(), into);
}

CatalogReadResult ReadCatalog(const std::string& fileName, CatalogTree& into)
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
    if (S_ISDIR(st.st_mode))
        return cannotOpen(EISDIR);
    if (!S_ISREG(st.st_mode))
        return cannotOpen(EINVAL);

    return readFrom([fd = file.get()](unsigned char* p, std::size_t n, int& err) { return readAll(fd, p, n, err); },
                    static_cast<std::uint64_t>(st.st_size), into);
}

namespace {
CatalogReadResult readFrom(const Source& source, std::uint64_t fileSize, CatalogTree& into)
{
    using Status = CatalogReadStatus;
    CatalogReadResult result;
    into.Clear();
    auto refuse = [&](Status status) {
        into.Clear();
        result.status = status;
        result.messages = {InvalidFileFormat};
        return result;
    };
    auto cannotOpen = [&into](int err) { return cannotOpenFile(err, into); };

    unsigned char header[CatalogHeaderSize];
    int err = 0;
    if (source(header, sizeof header, err) < sizeof header)
        return err ? cannotOpen(err) : refuse(Status::ShortHeader);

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
    if (count <= 0)
        return result;
    // Checked against the size before anything is allocated for the records.
    const auto present = (std::max<std::uint64_t>(fileSize, CatalogHeaderSize) - CatalogHeaderSize) / CatalogRecordSize;
    if (static_cast<std::uint64_t>(count) > present)
        return refuse(Status::Truncated);

    bool addRefused = false;
    into.SetAddErrorReporter([&addRefused](const std::string&) { addRefused = true; });
    struct ReporterOff {
        CatalogTree& tree;
        ~ReporterOff() { tree.SetAddErrorReporter({}); }
    } reporterOff{into};

    const std::size_t blockRecords = std::min<std::size_t>(BlockRecords, static_cast<std::size_t>(count));
    auto block = std::make_unique_for_overwrite<unsigned char[]>(blockRecords * CatalogRecordSize);

    // Runs of siblings (the files of a folder) go into the tree in one add,
    // which saves two index look-ups per item. After each record the run is
    // never empty, and its last entry is the item made from the record before.
    constexpr std::size_t MaxRun = 4096;
    std::vector<CatalogTree::NewItem> run;
    run.reserve(std::min<std::size_t>(MaxRun, static_cast<std::size_t>(count)));
    CatalogNode& root = into.Root();
    CatalogNode* runParent = &root;
    CatalogNode* last = nullptr; // the item made from the record before, once it is in the tree
    auto flush = [&] {
        if (run.empty())
            return true;
        const std::int32_t at = runParent->IsRoot() ? 0 : into.Index(*runParent);
        const bool added = into.AddChildren(at, std::move(run)) != 0 && !addRefused;
        run.clear();
        if (added)
            last = runParent->Child(runParent->ChildCount() - 1);
        return added;
    };

    int previousLevel = 1; // wider than a level, so that level 256 is compared as 256
    for (std::int32_t k = 0; k < count;) {
        const std::size_t n = std::min<std::size_t>(blockRecords, static_cast<std::size_t>(count - k));
        const std::size_t want = n * CatalogRecordSize;
        if (source(block.get(), want, err) < want)
            return err ? cannotOpen(err) : refuse(Status::Truncated);
        for (std::size_t r = 0; r < n; ++r, ++k) {
            const unsigned char* rec = block.get() + r * CatalogRecordSize;
            const int level = rec[LevelAt] | rec[LevelAt + 1] << 8;
            if (k == 0) {
                // Item "0" is the root: a sibling or a child of it is a top-level item.
                if (level < previousLevel)
                    return refuse(Status::BadLevel);
            } else if (level > previousLevel) {
                if (!flush())
                    return refuse(Status::TooDeep);
                runParent = last;
            } else if (level < previousLevel) {
                if (!flush())
                    return refuse(Status::TooDeep);
                // Up from the item before by the drop in level, then beside the item reached.
                CatalogNode* reached = last;
                for (int up = previousLevel - level; up > 0; --up) {
                    if (reached->IsRoot())
                        return refuse(Status::BadLevel);
                    reached = reached->Parent();
                    // Every child of an item passed is in, so its list can give back what it
                    // grew too much. Not so the root's: a sibling of the root is a top-level item.
                    if (!reached->IsRoot())
                        into.ShrinkToFit(*reached);
                }
                runParent = reached->IsRoot() ? reached : reached->Parent();
            } else if (run.size() == MaxRun && !flush()) {
                return refuse(Status::TooDeep);
            }
            run.push_back({into.Intern(getString(rec + NameAt)),
                           into.MakeData(rec[IsFileAt], getString(rec + PathAt), getString(rec + DescrAt))});
            previousLevel = level;
        }
    }
    if (!flush())
        return refuse(Status::TooDeep);
    for (CatalogNode* n = last ? last->Parent() : nullptr; n; n = n->Parent())
        into.ShrinkToFit(*n);
    return result;
}
} // namespace
