// The report of a catalog of a million items: its text made in memory,
// beside copying the same bytes; and the report file written, beside writing
// the same bytes raw to a file of the same directory, each replacing a file
// of the same size. The first baseline is as durable as the report: a new
// file synced, renamed over the old one, the directory synced; the second
// only writes over the old file and syncs it.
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
#include <thread>
#include <vector>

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

    // Each file to be replaced is there already, whole and synced, as a
    // report of the day before would be: freeing its blocks is part of the cost.
    const std::string overName = (dir / "overwritten.txt").string();
    bool failed = !bench::writeRawSynced(reportName, bytes.data(), bytes.size()) ||
                  !bench::writeRawSynced(rawName, bytes.data(), bytes.size()) ||
                  !bench::writeRawSynced(overName, bytes.data(), bytes.size());
    const auto writeBytes = [&](ReplaceSink& out) {
        for (std::size_t at = 0; at < bytes.size(); at += std::size_t(1) << 20)
            if (const int err = out.write(bytes.data() + at, std::min(bytes.size() - at, std::size_t(1) << 20)))
                return err;
        return 0;
    };
    // As the report writes.
    const ReplacePolicy policy{.specialFilesInPlace = true, .writeBehind = false, .backupDirectory = {}};
    const std::vector<bench::Times> times = bench::measureInTurn(9, {
        [&] { failed = failed || !bench::replaceRawSynced(rawName, bytes.data(), bytes.size()); },
        [&] { failed = failed || !bench::writeRawSynced(overName, bytes.data(), bytes.size()); },
        [&] {
            const ReportWriteResult result = WriteReportFile(reportName, tree, "bench.qly", when, options);
            if (!result) {
                std::fprintf(stderr, "report: %s\n", result.reason.c_str());
                failed = true;
            }
        },
        // The safe writer alone, on the report's bytes made beforehand: what
        // the report costs beyond making its text.
        [&] { failed = failed || !SafeReplace(reportName, writeBytes, policy); },
    }, [] {
        // The writer frees the replaced file after it returns; the baselines
        // free theirs inside the clock. A pause lets that end before the next.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    const bench::Times &replacedRaw = times[0], &overwritten = times[1], &report = times[2], &replaced = times[3];
    // What freeing a replaced file of this size takes, which the baselines
    // count and the writer leaves to a thread of its own once it has renamed.
    const std::string doomed = (dir / "doomed.txt").string();
    const bench::Times unlinked = bench::measure(
        9, [&] { failed = failed || ::unlink(doomed.c_str()) != 0; },
        [&] { failed = failed || !bench::writeRawSynced(doomed, bytes.data(), bytes.size()); });
    const bool same = !failed && std::filesystem::file_size(reportName) == bytes.size();
    std::filesystem::remove_all(dir);
    if (!same) {
        std::fprintf(stderr, "the report file differs in size from its text\n");
        return 1;
    }
    const auto durable = [&](std::string_view name, const bench::Times& t, std::string_view baseline,
                             const bench::Times& base, const char* baseDurability) {
        bench::Case line(name, n, t, baseline, base);
        line.add("bytes", bytes.size()).add("durability", bench::ReplaceDurability).add("baseline_durability", baseDurability);
        return line;
    };
    const char* const replacing = "new file, write, fsync, rename over, fsync of the directory";
    durable("safe_replace_of_the_bytes", replaced, replacing, replacedRaw, bench::ReplaceDurability).print();
    durable("report_write", report, replacing, replacedRaw, bench::ReplaceDurability)
        .add("unlink_of_a_replaced_file_seconds", unlinked.best)
        .add("unlink_of_a_replaced_file_median_seconds", unlinked.median)
        .print();
    durable("report_write_against_overwrite", report, "write over the old file and fsync", overwritten,
            bench::OverwriteDurability)
        .print();
    return 0;
}
