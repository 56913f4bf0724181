/*
 * Checks a snapshot of paths on worker threads and hands the results to the window thread in
 * batches. start builds a Run that the workers and the FileCheck share; workers take chunks of
 * paths, store a state for each path and queue the finished range. The timer calls collect, which
 * gives up hung look-ups, replaces their threads, drains the queue and emits the results. Run::m
 * guards the queues, the worker list and the counts, while the states, the next position and the
 * slots' current items are atomics.
 */
#include "shell/FileCheck.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
constexpr std::uint32_t ChunkItems = 256;
// A tick collects at most this many results, so that applying them stays short.
constexpr std::size_t MostPerTick = 20000;

// A steady clock, so that setting the system time can't make a look-up seem hung.
std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Matches whole path parts: "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not "/mnt/ab".
bool holds(std::string_view mount, std::string_view path)
{
    if (mount == "/")
        return startsWith(path, "/");
    return startsWith(path, mount) && (path.size() == mount.size() || path[mount.size()] == '/');
}

bool mediaPlace(std::string_view path) { return startsWith(path, "/media/") || startsWith(path, "/run/media/"); }
} // namespace

MountTable::MountTable(std::vector<std::string> mountPoints) : m_points(std::move(mountPoints))
{
    for (std::string& p : m_points)
        while (p.size() > 1 && p.back() == '/')
            p.pop_back();
    // unique drops only neighbours, hence the first sort. The second puts longer mount points
    // first, so that mountOf can stop at its first hit: "/mnt/a" is tried before "/".
    std::sort(m_points.begin(), m_points.end());
    m_points.erase(std::unique(m_points.begin(), m_points.end()), m_points.end());
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::vector<std::string> MountTable::Parse(std::string_view table)
{
    std::vector<std::string> out;
    while (!table.empty()) {
        const std::size_t eol = table.find('\n');
        std::string_view line = table.substr(0, eol);
        table = eol == std::string_view::npos ? std::string_view() : table.substr(eol + 1);
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            continue;
        line = line.substr(blank + 1);
        line = line.substr(0, line.find(' '));
        std::string dir;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto octal = [&](std::size_t k, char top) { return line[k] >= '0' && line[k] <= top; };
            // The first digit goes up to 3 because a byte ends at octal 377. "\040" gives 0 * 64 +
            // 4 * 8 + 0 = 32, a blank. A backslash without three such digits is kept as it is.
            if (line[i] == '\\' && i + 3 < line.size() && octal(i + 1, '3') && octal(i + 2, '7') && octal(i + 3, '7')) {
                dir += static_cast<char>((line[i + 1] - '0') * 64 + (line[i + 2] - '0') * 8 + (line[i + 3] - '0'));
                i += 3;
            } else {
                dir += line[i];
            }
        }
        if (!dir.empty())
            out.push_back(std::move(dir));
    }
    return out;
}

std::size_t MountTable::mountOf(std::string_view path) const noexcept
{
    for (std::size_t i = 0; i < m_points.size(); ++i)
        if (holds(m_points[i], path))
            return i;
    return m_points.size();
}

bool MountTable::unmountedMedia(std::string_view path, std::size_t mount) const noexcept
{
    // The added slash makes a mount at "/media" itself count as a media place. For /media/usb/x
    // with only "/" mounted, "/" + "/" is none, so the disk counts as not mounted. The index is
    // tested first, since count() has no mount point behind it.
    return mediaPlace(path) && (mount >= m_points.size() || !mediaPlace(m_points[mount] + "/"));
}

// Shared by the FileCheck and the thread bodies, so a thread stuck in a look-up still has valid
// paths and states after the check is cancelled or destroyed. The services are held by reference
// only and must outlive those threads.
struct FileCheck::Run {
    struct Slot {
        std::atomic<std::int64_t> item{-1}; // in a look-up of this item
        std::atomic<std::int64_t> since{0};
        // Not atomic: the worker writes them before it publishes an item, and giveUpHung reads
        // them only after taking that item over.
        std::uint32_t chunkBegin = 0, chunkEnd = 0;
    };

    Run(PathSnapshot p, std::vector<std::string> mountPoints, ShellServices& s, std::chrono::milliseconds b,
        std::function<bool(std::function<void()>)> start)
        : paths(std::move(p)), mounts(std::move(mountPoints)), shell(s),
          bound(std::chrono::duration_cast<std::chrono::nanoseconds>(b).count()), startThread(std::move(start)),
          states(new std::atomic<std::uint8_t>[paths.size()]), hungMount(new std::atomic<bool>[mounts.count() + 1])
    {
        for (std::size_t i = 0; i < paths.size(); ++i)
            states[i].store(0, std::memory_order_relaxed);
        for (std::size_t i = 0; i <= mounts.count(); ++i)
            hungMount[i].store(false, std::memory_order_relaxed);
    }

    const PathSnapshot paths;
    const MountTable mounts;
    ShellServices& shell;
    const std::int64_t bound;
    const std::function<bool(std::function<void()>)> startThread;
    std::unique_ptr<std::atomic<std::uint8_t>[]> states; // FileState + 1; 0 while unchecked
    // One for each mount and one more, at count(), for paths that no mount point holds. Once set,
    // a flag stays for the whole run.
    std::unique_ptr<std::atomic<bool>[]> hungMount;
    // Can go past paths.size(), since workers add to it before they look, so compare with >=.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> cancelled{false};

    std::mutex m;
    std::condition_variable idle;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> finished; // ranges not yet collected
    std::vector<std::pair<std::uint32_t, std::uint32_t>> leftover; // given back by a hung worker
    std::vector<std::shared_ptr<Slot>> workers;
    int running = 0; // workers not stuck in a look-up
    int alive = 0;   // every thread, stuck ones too

    // Under m.
    bool spawn(const std::shared_ptr<Run>& self)
    {
        auto slot = std::make_shared<Slot>();
        // The body holds the Run and the slot alive. A given-up worker still comes through here
        // when its look-up returns, and then only alive goes down, as giveUpHung has already
        // lowered running.
        std::function<void()> body = [self, slot] {
            self->work(*slot);
            std::lock_guard lock(self->m);
            --self->alive;
            self->idle.notify_all();
        };
        if (startThread) {
            if (!startThread(std::move(body)))
                return false;
        } else {
            try {
                std::thread(std::move(body)).detach();
            } catch (const std::system_error&) {
                return false;
            }
        }
        // Counting after the start is sound because the caller holds m, which the new thread needs
        // before it can lower either count.
        workers.push_back(slot);
        ++running;
        ++alive;
        return true;
    }

    bool take(std::uint32_t& b, std::uint32_t& e)
    {
        {
            std::lock_guard lock(m);
            // Ranges given back come first. Otherwise 600 paths go out as 0 to 256, 256 to 512 and
            // 512 to 600, and the next call gets 768 and returns false.
            if (!leftover.empty()) {
                std::tie(b, e) = leftover.back();
                leftover.pop_back();
                return true;
            }
        }
        const std::size_t from = next.fetch_add(ChunkItems);
        if (from >= paths.size())
            return false;
        b = static_cast<std::uint32_t>(from);
        e = static_cast<std::uint32_t>(std::min<std::size_t>(from + ChunkItems, paths.size()));
        return true;
    }

    void work(Slot& slot)
    {
        std::uint32_t b = 0, e = 0;
        while (!cancelled.load(std::memory_order_relaxed) && take(b, e)) {
            slot.chunkBegin = b;
            slot.chunkEnd = e;
            for (std::uint32_t i = b; i < e; ++i) {
                // The chunk is still queued below with states missing, which does no harm: ranges
                // of a cancelled run are not collected.
                if (cancelled.load(std::memory_order_relaxed))
                    break;
                const std::string_view path = paths[i];
                const std::size_t mount = mounts.mountOf(path);
                // The answer for a path on a mount already given up, without asking again, so that
                // one dead mount costs no further threads from here on.
                FileState state = FileState::Unreachable;
                if (!hungMount[mount].load(std::memory_order_relaxed)) {
                    // Stored before item, whose release makes this time visible to giveUpHung
                    // along with the item.
                    slot.since.store(nowNs(), std::memory_order_relaxed);
                    slot.item.store(i, std::memory_order_release);
                    state = shell.fileState(std::string(path));
                    std::int64_t expected = i;
                    // giveUpHung tries the same exchange from i to -1. Just one of the two
                    // succeeds, so a late answer can't overwrite a state already reported.
                    if (!slot.item.compare_exchange_strong(expected, -1, std::memory_order_acq_rel)) {
                        // Given up on: another thread does the rest, and this one says nothing more.
                        return;
                    }
                    // A file on a disk that isn't plugged in is not known to be gone.
                    if (state == FileState::Missing && mounts.unmountedMedia(path, mount))
                        state = FileState::Unreachable;
                }
                // Relaxed is enough: the range is queued under m afterwards, and collect takes it
                // under m before reading.
                states[i].store(static_cast<std::uint8_t>(static_cast<int>(state) + 1), std::memory_order_relaxed);
            }
            std::lock_guard lock(m);
            finished.emplace_back(b, e);
        }
        // Reached by workers that ran out of chunks or were cancelled. One given up returns above
        // instead, because giveUpHung has already removed its slot and lowered running.
        std::lock_guard lock(m);
        std::erase_if(workers, [&](const std::shared_ptr<Slot>& s) { return s.get() == &slot; });
        --running;
        idle.notify_all();
    }

    // Under m: gives up look-ups that have taken longer than the bound.
    void giveUpHung(const std::shared_ptr<Run>& self)
    {
        const std::int64_t now = nowNs();
        for (std::size_t k = 0; k < workers.size();) {
            Slot& slot = *workers[k];
            std::int64_t item = slot.item.load(std::memory_order_acquire);
            // The exchange confirms that the worker is still in the item just read; if it has
            // moved on in the meantime, it is left alone.
            if (item < 0 || now - slot.since.load(std::memory_order_relaxed) <= bound ||
                !slot.item.compare_exchange_strong(item, -1, std::memory_order_acq_rel)) {
                ++k;
                continue;
            }
            const auto i = static_cast<std::uint32_t>(item);
            hungMount[mounts.mountOf(paths[i])].store(true, std::memory_order_relaxed);
            states[i].store(static_cast<std::uint8_t>(static_cast<int>(FileState::Unreachable) + 1),
                            std::memory_order_relaxed);
            // Stuck at 300 in the chunk 256 to 512, the worker leaves 256 to 301 as finished, with
            // 300 itself not reachable, and 301 to 512 for another worker.
            finished.emplace_back(slot.chunkBegin, i + 1);
            if (i + 1 < slot.chunkEnd)
                leftover.emplace_back(i + 1, slot.chunkEnd);
            // k stays, as the next worker moves into its place. The replacement goes to the end of
            // the list and is passed over, being in no look-up yet.
            workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(k));
            --running;
            spawn(self); // when none starts, the workers left take the rest, or keepGoing ends it
        }
    }

    // Under m: a thread for the paths not yet taken when no worker is left
    // to take them; when none can be had, they are not reachable from here.
    void keepGoing(const std::shared_ptr<Run>& self)
    {
        // A worker still running looks for leftovers before it ends. If it had just missed them,
        // running is 0 by a later tick and a new thread is tried then.
        if (running > 0 || (leftover.empty() && next.load() >= paths.size()) || spawn(self))
            return;
        const auto unasked = [this](std::uint32_t b, std::uint32_t e) {
            for (std::uint32_t i = b; i < e; ++i)
                states[i].store(static_cast<std::uint8_t>(static_cast<int>(FileState::Unreachable) + 1),
                                std::memory_order_relaxed);
            // In chunks, so that a tick still collects no more than its share.
            for (std::uint32_t from = b; from < e; from += std::min(ChunkItems, e - from))
                finished.emplace_back(from, from + std::min(ChunkItems, e - from));
        };
        for (const auto& [b, e] : leftover)
            unasked(b, e);
        leftover.clear();
        // Marks all paths as taken, so that collect can see the run is over.
        const std::size_t from = next.exchange(paths.size());
        if (from < paths.size())
            unasked(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(paths.size()));
    }
};

FileCheck::FileCheck(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &FileCheck::collect);
}

FileCheck::~FileCheck() { cancel(); }

std::size_t FileCheck::total() const noexcept { return m_run ? m_run->paths.size() : 0; }

void FileCheck::start(PathSnapshot paths)
{
    cancel();
    m_done = 0;
    // Mount points are read once per check; a disk mounted later counts from the next start.
    auto run = std::make_shared<Run>(std::move(paths), Shell().mountPoints(), Shell(), hangBound, startThread);
    unsigned n = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
    // No more workers than there is work for: 1000 paths give 1000 / 256 + 1 = 4. An empty
    // snapshot still gets one, which ends at once, and the first tick then emits finished().
    n = static_cast<unsigned>(std::min<std::size_t>(n, std::max<std::size_t>(1, run->paths.size() / ChunkItems + 1)));
    {
        std::lock_guard lock(run->m);
        for (unsigned k = 0; k < n; ++k)
            if (!run->spawn(run))
                break;
    }
    m_run = std::move(run);
    m_timer.start(interval);
}

void FileCheck::cancel()
{
    m_timer.stop();
    if (!m_run)
        return;
    m_run->cancelled = true;
    // Kept so that settle can still wait for its threads. Runs whose threads have all ended are
    // dropped here.
    m_cancelled.push_back(std::move(m_run));
    m_run.reset();
    std::erase_if(m_cancelled, [](const std::shared_ptr<Run>& r) {
        std::lock_guard lock(r->m);
        return r->alive == 0;
    });
}

bool FileCheck::settle(std::chrono::milliseconds atMost, bool givenUpToo)
{
    const auto until = std::chrono::steady_clock::now() + atMost;
    bool none = true;
    std::vector<std::shared_ptr<Run>> runs = m_cancelled;
    if (m_run)
        runs.push_back(m_run);
    for (const auto& r : runs) {
        std::unique_lock lock(r->m);
        // The wait stands before none, so that a run that timed out doesn't keep the later ones
        // from being checked. All share one deadline.
        none = r->idle.wait_until(lock, until, [&] { return (givenUpToo ? r->alive : r->running) == 0; }) && none;
    }
    return none;
}

void FileCheck::collect()
{
    if (!m_run)
        return;
    // Holds the run while handlers below may cancel or replace m_run.
    const std::shared_ptr<Run> run = m_run;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    bool over = false;
    {
        std::lock_guard lock(run->m);
        // Must come before keepGoing, since giving up a worker lowers running and can leave a
        // range that nobody would take.
        run->giveUpHung(run);
        run->keepGoing(run);
        std::size_t taken = 0;
        // The limit is tested before a range is added. Ranges hold at most 256 items, so a tick
        // can go over it by up to 255.
        while (!run->finished.empty() && taken < MostPerTick) {
            const auto r = run->finished.back();
            run->finished.pop_back();
            ranges.push_back(r);
            taken += r.second - r.first;
        }
        // All paths being taken is not enough: a worker stays in the list until its last range is
        // queued, so an empty list shows that nothing is still to come.
        over = run->finished.empty() && run->leftover.empty() && run->next.load() >= run->paths.size() &&
               run->workers.empty();
    }
    // In the snapshot's order, which is the tree's: the marks then change row after row.
    std::sort(ranges.begin(), ranges.end());
    std::vector<Result> batch;
    for (const auto& [b, e] : ranges)
        for (std::uint32_t i = b; i < e; ++i)
            batch.push_back({i, static_cast<FileState>(run->states[i].load(std::memory_order_relaxed) - 1)});
    m_done += batch.size();
    // Emitted without m held, because a handler may call cancel or start, which lock it.
    if (!batch.empty())
        emit results(batch);
    // A handler may have cancelled or restarted the check.
    if (over && m_run == run) {
        // Cleared before the signal, so that a handler sees running() as false and a check it
        // starts isn't wiped out afterwards.
        m_timer.stop();
        m_run.reset();
        emit finished();
    }
}
