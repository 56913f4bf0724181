// Missing files searched for below a folder: a tree of a million files made
// here in a temporary directory (100 folders of 100 folders of 100 files),
// walked against `find DIR -type f` over the same tree in the same run;
// 100,000 missing names (a tenth of them in other case) matched against the
// million found; and the window thread's longest stall while the walk and the
// match run off it with progress, as the search command runs them.
// Usage: bench_foldersearch [files]   (default 1000000, rounded to 10,000s)
#include "BenchTiming.h"
#include "StallMeter.h"
#include "app/ProgressOffThread.h"
#include "catalog/FolderSearch.h"
#include "catalog/Parallel.h"

#include <QApplication>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
constexpr int Fan = 100;

std::string fileName(int top, int sub, int k) { return "f" + std::to_string(k) + "_" + std::to_string(top) + "_" + std::to_string(sub) + ".dat"; }

void makeTree(const std::string& root, int perFolder)
{
    ForEachPiece(Fan, WorkerThreads(), [&](std::size_t top, unsigned) {
        const std::string t = root + "/t" + std::to_string(top);
        ::mkdir(t.c_str(), 0755);
        for (int sub = 0; sub < Fan; ++sub) {
            const std::string s = t + "/s" + std::to_string(sub);
            ::mkdir(s.c_str(), 0755);
            const int dir = ::open(s.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int k = 0; k < perFolder; ++k) {
                const int fd = ::openat(dir, fileName(int(top), sub, k).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
            ::close(dir);
        }
        return true;
    });
}

// find over the tree, its output thrown away as the walk keeps its own.
void runFind(const std::string& root)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* args[] = {"find", root.c_str(), "-type", "f", nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(args), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long wanted = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const int perFolder = std::max(1, int(wanted / (Fan * Fan)));
    const long files = long(perFolder) * Fan * Fan;

    std::string pattern = std::filesystem::temp_directory_path().string() + "/bench_foldersearch.XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return 1;
    const std::string root = pattern;
    makeTree(root, perFolder);

    // Cold caches would measure the disk, the same for both: warm them first.
    runFind(root);
    std::size_t found = 0;
    const std::vector<bench::Times> walks = bench::measureInTurn(
        5, {[&] { found = WalkFolder(root).files.size(); }, [&] { runFind(root); }});
    bench::Case("walk", files, walks[0], "find DIR -type f, output to /dev/null", walks[1])
        .add("files_found", found)
        .add("threads", WorkerThreads())
        .print();

    // A tenth of the missing ones only match ignoring case.
    const std::size_t missingCount = std::size_t(files / 10);
    std::mt19937 random(7);
    std::vector<std::string> missing;
    missing.reserve(missingCount);
    for (std::size_t m = 0; m < missingCount; ++m) {
        const int top = int(random() % Fan), sub = int(random() % Fan), k = int(random() % unsigned(perFolder));
        std::string name = fileName(top, sub, k);
        if (m % 10 == 0)
            name[0] = 'F';
        missing.push_back("/gone/t" + std::to_string(top) + "/s" + std::to_string(sub) + "/" + name);
    }
    const std::vector<std::string_view> views(missing.begin(), missing.end());
    const FolderWalk walk = WalkFolder(root);
    std::size_t matched = 0;
    const bench::Times match = bench::measure(5, [&] {
        matched = 0;
        for (const MissingMatch& m : MatchMissing(views, walk))
            matched += m.found > 0;
    });
    const bench::Times bound{0.5, 0.5};
    bench::Case("match", long(missingCount), match, "the bound of 0.5 s", bound)
        .add("against_files", walk.files.size())
        .add("matched", matched)
        .print();

    // As the command runs it: walk and match off the window thread, with progress.
    bench::StallMeter stall;
    stall.start();
    const bench::Times offThread = bench::measure(1, [&] {
        RunOffThread(nullptr, QStringLiteral("Searching"), 0, [&](const CancelToken& token) {
            const FolderWalk w = WalkFolder(root, {}, WorkControl(token));
            MatchMissing(views, w);
        });
    });
    stall.stop();
    bench::Case("walk_and_match_off_window_thread", files, offThread, "walk alone", walks[0])
        .add("longest_stall_ms", double(stall.longestNs()) / 1e6)
        .add("stall_bound_ms", 50)
        .print();

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
