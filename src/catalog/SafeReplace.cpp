#include "catalog/SafeReplace.h"

#include "catalog/FileHandle.h"
#include "catalog/Translatable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Every temporary file of the program has this form, so that one left by a
// killed write can be told from the user's own files.
constexpr std::string_view TempPrefix = ".quillery-";
constexpr std::string_view TempSuffix = ".tmp";
constexpr std::size_t TempLetters = 10;
// Earlier versions named the options file's temporary ".options.dat.tmp-" and 8 letters.
constexpr std::string_view OldTempInfix = ".tmp-";
constexpr std::size_t OldTempLetters = 8;

constexpr std::string_view BackupSuffix = ".backup";
constexpr std::string_view KeptSuffix = ".kept";
constexpr std::string_view BackupMagic = "Quillery backup 1\n";

constexpr std::size_t CopyBlock = std::size_t(1) << 20;
constexpr std::uint64_t WritebackStep = std::uint64_t(1) << 20;

int fault(const ReplaceFaultPoint& at)
{
    return ReplaceFault ? ReplaceFault(at) : 0;
}

int fault(ReplaceStep step, std::string_view target, bool inPlace = false)
{
    return fault(ReplaceFaultPoint{step, target, inPlace});
}

bool isLetter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string randomLetters(std::size_t n)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32));
    std::string out;
    std::uint64_t bits = random();
    for (std::size_t c = 0; c < n; ++c, bits /= 36)
        out += Letters[bits % 36];
    return out;
}

std::string temporaryName()
{
    return std::string(TempPrefix) + randomLetters(TempLetters) + std::string(TempSuffix);
}

bool lettersOnly(std::string_view s) noexcept
{
    return std::all_of(s.begin(), s.end(), isLetter);
}

// One of the program's temporary files beside a file named targetBase.
bool isTemporaryName(std::string_view name, std::string_view targetBase) noexcept
{
    if (name.size() == TempPrefix.size() + TempLetters + TempSuffix.size() && name.starts_with(TempPrefix) &&
        name.ends_with(TempSuffix) && lettersOnly(name.substr(TempPrefix.size(), TempLetters)))
        return true;
    const std::size_t oldSize = 1 + targetBase.size() + OldTempInfix.size() + OldTempLetters;
    return !targetBase.empty() && name.size() == oldSize && name[0] == '.' && name.substr(1, targetBase.size()) == targetBase &&
           name.substr(1 + targetBase.size(), OldTempInfix.size()) == OldTempInfix &&
           lettersOnly(name.substr(oldSize - OldTempLetters));
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void syncDirectory(const std::string& directory) noexcept
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int makeDirectories(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// 0 or the errno of the failed write; a write that takes nothing is a full disk.
// From the file's own position, or at an offset: pipes and devices have none.
int writeAll(int fd, const char* p, std::size_t n, std::int64_t at = -1)
{
    while (n > 0) {
        const ssize_t done = at < 0 ? ::write(fd, p, n) : ::pwrite(fd, p, n, static_cast<off_t>(at));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            return ENOSPC;
        p += done;
        if (at >= 0)
            at += done;
        n -= static_cast<std::size_t>(done);
    }
    return 0;
}

int preadAll(int fd, char* p, std::size_t n, std::uint64_t at, std::size_t& got)
{
    got = 0;
    while (got < n) {
        const ssize_t done = ::pread(fd, p + got, n - got, static_cast<off_t>(at + got));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            break;
        got += static_cast<std::size_t>(done);
    }
    return 0;
}

// Copies length bytes between two files, streamed: in the kernel where it can,
// else through a buffer of 1 MiB. Fewer only when the source ends first.
int copyBytes(int from, std::uint64_t fromAt, int to, std::uint64_t toAt, std::uint64_t length, std::uint64_t& copied)
{
    copied = 0;
    while (copied < length) {
        loff_t in = static_cast<loff_t>(fromAt + copied), out = static_cast<loff_t>(toAt + copied);
        const ssize_t n = ::copy_file_range(from, &in, to, &out, std::min<std::uint64_t>(length - copied, 1 << 30), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break; // not between these files: the buffer does it
        if (n == 0)
            return 0;
        copied += static_cast<std::uint64_t>(n);
    }
    std::unique_ptr<char[]> buffer;
    while (copied < length) {
        if (!buffer)
            buffer = std::make_unique_for_overwrite<char[]>(CopyBlock);
        std::size_t got = 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - copied, CopyBlock));
        if (const int err = preadAll(from, buffer.get(), want, fromAt + copied, got))
            return err;
        if (const int err = writeAll(to, buffer.get(), got, static_cast<std::int64_t>(toAt + copied)))
            return err;
        copied += got;
        if (got < want)
            break;
    }
    return 0;
}

bool sameFile(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new file in a directory, locked while this process writes it: unnamed
// where the file system allows, else under a temporary name. Removed when it
// goes out of scope unless kept.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        if (!m_name.empty())
            ::unlink(m_name.c_str());
    }

    // target: the file it is for, as the fault seam names it.
    int create(const std::string& directory, mode_t mode, std::string_view target)
    {
        m_directory = directory;
        int err = fault(ReplaceStep::CreateUnnamed, target);
        if (!err) {
            const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
            if (fd >= 0) {
                m_fd = FileHandle(fd);
                ::flock(fd, LOCK_EX); // nobody else can see it yet
                return 0;
            }
            err = errno;
        }
        if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL)
            return err;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = directory + '/' + temporaryName();
            FileHandle file(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
            if (!file) {
                if (errno == EEXIST)
                    continue;
                return errno;
            }
            // Between its making and the lock a cleaner may have taken it for
            // a stale one; then it is gone, and another name is tried.
            struct stat mine {}, named {};
            if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(file.get(), &mine) == 0 &&
                ::lstat(name.c_str(), &named) == 0 && sameFile(mine, named)) {
                m_fd = std::move(file);
                m_name = std::move(name);
                return 0;
            }
        }
        return EEXIST;
    }

    // Gives an unnamed file a temporary name, so that it can be renamed.
    int name()
    {
        if (!m_name.empty())
            return 0;
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = m_directory + '/' + temporaryName();
            int done = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (done != 0 && errno == ENOENT) // no /proc
                done = ::linkat(m_fd.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            if (done == 0) {
                m_name = std::move(name);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // Names it to, replacing what is there.
    int renameTo(const std::string& path)
    {
        if (const int err = name())
            return err;
        if (::rename(m_name.c_str(), path.c_str()) != 0)
            return errno;
        m_name.clear();
        return 0;
    }

    int fd() const noexcept { return m_fd.get(); }
    FileHandle takeHandle() noexcept { return std::move(m_fd); }

private:
    std::string m_directory;
    std::string m_name; // empty while unnamed
    FileHandle m_fd;
};

// Removes the temporary files of the program in a directory that no writer
// holds: a killed write leaves its file unlocked.
void removeStaleTemporaries(const std::string& directory, std::string_view targetBase)
{
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return;
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(dir))
        if (isTemporaryName(e->d_name, targetBase))
            candidates.emplace_back(e->d_name);
    const int dfd = ::dirfd(dir);
    for (const std::string& name : candidates) {
        FileHandle file(::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!file && errno == EACCES)
            file = FileHandle(::openat(dfd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat held {}, named {};
        if (file && ::fstat(file.get(), &held) == 0 && S_ISREG(held.st_mode) && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named))
            ::unlinkat(dfd, name.c_str(), 0);
    }
    ::closedir(dir);
}

// Hands blocks to the file, asking the fault seam first. A regular file is
// sent on to the disk every megabyte or so as it is written, so that the sync
// at the end finds little left to do. When holding back, the first byte goes
// in turned over, so that the file is not the new one until it is put right.
class FileSink : public ReplaceSink {
public:
    FileSink(int fd, std::string_view target, bool inPlace, bool regular, bool holdFirstByte = false)
        : m_fd(fd), m_target(target), m_inPlace(inPlace), m_regular(regular), m_holdFirst(holdFirstByte)
    {
    }

    int write(const void* bytes, std::size_t size) override
    {
        if (m_error || size == 0)
            return m_error;
        const ReplaceFaultPoint at{ReplaceStep::Write, m_target, m_inPlace, m_writeNumber++, m_written, size};
        m_error = fault(at);
        const char* p = static_cast<const char*>(bytes);
        if (!m_error && m_holdFirst && m_written == 0) {
            m_first = static_cast<unsigned char>(p[0]);
            const char turned = static_cast<char>(~m_first);
            m_error = writeAll(m_fd, &turned, 1);
            if (!m_error)
                m_error = writeAll(m_fd, p + 1, size - 1);
        } else if (!m_error) {
            m_error = writeAll(m_fd, p, size);
        }
        if (!m_error)
            m_written += size;
        if (!m_error && m_regular && m_written - m_sentOn >= WritebackStep) {
            // Only a start: what fails here fails again, and is reported, at the sync.
            ::sync_file_range(m_fd, static_cast<off_t>(m_sentOn), static_cast<off_t>(m_written - m_sentOn),
                              SYNC_FILE_RANGE_WRITE);
            m_sentOn = m_written;
        }
        return m_error;
    }

    int error() const noexcept { return m_error; }
    std::uint64_t written() const noexcept { return m_written; }
    // The first byte as it is to be, once written.
    unsigned char firstByte() const noexcept { return m_first; }

private:
    const int m_fd;
    const std::string_view m_target;
    const bool m_inPlace;
    const bool m_regular;
    const bool m_holdFirst;
    int m_writeNumber = 0;
    std::uint64_t m_written = 0;
    std::uint64_t m_sentOn = 0; // bytes handed to the disk's queue so far
    unsigned char m_first = 0;
    int m_error = 0;
};

// Takes a copy of each block and writes it to the file on a thread of its
// own, one block behind the producer. The first failure stops it.
class WriteBehindSink : public ReplaceSink {
public:
    explicit WriteBehindSink(FileSink& file) : m_file(file) {}
    WriteBehindSink(const WriteBehindSink&) = delete;
    WriteBehindSink& operator=(const WriteBehindSink&) = delete;
    ~WriteBehindSink() { stop(); }

    int start(std::string_view target)
    {
        if (const int err = fault(ReplaceStep::StartWriter, target))
            return err;
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            return e.code().value() ? e.code().value() : EAGAIN;
        }
        return 0;
    }

    int write(const void* bytes, std::size_t size) override
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return !m_full || m_error; });
        if (m_error)
            return m_error;
        m_next.assign(static_cast<const char*>(bytes), size);
        m_full = true;
        m_cv.notify_all();
        return 0;
    }

    // Waits for every block to be written; 0 or the errno of the failure.
    // What the fault seam threw on the thread is thrown here.
    int finish()
    {
        stop();
        if (m_thrown)
            std::rethrow_exception(std::exchange(m_thrown, nullptr));
        return m_error;
    }

private:
    void stop()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

    void run()
    {
        std::string block;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_full || m_done; });
                if (!m_full)
                    return;
                block.swap(m_next);
                m_full = false;
            }
            m_cv.notify_all();
            int err = 0;
            try {
                err = m_file.write(block.data(), block.size());
            } catch (...) {
                m_thrown = std::current_exception();
                err = EIO;
            }
            if (err) {
                std::lock_guard lock(m_mutex);
                m_error = err;
                m_cv.notify_all();
                return;
            }
        }
    }

    FileSink& m_file;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_next;
    bool m_full = false;
    bool m_done = false;
    int m_error = 0;
    std::exception_ptr m_thrown;
    std::thread m_thread;
};

// The file a replace writes, found before anything is written.
struct Target {
    std::string path; // links followed
    std::string directory;
    bool exists = false;
    struct stat st {};
};

// Where a link to a file not made yet points, followed link by link, as
// opening the name for writing would follow it.
std::string danglingTarget(std::string at)
{
    for (int hop = 0; hop < 40; ++hop) {
        char to[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), to, sizeof to);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof to)
            break;
        std::string next(to, static_cast<std::size_t>(n));
        if (next.front() != '/') {
            const std::size_t slash = at.rfind('/');
            if (slash != std::string::npos)
                next = at.substr(0, slash + 1) + next;
        }
        at = std::move(next);
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
    }
    return at;
}

int findTarget(const std::string& fileName, Target& t)
{
    if (fileName.empty())
        return ENOENT;
    if (fileName.find('\0') != std::string::npos)
        return EINVAL; // the system would take the name only up to the zero
    t.path = fileName;
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replacing the link itself would cut it off from its file.
        if (char* real = ::realpath(fileName.c_str(), nullptr)) {
            t.path = real;
            std::free(real);
        } else if (errno == ENOENT) {
            t.path = danglingTarget(fileName);
        }
    }
    if (::stat(t.path.c_str(), &t.st) == 0)
        t.exists = true;
    else if (errno != ENOENT)
        return errno;
    if (t.exists && S_ISDIR(t.st.st_mode))
        return EISDIR;
    if (t.path.back() == '/')
        return ENOENT;
    t.directory = directoryOf(t.path);
    return 0;
}

// The new file takes the old one's owner where this user may give it, its
// mode, and its extended attributes (ACLs among them).
int takeOver(int fd, const Target& t)
{
    struct stat mine {};
    if (::fstat(fd, &mine) != 0)
        return errno;
    if (mine.st_uid != t.st.st_uid || mine.st_gid != t.st.st_gid) {
        // Only the superuser gives a file away; a user may still give it a
        // group he is in. Either may fail harmlessly: the file stays his.
        if (::fchown(fd, t.st.st_uid, t.st.st_gid) != 0) {
            [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), t.st.st_gid);
        }
        if (::fstat(fd, &mine) != 0)
            return errno;
    }
    const mode_t mode = t.st.st_mode & 07777;
    if ((mine.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)
        return errno;

    std::vector<char> names;
    for (;;) {
        const ssize_t n = ::listxattr(t.path.c_str(), nullptr, 0);
        if (n < 0)
            return errno == ENOTSUP ? 0 : errno;
        names.resize(static_cast<std::size_t>(n));
        const ssize_t got = n == 0 ? 0 : ::listxattr(t.path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return errno;
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        ssize_t size = -1;
        for (;;) {
            size = ::getxattr(t.path.c_str(), name, nullptr, 0);
            if (size < 0)
                break;
            value.resize(static_cast<std::size_t>(size));
            size = size == 0 ? 0 : ::getxattr(t.path.c_str(), name, value.data(), value.size());
            if (size >= 0 || errno != ERANGE)
                break;
        }
        if (size < 0) {
            if (errno == ENODATA)
                continue;
            return errno;
        }
        if (::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(size), 0) != 0) {
            // The attributes of the user and of the system (ACLs) are his to keep;
            // others belong to the security modules, which label the new file themselves.
            const std::string_view n(name);
            if ((n.starts_with("user.") || n.starts_with("system.")) && errno != ENOTSUP)
                return errno;
        }
    }
    return 0;
}

// What a write put into a file: its size, and its first byte as it is to be.
struct Produced {
    std::uint64_t size = 0;
    unsigned char firstByte = 0;
};

// Runs the producer into the file; 0 or the errno of what failed.
int produceInto(int fd, const Target& t, bool inPlace, const ReplaceProducer& produce, const ReplacePolicy& policy,
                Produced& out, bool holdFirstByte = false)
{
    FileSink file(fd, t.path, inPlace, !inPlace || S_ISREG(t.st.st_mode), holdFirstByte);
    int err = 0;
    if (policy.writeBehind) {
        WriteBehindSink behind(file);
        if ((err = behind.start(t.path)))
            return err;
        err = produce(behind);
        if (const int failed = behind.finish())
            err = failed;
    } else {
        err = produce(file);
        if (file.error())
            err = file.error();
    }
    out = {file.written(), file.firstByte()};
    return err;
}

std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    std::string dir = directoryOf(path);
    if (char* real = ::realpath(dir.c_str(), nullptr)) {
        dir = real;
        std::free(real);
        return (dir == "/" ? std::string() : dir) + '/' + baseOf(path);
    }
    return path;
}

// The backup's first bytes: what it is, the file it belongs to, how many of
// the old bytes follow. After them comes its mark (see BackupMark).
struct BackupHeader {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::string path;
    std::uint64_t dataAt = 0;
    bool hasMark = false; // backups of earlier versions have none
    std::uint64_t markAt() const noexcept { return (dataAt + size + 7) & ~std::uint64_t(7); }
};

// What the backup knows of the write it is for. Its state is one word of 8
// bytes on a boundary of 8, changed by one write, so that a kill lands before
// or after the change and never inside it; the fields it vouches for are
// written before it says so.
//
// The state says "written" just before the write puts in the first byte of
// the new bytes, held back until then: from that moment the file is whole
// when it has the size and the first byte recorded here. The state goes to
// "durable" once the file is synced. A killed process leaves what it wrote in
// the system's cache, which the disk gets in the end; a system that went down
// may have lost any of it, so a mark of an earlier boot counts only once
// durable.
struct BackupMark {
    enum class State { Pending, Written, Durable } state = State::Pending;
    std::uint64_t size = 0;
    unsigned char firstByte = 0;
    std::string boot; // empty where the system does not say
};

constexpr std::string_view MarkPending = "pending\n";
constexpr std::string_view MarkWritten = "written\n";
constexpr std::string_view MarkDurable = "durable\n";
constexpr std::size_t MarkWord = 8;
constexpr std::size_t BootIdSize = 36;
// The size in 20 digits, the first byte in 3, the boot.
constexpr std::size_t MarkFieldsSize = 20 + 1 + 3 + 1 + BootIdSize + 1;
constexpr std::size_t MarkSize = MarkWord + MarkFieldsSize;

// This boot of the system, as it names itself.
std::string bootId()
{
    FileHandle f(::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC | O_NOCTTY));
    char id[BootIdSize];
    std::size_t got = 0;
    if (!f || preadAll(f.get(), id, BootIdSize, 0, got) != 0 || got != BootIdSize)
        return {};
    const bool wellFormed = std::all_of(id, id + BootIdSize, [](char c) { return isLetter(c) || c == '-'; });
    return wellFormed ? std::string(id, BootIdSize) : std::string();
}

std::string encodeMarkFields(const BackupMark& m)
{
    char size[32];
    std::snprintf(size, sizeof size, "%020llu %03u ", static_cast<unsigned long long>(m.size), unsigned(m.firstByte));
    std::string out(size);
    out += m.boot.size() == BootIdSize ? m.boot : std::string(BootIdSize, '-');
    out += '\n';
    return out;
}

// A mark that cannot be read counts as pending: the old bytes go back.
BackupMark readMark(int fd, const BackupHeader& h)
{
    BackupMark m;
    char raw[MarkSize];
    std::size_t got = 0;
    if (!h.hasMark || preadAll(fd, raw, MarkSize, h.markAt(), got) != 0 || got != MarkSize)
        return m;
    const std::string_view word(raw, MarkWord), fields(raw + MarkWord, MarkFieldsSize);
    const auto state = word == MarkWritten ? BackupMark::State::Written
                     : word == MarkDurable ? BackupMark::State::Durable
                                           : BackupMark::State::Pending;
    unsigned long long size = 0;
    unsigned first = 0;
    int used = 0;
    const std::string numbers(fields.substr(0, 25));
    if (state == BackupMark::State::Pending || std::sscanf(numbers.c_str(), "%20llu %3u %n", &size, &first, &used) != 2 ||
        used != 25 || first > 255 || fields.back() != '\n')
        return m;
    m.state = state;
    m.size = size;
    m.firstByte = static_cast<unsigned char>(first);
    const std::string_view boot = fields.substr(25, BootIdSize);
    if (boot != std::string(BootIdSize, '-'))
        m.boot = boot;
    return m;
}

std::string encodeHeader(const BackupHeader& h)
{
    std::string out(BackupMagic);
    out += std::to_string(h.device) + ' ' + std::to_string(h.inode) + ' ' + std::to_string(h.size) + ' ' +
           std::to_string(h.path.size()) + '\n';
    out += h.path;
    out += '\n';
    return out;
}

bool decodeHeader(int fd, BackupHeader& h)
{
    std::string head(BackupMagic.size() + 100 + PATH_MAX, '\0');
    std::size_t got = 0;
    if (preadAll(fd, head.data(), head.size(), 0, got) != 0)
        return false;
    head.resize(got);
    if (!std::string_view(head).starts_with(BackupMagic))
        return false;
    const std::size_t line = head.find('\n', BackupMagic.size());
    if (line == std::string::npos)
        return false;
    unsigned long long device = 0, inode = 0, size = 0, pathSize = 0;
    const std::string numbers = head.substr(BackupMagic.size(), line - BackupMagic.size());
    if (std::sscanf(numbers.c_str(), "%llu %llu %llu %llu", &device, &inode, &size, &pathSize) != 4 ||
        line + 1 + pathSize + 1 > head.size() || head[line + 1 + pathSize] != '\n')
        return false;
    h.device = device;
    h.inode = inode;
    h.size = size;
    h.path = head.substr(line + 1, pathSize);
    h.dataAt = line + 1 + pathSize + 1;
    struct stat st {};
    if (h.path.empty() || h.path.find('\0') != std::string::npos || ::fstat(fd, &st) != 0)
        return false;
    const auto length = static_cast<std::uint64_t>(st.st_size);
    h.hasMark = length == h.markAt() + MarkSize;
    return h.hasMark || length == h.dataAt + h.size;
}

// Whether the write a backup is for had put all its new bytes into the file.
bool writeFinished(const BackupMark& m, int target, const struct stat& st)
{
    if (m.state == BackupMark::State::Pending || static_cast<std::uint64_t>(st.st_size) != m.size)
        return false;
    if (m.state == BackupMark::State::Written && (m.boot.empty() || m.boot != bootId()))
        return false;
    unsigned char first = 0;
    std::size_t got = 0;
    return m.size == 0 || (preadAll(target, reinterpret_cast<char*>(&first), 1, 0, got) == 0 && got == 1 &&
                           first == m.firstByte);
}

// The old bytes of a file written in place, kept in the backup directory and
// locked while the write goes on.
class Backup {
public:
    Backup() = default;
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // Copied the normal safe way: complete and synced before it has its name,
    // with room for its mark, so that a full disk cannot refuse that later.
    int make(int target, const struct stat& st, const std::string& path, const std::string& directory)
    {
        if (const int err = makeDirectories(directory))
            return err;
        m_directory = directory;
        m_header = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::uint64_t>(st.st_size), path, 0, true};
        const std::string head = encodeHeader(m_header);
        m_header.dataAt = head.size();
        NewFile file;
        if (const int err = file.create(directory, 0600, path))
            return err;
        if (const int err = writeAll(file.fd(), head.data(), head.size()))
            return err;
        std::uint64_t copied = 0;
        if (const int err = copyBytes(target, 0, file.fd(), m_header.dataAt, m_header.size, copied))
            return err;
        if (copied != m_header.size)
            return EIO; // the file shrank while it was copied
        const std::uint64_t end = m_header.dataAt + m_header.size;
        std::string mark(m_header.markAt() - end, '\0');
        mark += MarkPending;
        mark += encodeMarkFields({});
        if (const int err = writeAll(file.fd(), mark.data(), mark.size(), static_cast<std::int64_t>(end)))
            return err;
        if (::fsync(file.fd()) != 0)
            return errno;
        std::string base = baseOf(path);
        base.resize(std::min<std::size_t>(base.size(), 200));
        std::string name = directory + '/' + base + '.' + randomLetters(TempLetters) + std::string(BackupSuffix);
        if (const int err = file.renameTo(name))
            return err;
        syncDirectory(directory);
        m_fd = file.takeHandle();
        m_name = std::move(name);
        return 0;
    }

    // Says that the new bytes are in, but for the first; then the file is
    // whole as soon as it has the size and that byte.
    int markWritten(const Produced& produced)
    {
        const std::string fields = encodeMarkFields({BackupMark::State::Written, produced.size, produced.firstByte, bootId()});
        if (const int err = writeAll(m_fd.get(), fields.data(), fields.size(),
                                     static_cast<std::int64_t>(m_header.markAt() + MarkWord)))
            return err;
        return setState(m_fd.get(), m_header, MarkWritten);
    }
    int markDurable() const { return setState(m_fd.get(), m_header, MarkDurable); }
    int unmark() const { return setState(m_fd.get(), m_header, MarkPending); }

    static int setState(int backup, const BackupHeader& h, std::string_view word)
    {
        return h.hasMark ? writeAll(backup, word.data(), word.size(), static_cast<std::int64_t>(h.markAt())) : 0;
    }

    // Puts the old bytes back over the target.
    int putBack(int target) const { return restore(m_fd.get(), m_header, target); }

    static int restore(int backup, const BackupHeader& h, int target)
    {
        if (const int err = fault(ReplaceStep::Restore, h.path, true))
            return err;
        std::uint64_t copied = 0;
        if (const int err = copyBytes(backup, h.dataAt, target, 0, h.size, copied))
            return err;
        if (copied != h.size)
            return EIO;
        if (::ftruncate(target, static_cast<off_t>(h.size)) != 0 || ::fsync(target) != 0)
            return errno;
        return 0;
    }

    void remove()
    {
        ::unlink(m_name.c_str());
        syncDirectory(m_directory); // or it could come back after a crash and undo the write
        m_fd.reset();
    }

private:
    BackupHeader m_header;
    std::string m_directory, m_name;
    FileHandle m_fd;
};

// For a file that cannot be replaced by a new one: its old bytes are copied
// to a backup first, then it is written over and synced; on a failure the
// backup is put back. A backup that cannot be put back stays for the next start.
ReplaceResult writeInPlace(const Target& t, const ReplaceProducer& produce, const ReplacePolicy& policy)
{
    FileHandle target(::open(t.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!target)
        return ReplaceResult::failure(errno);
    struct stat st {};
    if (::fstat(target.get(), &st) != 0)
        return ReplaceResult::failure(errno);
    if (!S_ISREG(st.st_mode))
        return ReplaceResult::failure(EINVAL);
    if (const int err = fault(ReplaceStep::CreateBackup, t.path, true))
        return ReplaceResult::failure(err);
    Backup backup;
    if (const int err = backup.make(target.get(), st, absolutePath(t.path), policy.backupDirectory))
        return ReplaceResult::failure(err);

    // On every way out, an exception included, the backup goes once it is not needed.
    struct Settle {
        Backup& backup;
        int target;
        bool written = false;
        bool keep = false;
        ~Settle()
        {
            bool restored = false;
            try {
                if (!written) {
                    // What goes back first may make the file look whole to the next start.
                    backup.unmark();
                    restored = backup.putBack(target) == 0;
                }
            } catch (...) {
                // The fault seam threw: the backup stays for the next start.
            }
            if ((written && !keep) || restored)
                backup.remove();
        }
    } settle{backup, target.get()};

    // The first byte is held back: until the backup says that the rest is in,
    // the file is not the new one, however far the write got.
    Produced written;
    int err = produceInto(target.get(), t, true, produce, policy, written, true);
    if (!err)
        err = fault(ReplaceStep::Complete, t.path, true);
    if (!err)
        err = backup.markWritten(written);
    if (!err && ::ftruncate(target.get(), static_cast<off_t>(written.size)) != 0)
        err = errno;
    if (!err && written.size > 0)
        err = writeAll(target.get(), reinterpret_cast<const char*>(&written.firstByte), 1, 0);
    if (!err)
        err = fault(ReplaceStep::Sync, t.path, true);
    if (!err && ::fsync(target.get()) != 0)
        err = errno;
    if (err)
        return ReplaceResult::failure(err);
    // Without it only a crash of the system before the backup goes undoes the write.
    backup.markDurable();
    settle.written = true;
    settle.keep = fault(ReplaceStep::RemoveBackup, t.path, true) != 0;
    return {};
}

// Closes a replaced file on a thread of its own: its last handle frees its
// blocks, which nothing needs to wait for.
void releaseInBackground(FileHandle file) noexcept
{
    if (!file)
        return;
    try {
        std::thread([held = std::move(file)]() mutable { held.reset(); }).detach();
    } catch (...) {
        // No thread: it is closed here, only slower.
    }
}

// Devices and pipes: truncated and written, never replaced.
ReplaceResult writeSpecial(const Target& t, const ReplaceProducer& produce, const ReplacePolicy& policy)
{
    // A pipe that nobody reads would hold the program for good: it is
    // refused (ENXIO) rather than waited on.
    FileHandle file(::open(t.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file)
        return ReplaceResult::failure(errno);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    Produced written;
    int err = produceInto(file.get(), t, true, produce, policy, written);
    if (const int closed = file.close(); !err)
        err = closed;
    return err ? ReplaceResult::failure(err) : ReplaceResult{};
}

ReplaceResult replaceByRename(const Target& t, NewFile& file, const ReplaceProducer& produce, const ReplacePolicy& policy)
{
    int err = t.exists ? takeOver(file.fd(), t) : 0;
    Produced written;
    if (!err)
        err = produceInto(file.fd(), t, false, produce, policy, written);
    if (!err)
        err = fault(ReplaceStep::Sync, t.path);
    if (!err && ::fsync(file.fd()) != 0)
        err = errno;
    if (!err)
        err = file.name();
    if (!err)
        err = fault(ReplaceStep::Rename, t.path);
    // Held across the rename, so that freeing the old file's blocks is not
    // part of it: on a disk mounted with discard that waits for the device.
    FileHandle old(t.exists && !err ? ::open(t.path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (!err)
        err = file.renameTo(t.path);
    if (err)
        return ReplaceResult::failure(err);
    syncDirectory(t.directory);
    releaseInBackground(std::move(old));
    return {};
}

} // namespace

ReplaceResult ReplaceResult::failure(int error)
{
    return {error, std::strerror(error)};
}

ReplaceResult SafeReplace(const std::string& fileName, const ReplaceProducer& produce, const ReplacePolicy& policy)
{
    Target t;
    if (const int err = findTarget(fileName, t))
        return ReplaceResult::failure(err);
    if (t.exists && !S_ISREG(t.st.st_mode))
        return policy.specialFilesInPlace ? writeSpecial(t, produce, policy) : ReplaceResult::failure(EINVAL);
    if (t.exists) {
        // A file its owner made read-only is not to be replaced behind his
        // back; the mode bits count even for root, whom access() lets through.
        if ((t.st.st_mode & 0222) == 0)
            return ReplaceResult::failure(EACCES);
        if (::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0)
            return ReplaceResult::failure(errno);
    }
    removeStaleTemporaries(t.directory, baseOf(t.path));

    // A new file would cut the other names of the file off from it.
    const bool mayWriteInPlace = t.exists && !policy.backupDirectory.empty();
    if (mayWriteInPlace && t.st.st_nlink > 1)
        return writeInPlace(t, produce, policy);

    NewFile file;
    int err = fault(ReplaceStep::CreateTemporary, t.path);
    if (!err)
        err = file.create(t.directory, 0666, t.path);
    if (err) {
        // A file the user may write in a directory he may not.
        if (mayWriteInPlace && (err == EACCES || err == EPERM))
            return writeInPlace(t, produce, policy);
        return ReplaceResult::failure(err);
    }
    return replaceByRename(t, file, produce, policy);
}

void RemoveStaleTemporaries(const std::string& fileName)
{
    Target t;
    if (findTarget(fileName, t) == 0)
        removeStaleTemporaries(t.directory, baseOf(t.path));
}

std::vector<InterruptedReplace> RestoreInterruptedReplaces(const std::string& backupDirectory)
{
    std::vector<InterruptedReplace> out;
    if (backupDirectory.empty())
        return out;
    removeStaleTemporaries(backupDirectory, {});
    DIR* dir = ::opendir(backupDirectory.c_str());
    if (!dir)
        return out;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name.size() > BackupSuffix.size() && name.ends_with(BackupSuffix) && name.front() != '.')
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    const int dfd = ::dirfd(dir);
    for (const std::string& name : names) {
        // Opened to write as well, so that its mark can be taken back before
        // its old bytes go back.
        FileHandle backup(::openat(dfd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!backup && errno == EACCES)
            backup = FileHandle(::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        // A backup still locked belongs to a write going on in another process.
        BackupHeader h;
        if (!backup || ::flock(backup.get(), LOCK_EX | LOCK_NB) != 0 || !decodeHeader(backup.get(), h))
            continue;
        InterruptedReplace r;
        r.path = h.path;
        FileHandle target(::open(h.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        struct stat st {};
        bool replaced = false;
        if (!target || ::fstat(target.get(), &st) != 0) {
            r.error = errno;
        } else if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_ino) != h.inode) {
            // The device number may change when a disk is mounted again; the
            // inode number stays while the file does.
            replaced = true;
        } else {
            const BackupMark mark = readMark(backup.get(), h);
            if (writeFinished(mark, target.get(), st)) {
                ::unlinkat(dfd, name.c_str(), 0);
                syncDirectory(backupDirectory);
                continue;
            }
            // Written and synced, and then changed by someone else.
            if (mark.state == BackupMark::State::Durable) {
                replaced = true;
            } else {
                // Or a restore cut short could look whole at the start after.
                Backup::setState(backup.get(), h, MarkPending);
                r.error = Backup::restore(backup.get(), h, target.get());
            }
        }
        if (r.error == 0 && !replaced) {
            ::unlinkat(dfd, name.c_str(), 0);
            syncDirectory(backupDirectory);
            out.push_back(std::move(r));
            continue;
        }
        r.reason =
            replaced ? std::string(QT_TRANSLATE_NOOP("Catalog", "it has been replaced since")) : std::strerror(r.error);
        if (replaced)
            r.error = ESTALE;
        if (replaced || r.error == ENOENT) {
            // Nothing to put it back over: kept, and not reported again.
            const std::string kept = name.substr(0, name.size() - BackupSuffix.size()) + std::string(KeptSuffix);
            if (::renameat(dfd, name.c_str(), dfd, kept.c_str()) == 0) {
                syncDirectory(backupDirectory);
                r.keptIn = backupDirectory + '/' + kept;
            } else {
                r.keptIn = backupDirectory + '/' + name;
            }
        } else {
            r.keptIn = backupDirectory + '/' + name; // tried again at the next start
        }
        out.push_back(std::move(r));
    }
    ::closedir(dir);
    return out;
}
