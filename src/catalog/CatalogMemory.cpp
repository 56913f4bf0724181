/*
 * Judges whether a catalog would fit in memory from its header and file size alone, without
 * reading a record. The claimed item count, once the file proves long enough to hold it, is turned
 * into bytes and set against the lower of the system's available memory and what the address-space
 * limit leaves. A step that cannot be completed ends with the default result, which counts as
 * fitting, so a refusal needs both a sound header and a known memory figure.
 */
#include "catalog/CatalogMemory.h"

#include "catalog/CatalogFile.h"
#include "catalog/FileHandle.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// A "Name:   123 kB" line of a /proc file, in bytes.
std::optional<std::uint64_t> procFigure(const char* file, const char* name)
{
    std::FILE* f = std::fopen(file, "re");
    if (!f)
        return std::nullopt;
    std::optional<std::uint64_t> figure;
    char line[256];
    const std::size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kib = 0;
        // The colon test keeps a longer name with the same beginning from matching. "MemAvailable:
        // 2048 kB" gives 2048 * 1024 = 2097152.
        if (std::strncmp(line, name, n) == 0 && line[n] == ':' && std::sscanf(line + n + 1, "%llu", &kib) == 1) {
            figure = static_cast<std::uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(f);
    return figure;
}
} // namespace

std::optional<std::uint64_t> AvailableMemory()
{
    if (AvailableMemoryFault)
        return AvailableMemoryFault();
    std::optional<std::uint64_t> available = procFigure("/proc/meminfo", "MemAvailable");
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t used = procFigure("/proc/self/status", "VmSize").value_or(0);
        // Unsigned subtraction would wrap to a huge figure if the process were already past its
        // limit, so that case gives 0.
        const std::uint64_t left = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
        if (!available || left < *available)
            available = left;
    }
    return available;
}

CatalogSizeCheck CheckCatalogSize(const std::string& fileName)
{
    CatalogSizeCheck check;
    if (fileName.empty() || fileName.find('\0') != std::string::npos)
        return check;
    // O_NONBLOCK keeps the open from hanging on a pipe with no writer; the type is then checked on
    // the open descriptor.
    FileHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return check;
    unsigned char h[CatalogHeaderSize];
    if (::pread(file.get(), h, sizeof h, 0) != static_cast<ssize_t>(sizeof h))
        return check;
    if (h[0] != CatalogSignature.size() || std::memcmp(h + 1, CatalogSignature.data(), CatalogSignature.size()) != 0 ||
        h[21] != CatalogVersion)
        return check;
    const auto count = static_cast<std::int32_t>(static_cast<std::uint32_t>(h[22]) | static_cast<std::uint32_t>(h[23]) << 8 |
                                                 static_cast<std::uint32_t>(h[24]) << 16 | static_cast<std::uint32_t>(h[25]) << 24);
    // Fewer records than claimed is the reader's refusal, made without allocating.
    const auto present = (static_cast<std::uint64_t>(st.st_size) - CatalogHeaderSize) / CatalogRecordSize;
    // A file of 2339 bytes holds (2339 - 26) / 771 = 3 records, so a count of 4 returns here with
    // items still 0.
    if (count <= 0 || static_cast<std::uint64_t>(count) > present)
        return check;
    check.items = count;
    check.need = static_cast<std::uint64_t>(count) * CatalogBytesPerItem;
    if (const std::optional<std::uint64_t> available = AvailableMemory()) {
        check.available = *available;
        check.fits = check.need <= *available;
    }
    return check;
}
