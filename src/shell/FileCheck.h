#pragma once
// Looks up whether every path of a snapshot exists, on worker threads of its
// own, one per core. The window thread only collects finished results, in
// batches, from a timer. A look-up that hangs (a dead network mount) is given
// up after a bound: its mount counts as not reachable from then on, its
// thread is left behind and a fresh one takes its place, so neither the rest
// of the check nor the window waits for it. When no thread can be had, what
// is left unasked counts as not reachable: it is not known to be missing.
#include "shell/ShellServices.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Paths end to end in blocks of a few megabytes: a million of them copy
// without one big buffer moved again and again as it grows.
class PathSnapshot {
public:
    void add(std::string_view path)
    {
        if (m_blocks.empty() || m_blocks.back().size() + path.size() > m_blocks.back().capacity()) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(std::max(BlockBytes, path.size()));
        }
        std::string& block = m_blocks.back();
        m_at.push_back({static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size()),
                        static_cast<std::uint32_t>(path.size())});
        block.append(path);
    }
    std::size_t size() const noexcept { return m_at.size(); }
    std::string_view operator[](std::size_t i) const noexcept
    {
        const At& a = m_at[i];
        return std::string_view(m_blocks[a.block]).substr(a.from, a.length);
    }

private:
    static constexpr std::size_t BlockBytes = std::size_t(4) << 20;
    struct At {
        std::uint32_t block, from, length;
    };
    std::vector<std::string> m_blocks;
    std::vector<At> m_at;
};

// The mount a path lies on, and whether it is a removable disk's place that
// nothing is mounted on today. Mount points as the system lists them.
class MountTable {
public:
    explicit MountTable(std::vector<std::string> mountPoints);
    // The mount points of a table as /proc/self/mounts or /proc/mounts lists
    // them, one a line, the second field, with blanks and the like as octal escapes ("\040").
    static std::vector<std::string> Parse(std::string_view table);
    std::size_t count() const noexcept { return m_points.size(); }
    // Index of the longest mount point that holds path; count() when none does.
    std::size_t mountOf(std::string_view path) const noexcept;
    // Under /media or /run/media, with no mount of its own there.
    bool unmountedMedia(std::string_view path, std::size_t mount) const noexcept;

private:
    std::vector<std::string> m_points; // longest first
};

class FileCheck : public QObject {
    Q_OBJECT
public:
    struct Result {
        std::uint32_t item; // position in the snapshot
        FileState state;
    };

    // Looks up through the services in use when a check starts.
    explicit FileCheck(QObject* parent = nullptr);
    // Cancels and returns at once: the workers end on their own, a hung one
    // whenever its look-up comes back, and keep what they share alive till then.
    ~FileCheck() override;

    // Cancels a running check and starts one on paths.
    void start(PathSnapshot paths);
    // Results not yet collected are dropped; returns at once.
    void cancel();
    bool running() const noexcept { return m_run != nullptr; }
    std::size_t total() const noexcept;
    std::size_t done() const noexcept { return m_done; }

    // A look-up that takes longer than this gives its mount up.
    std::chrono::milliseconds hangBound{2000};
    // How often results are collected.
    std::chrono::milliseconds interval{30};
    // Workers; 0: one per core.
    unsigned threads = 0;
    // Runs work on a thread of its own, one the program's exit never waits
    // for; false when none could be had. Empty: a detached std::thread.
    std::function<bool(std::function<void()> work)> startThread;

    // Waits until every worker of this and of cancelled checks has ended,
    // given-up ones too unless only the others count; true when none is left.
    bool settle(std::chrono::milliseconds atMost, bool givenUpToo = true);

signals:
    // Results of the running check, each item once.
    void results(const std::vector<FileCheck::Result>& batch);
    void finished();

private:
    struct Run;
    void collect();
    std::shared_ptr<Run> m_run;
    std::vector<std::shared_ptr<Run>> m_cancelled; // still have threads that may touch the shell
    std::size_t m_done = 0;
    QTimer m_timer;
};
