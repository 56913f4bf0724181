/*
 * Walks a folder tree on several threads into one flat list of files, then looks in that list for
 * files that bear the names of missing paths. The threads share a queue of unread folders under
 * one mutex, but each gathers files in a Part of its own, and WalkFolder joins the parts once the
 * threads have ended. MatchMissing works on a finished walk: it pairs files with missing paths by
 * name, then ranks each path's candidates by how much of the folder path agrees. Files and folders
 * are passed around as indices, so a candidate means something only together with the walk it came
 * from.
 */
#include "catalog/FolderSearch.h"

#include "catalog/FileHandle.h"
#include "catalog/Parallel.h"
#include "catalog/TextFold.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

std::string FolderWalk::Path(const File& f) const
{
    const std::string& folder = folders[f.folder];
    std::string path;
    path.reserve(folder.size() + 1 + f.nameSize);
    path += folder;
    // A start of "/" keeps its slash, so "a.txt" in it becomes "/a.txt" and not "//a.txt".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += Name(f);
    return path;
}

namespace {
// The record getdents64 fills in; glibc does not declare it everywhere.
struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    // The name runs on past this one byte to its closing zero, so d_reclen, not sizeof, leads to
    // the next record.
    char d_name[1];
};

// The threads touch these fields only with mutex held; WalkFolder reads them without it after the
// joins.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> folders;     // every folder handed out, by index
    std::vector<std::uint32_t> queue;    // folders not read yet
    std::set<std::pair<dev_t, ino_t>> seen;
    // An empty queue is not the end while this is above zero: a folder being read may still bring
    // subfolders.
    unsigned busy = 0;                   // threads reading a folder now
    bool stop = false;
    dev_t startDevice = 0;
    std::uint64_t unreadable = 0;
};

// What one thread found: merged into the walk at its end.
struct Part {
    // File names end to end with no separator; a File finds its own by offset and length.
    std::string names;
    std::vector<FolderWalk::File> files;
    std::vector<std::string> subfolders; // of the folder being read, handed out when it is done
};

std::string Joined(const std::string& folder, std::string_view name)
{
    // folder must not be empty, since back() is asked of it. An empty start cannot be opened, so
    // it never gets as far as this.
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// Reads one folder: its files into part, its folders into part.subfolders.
// false when it could not be read to its end.
bool ReadFolder(Shared& shared, std::uint32_t index, const std::string& path, const WalkOptions& options,
                const WorkControl& control, Part& part, std::vector<char>& buffer)
{
    // The start may itself be a link (a home folder elsewhere); below it none is followed.
    const int follow = index == 0 ? 0 : O_NOFOLLOW;
    FileHandle dir(::openat(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | follow | O_CLOEXEC | O_NONBLOCK));
    // The start is held to more than the rest: if it is missing, the walk counts it as unreadable.
    if (!dir)
        // Gone since its parent was read, or turned into a link: nothing unread.
        return index != 0 && (errno == ENOENT || errno == ELOOP || errno == ENOTDIR);
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0)
        return false;
    {
        std::lock_guard lock(shared.mutex);
        // The start is alone in the queue until it has been read, so startDevice is set before any
        // other folder is compared with it.
        if (index == 0)
            shared.startDevice = st.st_dev;
        else if (!options.crossFileSystems && st.st_dev != shared.startDevice)
            return true;
        // A folder reached by a second way, such as a bind mount, has the same device and inode
        // and is read only once. This also ends loops. Skipping it is no failure, hence true.
        if (!shared.seen.insert({st.st_dev, st.st_ino}).second)
            return true;
    }
    // Reported once, at the folder's end: a folder cancelled or failed halfway adds nothing to the
    // progress, though the files it gave so far stay in part.
    std::int64_t counted = 0;
    for (;;) {
        if (control.cancelled())
            return true;
        const long got = ::syscall(SYS_getdents64, dir.get(), buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer.data() + at);
            // Moved on before any continue below, which would otherwise meet the same record for
            // ever.
            at += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                // Some file systems do not tell the kind in the listing.
                struct stat es {};
                if (::fstatat(dir.get(), entry->d_name, &es, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                // Whatever is neither file nor folder passes as DT_LNK, which no branch below
                // takes, so pipes and devices are left out like links.
                type = S_ISREG(es.st_mode) ? DT_REG : S_ISDIR(es.st_mode) ? DT_DIR : DT_LNK;
            }
            if (type == DT_DIR) {
                part.subfolders.push_back(Joined(path, name));
            } else if (type == DT_REG) {
                // The offset is taken before the name is appended: with "a.txt" already in names,
                // "bc.txt" is stored as offset 5, length 6.
                part.files.push_back({index, static_cast<std::uint32_t>(part.names.size()),
                                      static_cast<std::uint16_t>(name.size())});
                part.names += name;
                ++counted;
            }
        }
    }
    control.add(counted);
    return true;
}

void Work(Shared& shared, const WalkOptions& options, const WorkControl& control, Part& part)
{
    std::vector<char> buffer(64 * 1024);
    std::unique_lock lock(shared.mutex);
    for (;;) {
        // A thread sleeps only while the queue is empty and another is still reading. Waking to an
        // empty queue with nobody busy means that the whole tree is done.
        shared.wake.wait(lock, [&] { return shared.stop || !shared.queue.empty() || shared.busy == 0; });
        if (shared.stop || shared.queue.empty())
            break;
        const std::uint32_t index = shared.queue.back();
        shared.queue.pop_back();
        // Copied under the lock, because other threads append to folders while this one reads.
        const std::string path = shared.folders[index];
        ++shared.busy;
        lock.unlock();
        bool read = false;
        try {
            read = ReadFolder(shared, index, path, options, control, part, buffer);
        } catch (...) {
            // The others must learn of the failure: without stop and the lowered busy they would
            // wait for a folder that never finishes. The exception then goes on to run in
            // WalkFolder.
            lock.lock();
            shared.stop = true;
            --shared.busy;
            shared.wake.notify_all();
            throw;
        }
        lock.lock();
        // busy drops before the subfolders are queued, but within one hold of the lock, so no
        // waiter can see an empty queue with nobody busy in between and leave too early.
        --shared.busy;
        if (!read)
            ++shared.unreadable;
        for (std::string& sub : part.subfolders) {
            // The size before the push is the index the folder is about to get: with 3 folders
            // known, 3 is queued and the folder lands at 3.
            shared.queue.push_back(static_cast<std::uint32_t>(shared.folders.size()));
            shared.folders.push_back(std::move(sub));
        }
        part.subfolders.clear();
        if (control.cancelled())
            shared.stop = true;
        // New work for the others, or the last one done: the end for all.
        shared.wake.notify_all();
    }
}
} // namespace

FolderWalk WalkFolder(const std::string& start, const WalkOptions& options, const WorkControl& control)
{
    Shared shared;
    std::string root = start;
    // "/a//" becomes "/a", while "/" stays. SharedTail would stop at once at a folder ending in a
    // slash.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    shared.folders.push_back(root);
    shared.queue.push_back(0);

    const unsigned threads = std::max(1u, options.threads ? options.threads : WorkerThreads());
    // Sized before any thread starts and not resized after, so each worker's reference to its part
    // stays good.
    std::vector<Part> parts(threads);
    std::mutex failMutex;
    std::exception_ptr failure;
    // An exception that left a thread's function would end the program, so the first one is kept
    // here and thrown again after the joins.
    auto run = [&](unsigned worker) {
        try {
            Work(shared, options, control, parts[worker]);
        } catch (...) {
            std::lock_guard lock(failMutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> team;
    try {
        for (unsigned w = 1; w < threads; ++w)
            team.emplace_back(run, w);
    } catch (const std::system_error&) {
        // Fewer threads: the same walk, only slower.
    }
    // The calling thread is worker 0, so the walk gets done even if no other thread could be
    // started.
    run(0);
    for (std::thread& t : team)
        t.join();
    if (failure)
        std::rethrow_exception(failure);

    FolderWalk walk;
    walk.unreadable = shared.unreadable;
    walk.cancelled = control.cancelled();
    // The order must stay as it is: each File names its folder by its index here.
    walk.folders.assign(std::make_move_iterator(shared.folders.begin()), std::make_move_iterator(shared.folders.end()));
    std::size_t files = 0, bytes = 0;
    for (const Part& p : parts) {
        files += p.files.size();
        bytes += p.names.size();
    }
    walk.files.reserve(files);
    walk.names.reserve(bytes);
    for (Part& p : parts) {
        // Offsets counted from the start of a part's own names. If 100 bytes are already merged,
        // offset 5 in this part becomes 105.
        const auto shift = static_cast<std::uint32_t>(walk.names.size());
        for (FolderWalk::File f : p.files) {
            f.nameAt += shift;
            walk.files.push_back(f);
        }
        walk.names += p.names;
        // Frees this part before the next is copied, which keeps the peak of memory down.
        p = Part();
    }
    return walk;
}

namespace {
// The folder of a path, without the name: "/a/b" for "/a/b/c.txt".
std::string_view FolderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view NameOf(std::string_view path)
{
    // A path ending in a slash gives an empty name, which MatchMissing passes over.
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// How many folder names the two folders end in alike.
std::uint16_t SharedTail(std::string_view a, std::string_view b)
{
    // "/old/music/live" and "/new/music/live" share "live" and "music" and part at "old" and
    // "new", which gives 2. A first name with no slash before it is not compared.
    std::uint16_t shared = 0;
    for (;;) {
        const std::size_t sa = a.rfind('/'), sb = b.rfind('/');
        if (sa == std::string_view::npos || sb == std::string_view::npos)
            return shared;
        if (a.substr(sa + 1) != b.substr(sb + 1) || a.size() == sa + 1)
            return shared;
        ++shared;
        a = a.substr(0, sa);
        b = b.substr(0, sb);
    }
}

// Missing paths by a key of their name, each key's paths chained through next.
struct NameIndex {
    // The missing path last added under a key; next leads from it to the earlier ones, until
    // NoMore.
    std::unordered_map<std::string, std::uint32_t> first;
    std::vector<std::uint32_t> next;
};
constexpr std::uint32_t NoMore = UINT32_MAX;

// Found files whose key is in index, as (missing, file) pairs, the files
// spread over threads.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Pairs(const NameIndex& index, const FolderWalk& walk, bool fold,
                                                          unsigned threads)
{
    // Spares making a key for every file found, as when the exact pass has left nothing for the
    // one ignoring case.
    if (index.first.empty())
        return {};
    constexpr std::size_t Piece = 16384;
    const std::size_t pieces = (walk.files.size() + Piece - 1) / Piece;
    // One list for each piece, so the threads need no lock to add to them.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> found(pieces);
    ForEachPiece(pieces, threads, [&](std::size_t piece, unsigned) {
        std::string key;
        const std::size_t end = std::min(walk.files.size(), (piece + 1) * Piece);
        for (std::size_t f = piece * Piece; f < end; ++f) {
            key.clear();
            const std::string_view name = walk.Name(walk.files[f]);
            if (fold)
                AppendFolded(name, key);
            else
                key.assign(name);
            const auto hit = index.first.find(key);
            if (hit == index.first.end())
                continue;
            // One file may answer several missing paths: "/a/x.txt" and "/b/x.txt" both get a pair
            // with a found "x.txt".
            for (std::uint32_t m = hit->second; m != NoMore; m = index.next[m])
                found[piece].emplace_back(m, static_cast<std::uint32_t>(f));
        }
        return true;
    });
    std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
    for (auto& piece : found)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

void AddCandidates(std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs, const std::vector<std::string_view>& missing,
                   const FolderWalk& walk, std::size_t keep, bool exact, std::vector<MissingMatch>& matches)
{
    // Brings the pairs of each missing path together, so that the loop can take them as one run
    // from at to end.
    std::sort(pairs.begin(), pairs.end());
    for (std::size_t at = 0; at < pairs.size();) {
        const std::uint32_t m = pairs[at].first;
        std::size_t end = at;
        while (end < pairs.size() && pairs[end].first == m)
            ++end;
        MissingMatch& match = matches[m];
        match.exact = exact;
        // Counts all the files of that name, also those cut off by keep below. MatchMissing picks
        // the paths for its second pass by this number.
        match.found = end - at;
        const std::string_view oldFolder = FolderOf(missing[m]);
        for (std::size_t k = at; k < end; ++k) {
            const std::uint32_t f = pairs[k].second;
            match.candidates.push_back({f, SharedTail(oldFolder, walk.folders[walk.files[f].folder])});
        }
        // Longest shared tail first, then folder and name by their bytes. The order of walk.files
        // depends on which thread read what, so without the second rule equal candidates could
        // change places from run to run.
        auto better = [&walk](const Candidate& a, const Candidate& b) {
            if (a.shared != b.shared)
                return a.shared > b.shared;
            const FolderWalk::File &fa = walk.files[a.file], &fb = walk.files[b.file];
            return std::pair(std::string_view(walk.folders[fa.folder]), walk.Name(fa)) <
                   std::pair(std::string_view(walk.folders[fb.folder]), walk.Name(fb));
        };
        const std::size_t kept = std::min(keep, match.candidates.size());
        std::partial_sort(match.candidates.begin(), match.candidates.begin() + static_cast<std::ptrdiff_t>(kept),
                          match.candidates.end(), better);
        match.candidates.resize(kept);
        at = end;
    }
}
} // namespace

std::vector<MissingMatch> MatchMissing(const std::vector<std::string_view>& missing, const FolderWalk& walk,
                                       std::size_t keep, unsigned threads)
{
    if (threads == 0)
        threads = WorkerThreads();
    std::vector<MissingMatch> matches(missing.size());
    auto indexOf = [&missing](bool fold, auto&& wanted) {
        NameIndex index;
        index.next.assign(missing.size(), NoMore);
        index.first.reserve(missing.size());
        for (std::size_t m = 0; m < missing.size(); ++m) {
            if (!wanted(m))
                continue;
            const std::string_view name = NameOf(missing[m]);
            if (name.empty())
                continue;
            auto [hit, made] = index.first.try_emplace(fold ? Folded(name) : std::string(name), static_cast<std::uint32_t>(m));
            // A repeated name goes to the head of its chain: if paths 0 and 2 share one, first
            // holds 2, next[2] is 0 and next[0] stays NoMore.
            if (!made) {
                index.next[m] = hit->second;
                hit->second = static_cast<std::uint32_t>(m);
            }
        }
        return index;
    };
    // Has to run first: the pass after it reads the found counts set here, and so fills only
    // matches this one left empty.
    AddCandidates(Pairs(indexOf(false, [](std::size_t) { return true; }), walk, false, threads), missing, walk, keep,
                  true, matches);
    // Ignoring case only for those of no file of exactly their name.
    AddCandidates(Pairs(indexOf(true, [&matches](std::size_t m) { return matches[m].found == 0; }), walk, true, threads),
                  missing, walk, keep, false, matches);
    return matches;
}

std::optional<FileFacts> ReadFileFacts(const std::string& path)
{
    struct stat st {};
    // Links are followed here, unlike in the walk, so a link to a file gives the facts of its
    // target. A folder, or a path that cannot be looked up, gives nothing.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileFacts{static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec)};
}
