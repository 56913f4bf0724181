// The report of a catalog of a million items against writing the same bytes
// raw to a file of the same directory, both made durable, best of a few runs.
#include "catalog/CatalogTree.h"
#include "catalog/TNodeData.h"
#include "report/ReportText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// 1,000 top folders, each with 9 sub-folders of 110 files: 1,000,000 items.
void buildCatalog(CatalogTree& tree)
{
    for (int t = 0; t < 1000; ++t) {
        const std::string top = "Projects " + std::to_string(t);
        const std::int32_t topIndex = tree.AddChild(0, top, tree.MakeData(0, {}, "Folder of project " + std::to_string(t)));
        for (int s = 0; s < 9; ++s) {
            const std::string sub = "Part " + std::to_string(s);
            const std::int32_t subIndex = tree.AddChild(topIndex, sub, tree.MakeData(0, {}, {}));
            std::vector<CatalogTree::NewItem> files;
            files.reserve(110);
            for (int f = 0; f < 110; ++f) {
                const std::string name = "document_" + std::to_string(f) + ".odt";
                const std::string path = "/home/user/Documents/" + top + "/" + sub + "/" + name;
                const std::string descr = f % 2 ? "Notes on " + name : std::string();
                files.push_back({tree.Intern(name), tree.MakeData(1, path, descr)});
            }
            tree.AddChildren(subIndex, std::move(files));
        }
    }
}

bool writeRaw(const std::string& name, const std::string& bytes)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - done, std::size_t(1) << 20);
        const ssize_t w = ::write(fd, bytes.data() + done, n);
        ok = w > 0;
        done += ok ? static_cast<std::size_t>(w) : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

} // namespace

int main()
{
    std::string dirTemplate = (std::filesystem::temp_directory_path() / "bench_report-XXXXXX").string();
    if (!::mkdtemp(dirTemplate.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = dirTemplate;
    const std::string reportName = (dir / "report.txt").string();
    const std::string rawName = (dir / "raw.txt").string();

    CatalogTree tree;
    buildCatalog(tree);
    const ReportOptions options; // folders, files and comments, as at start
    const char* when = "12/21/05 3:04:05 PM";
    const std::string bytes = ReportText(tree, "bench.qly", when, options);
    double best = 1e300, bestRaw = 1e300;
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        if (!writeRaw(rawName, bytes)) {
            std::perror("raw write");
            return 1;
        }
        bestRaw = std::min(bestRaw, msSince(start));

        start = Clock::now();
        const ReportWriteResult result = WriteReportFile(reportName, tree, "bench.qly", when, options);
        if (!result) {
            std::fprintf(stderr, "report: %s\n", result.reason.c_str());
            return 1;
        }
        best = std::min(best, msSince(start));
    }
    const bool same = std::filesystem::file_size(reportName) == bytes.size();
    std::filesystem::remove_all(dir);
    if (!same) {
        std::fprintf(stderr, "the report file differs in size from its text\n");
        return 1;
    }
    std::printf("{\"bench\": \"report\", \"items\": %d, \"bytes\": %zu, \"figure_ms\": %.1f, "
                "\"baseline\": \"raw write of the same bytes\", \"baseline_ms\": %.1f, \"ratio\": %.2f}\n",
                tree.ItemCount(), bytes.size(), best, bestRaw, best / bestRaw);
    return 0;
}
