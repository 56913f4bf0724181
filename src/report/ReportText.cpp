#include "report/ReportText.h"

#include "catalog/CatalogTree.h"
#include "catalog/ShortString.h"
#include "catalog/TNodeData.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

int g_createFault = 0;
int g_startFault = 0;
int g_faultErrno = 0;
std::int64_t g_faultAfter = -1;

// Writes all of data, retrying short writes; false with errno set on failure.
bool writeAll(int fd, std::string_view data, std::int64_t& written)
{
    std::size_t limit = data.size();
    bool faulty = false;
    if (g_faultAfter >= 0) {
        const std::int64_t room = std::max<std::int64_t>(0, g_faultAfter - written);
        if (static_cast<std::int64_t>(limit) > room) {
            limit = static_cast<std::size_t>(room);
            faulty = true;
        }
    }
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::write(fd, data.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
        written += n;
    }
    if (faulty) {
        errno = g_faultErrno;
        return false;
    }
    return true;
}

ReportWriteResult failure(int error)
{
    return {false, std::strerror(error)};
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes chunks to fd on a thread of its own, so that the next chunk is
// built while the disk takes the last one. The first failure stops it.
class ChunkWriter {
public:
    explicit ChunkWriter(int fd) : m_fd(fd), m_thread(start()) {}
    ~ChunkWriter() { finish(); }
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Hands a copy of chunk over; false once writing has failed.
    bool put(std::string_view chunk)
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return !m_full || m_error; });
        if (m_error)
            return false;
        m_next.assign(chunk);
        m_full = true;
        m_cv.notify_all();
        return true;
    }

    // Waits for every chunk to be written; 0 or the errno of the failure.
    int finish()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_done = true;
            }
            m_cv.notify_all();
            m_thread.join();
        }
        return m_error;
    }

private:
    std::thread start()
    {
        if (g_startFault)
            throw std::system_error(g_startFault, std::generic_category());
        return std::thread([this] { run(); });
    }

    void run()
    {
        std::string chunk;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_full || m_done; });
                if (!m_full)
                    return;
                chunk.swap(m_next);
                m_full = false;
            }
            m_cv.notify_all();
            if (!writeAll(m_fd, chunk, m_written)) {
                std::lock_guard lock(m_mutex);
                m_error = errno ? errno : EIO;
                m_cv.notify_all();
                return;
            }
        }
    }

    const int m_fd;
    std::int64_t m_written = 0;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_next;
    bool m_full = false;
    bool m_done = false;
    int m_error = 0;
    std::thread m_thread; // last: starts once the rest is ready
};

// Writes the report straight into fd; 0 on success, else the errno.
int writeReport(int fd, CatalogTree& tree, std::string_view currentFile, std::string_view dateTime,
                const ReportOptions& options)
{
    // No thread or no memory to spare is a report that cannot be written,
    // with its temporary file removed like any other.
    try {
        ChunkWriter writer(fd);
        const bool complete = GenerateReport(tree, currentFile, dateTime, options,
                                             [&](std::string_view chunk) { return writer.put(chunk); });
        const int error = writer.finish();
        return error ? error : complete ? 0 : EIO;
    } catch (const std::system_error& e) {
        return e.code().value() ? e.code().value() : EIO;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

// Devices and pipes cannot be replaced by a rename; they are written in place.
ReportWriteResult writeInPlace(const std::string& target, CatalogTree& tree, std::string_view currentFile,
                               std::string_view dateTime, const ReportOptions& options)
{
    if (g_createFault)
        return failure(g_createFault);
    // A pipe that nobody reads would hold the program for good: it is
    // refused (ENXIO) rather than waited on.
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failure(errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int error = writeReport(fd, tree, currentFile, dateTime, options);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error ? failure(error) : ReportWriteResult{};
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
                                  std::string_view dateTime, const ReportOptions& options)
{
    if (fileName.empty())
        return failure(ENOENT);
    if (fileName.find('\0') != std::string::npos)
        return failure(EINVAL); // the system would take the name only up to the zero

    // A link is followed, as truncating it would, rather than replaced.
    std::string target = fileName;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        } else if (errno == ENOENT) {
            // A link to a file yet to be made: the report makes that file.
            std::string link(PATH_MAX, '\0');
            const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
            if (n > 0 && std::size_t(n) < link.size()) {
                link.resize(std::size_t(n));
                const std::size_t slash = target.rfind('/');
                target = link.front() == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
            }
        }
    }

    mode_t mode = newFileMode();
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return failure(EISDIR);
        if (!S_ISREG(st.st_mode))
            return writeInPlace(target, tree, currentFile, dateTime, options);
        // A report over the catalog's own file would lose the catalog on disk
        // without a word, whatever name or link leads to it.
        struct stat catalog {};
        if (!currentFile.empty() && ::stat(std::string(currentFile).c_str(), &catalog) == 0 &&
            catalog.st_dev == st.st_dev && catalog.st_ino == st.st_ino)
            return {false, "it is the file of the open catalog"};
        // A file the user may not write is not replaced behind its back.
        if (::access(target.c_str(), W_OK) != 0)
            return failure(errno);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return failure(errno);
    }

    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Leave room for the dot and the suffix within a file name's 255 bytes.
    base.resize(std::min<std::size_t>(base.size(), 200));
    std::string temp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";

    if (g_createFault)
        return failure(g_createFault);
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(errno);
    ::fchmod(fd, mode);

    int error = writeReport(fd, tree, currentFile, dateTime, options);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return failure(error);
    }

    // Make the rename itself durable; the report is complete either way.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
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
// Blanks that may stand between the time and its zone.
bool dropBlankTail(std::string& s)
{
    for (std::string_view blank : {std::string_view(" "), std::string_view("\xC2\xA0"), std::string_view("\xE2\x80\xAF")})
        if (s.size() >= blank.size() && std::string_view(s).substr(s.size() - blank.size()) == blank) {
            s.resize(s.size() - blank.size());
            return true;
        }
    return false;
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
            while (dropBlankTail(out)) {
            }
            if (!out.empty() && (out.back() == '(' || out.back() == '[') && i < format.size() &&
                (format[i] == ')' || format[i] == ']')) {
                out.pop_back();
                ++i;
                while (dropBlankTail(out)) {
                }
            }
            if (out.empty())
                while (i < format.size() && format[i] == ' ')
                    ++i;
            continue;
        }
        out += c;
        ++i;
    }
    while (dropBlankTail(out)) {
    }
    return out;
}

void InjectReportCreateFault(int errorNumber)
{
    g_createFault = errorNumber;
}

void InjectReportStartFault(int errorNumber)
{
    g_startFault = errorNumber;
}

void InjectReportWriteFault(int errorNumber, std::int64_t afterBytes)
{
    g_faultErrno = errorNumber;
    g_faultAfter = afterBytes;
}
