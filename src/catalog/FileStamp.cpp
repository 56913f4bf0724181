/*
 * Builds a file's stamp from its metadata and a checksum of its contents, both taken through one
 * descriptor, so that a rename in between cannot mix two files; a large file is sampled to bound
 * the reading.
 */
#include "catalog/FileStamp.h"

#include "catalog/FileHandle.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
constexpr std::uint64_t WholeUpTo = 1 << 20;
constexpr std::uint64_t Blocks = 64;
constexpr std::size_t BlockSize = 4096;

void mix(std::uint64_t& h, const unsigned char* p, std::size_t n) noexcept
{
    // FNV-1a: plenty to tell two versions of one file apart.
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001b3ULL;
}

// False when the file could not be read to its end.
bool checksum(int fd, std::uint64_t size, std::uint64_t& h)
{
    h = 0xcbf29ce484222325ULL;
    std::vector<unsigned char> buffer(BlockSize);
    auto take = [&](std::uint64_t at, std::uint64_t n) {
        while (n > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, BlockSize));
            const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
            // 0 means the file ended before the size fstat gave, as when it is cut short
            // meanwhile; that counts as a failure too.
            if (got <= 0)
                return false;
            mix(h, buffer.data(), static_cast<std::size_t>(got));
            at += static_cast<std::uint64_t>(got);
            n -= static_cast<std::uint64_t>(got);
        }
        return true;
    };
    if (size <= WholeUpTo)
        return take(0, size);
    // The first and the last block, and the others evenly between.
    for (std::uint64_t b = 0; b < Blocks; ++b)
        if (!take((size - BlockSize) * b / (Blocks - 1), BlockSize))
            return false;
    return true;
}
} // namespace

FileStamp StampFile(const std::string& fileName)
{
    FileStamp stamp;
    if (fileName.empty() || fileName.find('\0') != std::string::npos)
        return stamp;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before S_ISREG could turn it
    // down.
    FileHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Set last: after a failed read the other fields are filled but exists stays false.
    stamp.exists = checksum(file.get(), stamp.size, stamp.checksum);
    return stamp;
}
