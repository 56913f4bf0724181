#include "settings/OptionsRecord.h"

#include "catalog/ShortString.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t ExpProgramAt = 1;
constexpr std::size_t DblClickAt = 15;
constexpr std::size_t LastFileAt = 16;
constexpr std::size_t FieldSize = TOptionsRecord::TextRoom + 1;

int g_failNextWrite = 0;

std::string readField(const unsigned char* record, std::size_t at)
{
    const std::size_t length = std::min<std::size_t>(record[at], TOptionsRecord::TextRoom);
    return std::string(reinterpret_cast<const char*>(record + at + 1), length);
}

void writeField(std::string& record, std::size_t at, std::string_view text)
{
    const std::string cut = optionsFieldText(text);
    record[at] = static_cast<char>(cut.size());
    std::copy(cut.begin(), cut.end(), record.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// The superuser may write any file, so a read-only file is told by its mode:
// no write bit at all is this system's read-only attribute.
bool readOnlyMode(const struct stat& st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

OptionsWriteResult failure(int error)
{
    return {error, std::generic_category().message(error)};
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string temporaryName(const std::string& target)
{
    static std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const auto slash = target.rfind('/');
    std::string name = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    name += '.';
    name += slash == std::string::npos ? target : target.substr(slash + 1);
    name += ".tmp-";
    for (int i = 0; i < 8; ++i)
        name += digits[generator() % 36];
    return name;
}

bool writeAll(int fd, const std::string& bytes)
{
    if (g_failNextWrite) {
        errno = g_failNextWrite;
        g_failNextWrite = 0;
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string optionsFieldText(std::string_view text)
{
    return std::string(text.substr(0, utf8CutLength(text, TOptionsRecord::TextRoom)));
}

TOptionsRecord parseOptionsRecord(std::string_view bytes)
{
    unsigned char raw[TOptionsRecord::Size] = {};
    std::copy_n(bytes.begin(), std::min(bytes.size(), TOptionsRecord::Size), raw);
    TOptionsRecord record;
    record.AutoOpen = raw[0];
    record.ExpProgram = readField(raw, ExpProgramAt);
    record.DblClick = raw[DblClickAt];
    record.LastFile = readField(raw, LastFileAt);
    return record;
}

std::string serializeOptionsRecord(const TOptionsRecord& record)
{
    std::string bytes(TOptionsRecord::Size, '\0');
    bytes[0] = static_cast<char>(record.AutoOpen);
    writeField(bytes, ExpProgramAt, record.ExpProgram);
    bytes[DblClickAt] = static_cast<char>(record.DblClick);
    writeField(bytes, LastFileAt, record.LastFile);
    static_assert(LastFileAt + FieldSize == TOptionsRecord::Size);
    return bytes;
}

bool reopensLastCatalog(bool autoOpen, std::string_view lastFile)
{
    return autoOpen && !lastFile.empty() && lastFile != "Untitled.qly";
}

OptionsFileRead readOptionsFile(const std::string& path)
{
    OptionsFileRead result;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return result;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || readOnlyMode(st)) {
        ::close(fd);
        return result;
    }
    std::string bytes(TOptionsRecord::Size, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    result.opened = true;
    result.record = parseOptionsRecord(bytes);
    return result;
}

OptionsWriteResult writeOptionsFile(const TOptionsRecord& record, const std::string& path)
{
    // A link is followed, so that the file it names is the one replaced.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode))
            return failure(EISDIR);
        // Renaming over a file needs no right to the file itself; refuse what
        // truncating it would have refused.
        if (readOnlyMode(st))
            return failure(EACCES);
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return failure(errno);
    }

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryName(target);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failure(errno);
    }
    if (fd < 0)
        return failure(EEXIST);

    const auto abandon = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return failure(error);
    };

    if (exists) {
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            return abandon(errno);
        // Only the superuser can hand the file back to its owner; for anyone
        // else this fails harmlessly and the file stays theirs.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            const int owned = ::fchown(fd, st.st_uid, st.st_gid);
            (void)owned;
        }
    }
    if (!writeAll(fd, serializeOptionsRecord(record)))
        return abandon(errno);
    if (::fsync(fd) != 0)
        return abandon(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return abandon(errno);

    // The rename itself reaches the disk with the directory.
    const int dirFd = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

namespace OptionsFileFaults {
void failNextWrite(int error)
{
    g_failNextWrite = error;
}
} // namespace OptionsFileFaults
