#pragma once
// The one way this program replaces a file, so that a failed or killed write
// never leaves it half-written.
//
// Normally the new bytes go to a new file beside the target (unnamed where the
// file system allows it), which takes the target's mode, owner and extended
// attributes, is synced, named and renamed over the target; the old file is
// closed and freed on a thread of its own, after the call. Where no file can
// be made beside the target (a directory the user may not write to) or the
// target has other hard links, the target is written in place instead, after
// a backup copy of its old bytes in the backup directory; the backup is put
// back when the write fails, and by RestoreInterruptedReplaces when the
// program died part-way, unless the new bytes were all in the file by then.
//
// A name that is a symbolic link writes the file it points to, made if it does
// not exist yet. An existing file that may not be written, or whose mode has
// no write bit at all, is refused (EACCES), for the superuser too.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ReplaceResult {
    int error = 0;      // errno of the step that failed; 0 when written
    std::string reason; // the system's description of it, e.g. "Permission denied"
    bool ok() const noexcept { return error == 0; }
    explicit operator bool() const noexcept { return ok(); }
    static ReplaceResult failure(int error);
};

// Takes the new bytes. Each call may be a system call: hand it large blocks.
class ReplaceSink {
public:
    virtual ~ReplaceSink() = default;
    // 0, or the errno of the failed write; once one failed, every later call
    // returns the same.
    virtual int write(const void* bytes, std::size_t size) = 0;
};

// Writes the whole new content into the sink; returns 0, or an errno that
// makes the replace fail. What it throws goes on to the caller, with the
// target left as it was.
using ReplaceProducer = std::function<int(ReplaceSink& out)>;

struct ReplacePolicy {
    // Devices and pipes are truncated and written in place (a pipe nobody
    // reads is refused with ENXIO); otherwise they are refused with EINVAL.
    bool specialFilesInPlace = false;
    // The bytes are written on a thread of their own, so that the producer
    // makes the next block while the disk takes the last.
    bool writeBehind = false;
    // Where the old bytes wait while a file is written in place (made when
    // needed). Empty: a file is never written in place.
    std::string backupDirectory;
};

ReplaceResult SafeReplace(const std::string& fileName, const ReplaceProducer& produce, const ReplacePolicy& policy);

// A backup left in the backup directory by a write in place that never
// finished, found by RestoreInterruptedReplaces.
struct InterruptedReplace {
    std::string path;   // the file that was being written
    int error = 0;      // 0: its old bytes are back
    std::string reason; // otherwise why not
    std::string keptIn; // otherwise where the old bytes are now
};

// Puts the old bytes back over every file whose write in place was cut short,
// unless that file has been replaced by another since (then the backup is
// kept under another name and reported once). A write killed once all its new
// bytes were in the file is not undone: its backup goes, and it is not
// reported. Backups of writes still going on in another process are left
// alone. To be run before the files are read.
std::vector<InterruptedReplace> RestoreInterruptedReplaces(const std::string& backupDirectory);

// Removes the temporary files that writes of this file killed before their
// rename left beside it; those that a write still going on holds stay. Each
// write does it too, but only in the directory it writes to.
void RemoveStaleTemporaries(const std::string& fileName);

// For tests: asked before each step; a result other than 0 makes that step
// fail with it as errno (it may also throw).
enum class ReplaceStep {
    CreateTemporary, // the new file beside the target: EACCES plays a directory the user may not write to
    CreateUnnamed,   // the same, unnamed: EOPNOTSUPP plays a file system that has no unnamed files
    CreateBackup,    // the backup copy, before a write in place
    StartWriter,     // the thread of writeBehind
    Write,           // each block of new bytes: ENOSPC plays a full disk
    Complete,        // a write in place: its backup told that the new bytes are in, just before the last of them goes in
    Sync,
    Rename,
    RemoveBackup,    // a write in place, written and synced: its backup let go (failing, it waits for the next start)
    Restore,         // putting a backup back, after a failure or at the next start
};
struct ReplaceFaultPoint {
    ReplaceStep step;
    std::string_view target;   // the file replaced, links followed
    bool inPlace = false;      // the target itself is written
    int writeNumber = 0;       // Write: numbers the blocks from 0
    std::uint64_t offset = 0;  // Write: bytes written before this block
    std::size_t size = 0;      // Write: bytes of this block
};
inline std::function<int(const ReplaceFaultPoint& at)> ReplaceFault;
