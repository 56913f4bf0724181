/*
 * Converts the settings between a struct and a fixed 30-byte image, and moves that image from and
 * to disk. Reading fills a buffer and hands it to parseOptionsRecord; writing serializes first and
 * passes the finished bytes to SafeReplace. The serializer cuts texts with the public
 * optionsFieldText, so other code can compare a full name with what the file would hold.
 */
#include "settings/OptionsRecord.h"

#include "catalog/ShortString.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t ExpProgramAt = 1;
constexpr std::size_t DblClickAt = 15;
constexpr std::size_t LastFileAt = 16;
// One length byte and 13 of text make 14, so ExpProgram fills offsets 1 to 14 and LastFile 16 to
// 29.
constexpr std::size_t FieldSize = TOptionsRecord::TextRoom + 1;

std::string readField(const unsigned char* record, std::size_t at)
{
    // A damaged length byte of 200 reads as 13, which keeps the copy inside the field.
    const std::size_t length = std::min<std::size_t>(record[at], TOptionsRecord::TextRoom);
    return std::string(reinterpret_cast<const char*>(record + at + 1), length);
}

void writeField(std::string& record, std::size_t at, std::string_view text)
{
    // The bytes behind a shorter text are not touched here; they are zero because the caller
    // starts from a zeroed record.
    const std::string cut = optionsFieldText(text);
    record[at] = static_cast<char>(cut.size());
    std::copy(cut.begin(), cut.end(), record.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// The superuser may write any file, so a read-only file is told by its mode:
// no write bit at all is this system's read-only attribute.
bool readOnlyMode(const struct stat& st)
{
    // Mode 0444 counts as read-only; 0464 does not, since the group may write.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::string optionsFieldText(std::string_view text)
{
    return std::string(text.substr(0, utf8CutLength(text, TOptionsRecord::TextRoom)));
}

TOptionsRecord parseOptionsRecord(std::string_view bytes)
{
    // The zero fill stands in for what a short file lacks. Three bytes with a length byte of 5
    // give a text of one character and four zero bytes.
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
    // Asking the descriptor and not the path makes these checks hold for the very file that is
    // read below.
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
        // The end of the file before 30 bytes is no failure: the buffer shrinks to what came and
        // still gets parsed.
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

OptionsWriteResult writeOptionsFile(const TOptionsRecord& record, const std::string& path, const std::string& stateDirectory)
{
    const std::string bytes = serializeOptionsRecord(record);
    return SafeReplace(
        path, [&bytes](ReplaceSink& out) { return out.write(bytes.data(), bytes.size()); },
        ReplacePolicy{.specialFilesInPlace = false, .writeBehind = false, .backupDirectory = stateDirectory});
}
