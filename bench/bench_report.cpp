// The report of a catalog of a million items: its text made in memory,
// beside copying the same bytes; and the report file written, beside writing
// the same bytes raw to a file of the same directory. Both files are made
// durable: the raw write ends with fsync, the report also renames its new
// file over the old one and syncs the directory.
#include "BenchTiming.h"
#include "catalog/CatalogTree.h"
#include "catalog/SafeReplace.h"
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
    constexpr int Runs = 5;
    const auto n = static_cast<long long>(tree.ItemCount());

    std::string copy;
    std::size_t made = 0;
    const bench::Times text = bench::measure(Runs, [&] {
        made = 0;
        GenerateReport(tree, "bench.qly", when, options, [&](std::string_view chunk) {
            made += chunk.size();
            return true;
        });
    });
    const bench::Times copied = bench::measure(
        Runs, [&] { copy.assign(bytes); }, [&] { copy.reserve(bytes.size()); }, [&] { copy.clear(); });
    if (made != bytes.size()) {
        std::fprintf(stderr, "the report's text differs in size from run to run\n");
        return 1;
    }
    bench::Case("report_text", n, text, "copy of the same bytes in memory", copied).add("bytes", bytes.size()).print();

    bool failed = false;
    const bench::Times raw = bench::measure(Runs, [&] { failed = failed || !bench::writeRawSynced(rawName, bytes.data(), bytes.size()); });
    const bench::Times report = bench::measure(Runs, [&] {
        const ReportWriteResult result = WriteReportFile(reportName, tree, "bench.qly", when, options);
        if (!result) {
            std::fprintf(stderr, "report: %s\n", result.reason.c_str());
            failed = true;
        }
    });
    // The safe writer alone, on the report's bytes made beforehand: what the
    // report costs beyond making its text and writing its bytes.
    const bench::Times replaced = bench::measure(Runs, [&] {
        const ReplaceResult r = SafeReplace(
            reportName,
            [&](ReplaceSink& out) {
                for (std::size_t at = 0; at < bytes.size(); at += std::size_t(1) << 20)
                    if (const int err = out.write(bytes.data() + at, std::min(bytes.size() - at, std::size_t(1) << 20)))
                        return err;
                return 0;
            },
            ReplacePolicy{.specialFilesInPlace = true, .writeBehind = true, .backupDirectory = {}});
        failed = failed || !r;
    });
    bench::Case("safe_replace_of_the_bytes", n, replaced, "write and fsync of the same bytes", raw)
        .add("bytes", bytes.size())
        .print();
    const bool same = !failed && std::filesystem::file_size(reportName) == bytes.size();
    std::filesystem::remove_all(dir);
    if (!same) {
        std::fprintf(stderr, "the report file differs in size from its text\n");
        return 1;
    }
    bench::Case("report_write", n, report, "write and fsync of the same bytes", raw)
        .add("bytes", bytes.size())
        .add("durability", "fsync of the file; the report also renames and syncs the directory")
        .print();
    return 0;
}
