// Missing files searched for below a folder: a walk over real files in a
// temporary directory, and the matching of old paths to what it found.
#include "catalog/FolderSearch.h"

#include <QtTest>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Builds small trees of real files, walks them and compares what comes back by name, count and
// rank. Qt Test calls init() before each test function and each data row, so every case starts in
// an empty directory. make() fills it, WalkFolder() lists it, and paths() turns the result into
// sorted relative names. The matching tests hand a walk to MatchMissing(), whose candidates are
// indexes into that same walk, so the walk has to stay around while they are read.
class TestFolderSearch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void walkFindsEveryRegularFile_data();
    void walkFindsEveryRegularFile();
    void linkLoopIsNotFollowed();
    void unreadableFolderIsCounted();
    void missingStartIsUnreadable();
    void cancelledWalkStops();
    void match_data();
    void match();
    void keepBoundsTheList();
    void factsOfAFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Has no slash at its end; paths() and the matching tests rely on this when they cut size() +
    // 1 characters to get a relative name.
    std::string m_root;
    // The file's content is its own relative path, so its size is the length of that path;
    // factsOfAFile() counts on it.
    void make(const std::string& relative) const
    {
        const fs::path p = fs::path(m_root) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << relative;
    }
    std::vector<std::string> paths(const FolderWalk& walk) const
    {
        std::vector<std::string> out;
        for (const FolderWalk::File& f : walk.files)
            out.push_back(walk.Path(f).substr(m_root.size() + 1));
        // Sorted so that the comparison does not depend on the order in which the walk lists
        // files, which several threads may change.
        std::sort(out.begin(), out.end());
        return out;
    }
};

void TestFolderSearch::init()
{
    // Assigning the new directory destroys the previous QTemporaryDir, which removes the files of
    // the case before.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path().toStdString();
}

void TestFolderSearch::walkFindsEveryRegularFile_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("several threads") << 4;
}

void TestFolderSearch::walkFindsEveryRegularFile()
{
    QFETCH(int, threads);
    std::vector<std::string> want;
    for (int d = 0; d < 30; ++d)
        for (int f = 0; f < 5; ++f) {
            // Folder 7 gives deep/1/7/f0 to deep/1/7/f4; the 30 folders hold 150 files, and
            // .hidden/x makes 151.
            const std::string rel = "deep/" + std::to_string(d % 3) + "/" + std::to_string(d) + "/f" + std::to_string(f);
            make(rel);
            want.push_back(rel);
        }
    make(".hidden/x");
    want.push_back(".hidden/x");
    fs::create_directories(m_root + "/empty");
    // A link to a file is not a file of its own: the file is found where it is.
    fs::create_symlink(m_root + "/.hidden/x", m_root + "/link-to-x");
    ::mkfifo((m_root + "/pipe").c_str(), 0600);
    std::sort(want.begin(), want.end());

    std::atomic<std::int64_t> done{0};
    // The start is given with a trailing slash on purpose: the first folder must still come back
    // as m_root without it, or the relative names would be cut wrongly.
    const FolderWalk walk = WalkFolder(m_root + "/", {false, unsigned(threads)}, WorkControl(nullptr, &done));
    QCOMPARE(paths(walk), want);
    // Progress counts the files found, not the folders, the link or the pipe.
    QCOMPARE(done.load(), std::int64_t(want.size()));
    QCOMPARE(walk.unreadable, 0u);
    QVERIFY(!walk.cancelled);
    QCOMPARE(walk.folders.front(), m_root);
}

void TestFolderSearch::linkLoopIsNotFollowed()
{
    make("a/b/one");
    make("a/two");
    // The target is relative to the link's own folder, so a/b/up leads back to a; following it
    // would find the same files again under longer paths.
    fs::create_directory_symlink("..", m_root + "/a/b/up");
    fs::create_directory_symlink(m_root, m_root + "/a/root");
    // The start itself may be a link.
    fs::create_directory_symlink(m_root + "/a", m_root + "/start");
    const FolderWalk walk = WalkFolder(m_root, {false, 4});
    QCOMPARE(paths(walk), (std::vector<std::string>{"a/b/one", "a/two"}));
    const FolderWalk viaLink = WalkFolder(m_root + "/start", {false, 4});
    // Only the links met below the start are passed over: through the start link, b/one and two
    // are still found.
    QCOMPARE(viaLink.files.size(), std::size_t(2));
    QCOMPARE(viaLink.unreadable, 0u);
}

void TestFolderSearch::unreadableFolderIsCounted()
{
    // Root reads a folder whatever its mode, so the row means nothing there.
    if (::geteuid() == 0)
        QSKIP("root reads every folder");
    make("open/seen");
    make("shut/inner/hidden");
    make("shut2/hidden");
    fs::permissions(m_root + "/shut", fs::perms::none);
    // Listed but not entered: its files are named, its folders cannot be read.
    make("shut2/inner/hidden");
    // Read without execute permission lets the names be listed but nothing below be opened. So
    // shut2/hidden is found, while shut2/inner is the second unreadable folder after shut;
    // shut/inner is never reached and does not count.
    fs::permissions(m_root + "/shut2", fs::perms::owner_read);
    const FolderWalk walk = WalkFolder(m_root, {false, 2});
    // Restored before the comparisons, because a failing QCOMPARE returns at once and the
    // temporary directory could then not be removed.
    fs::permissions(m_root + "/shut", fs::perms::owner_all);
    fs::permissions(m_root + "/shut2", fs::perms::owner_all);
    QCOMPARE(paths(walk), (std::vector<std::string>{"open/seen", "shut2/hidden"}));
    QCOMPARE(walk.unreadable, 2u);
}

void TestFolderSearch::missingStartIsUnreadable()
{
    const FolderWalk walk = WalkFolder(m_root + "/not-there");
    QVERIFY(walk.files.empty());
    QCOMPARE(walk.unreadable, 1u);
    make("file");
    // A start that exists but is a regular file counts as one unreadable folder too.
    QCOMPARE(WalkFolder(m_root + "/file").unreadable, 1u);
}

void TestFolderSearch::cancelledWalkStops()
{
    for (int d = 0; d < 20; ++d)
        make("d" + std::to_string(d) + "/f");
    // Set before the walk begins, so the outcome does not hang on how fast the threads are.
    std::atomic<bool> cancel{true};
    const FolderWalk walk = WalkFolder(m_root, {false, 4}, WorkControl(&cancel, nullptr));
    QVERIFY(walk.cancelled);
    QVERIFY(walk.files.empty());
}

void TestFolderSearch::match_data()
{
    QTest::addColumn<std::vector<std::string>>("files");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<std::vector<std::string>>("candidates"); // best first

    using V = std::vector<std::string>;
    // Rank follows the folders shared directly above the name: zz/Photos/2019 shares two with the
    // old path, other/2019 one, b none.
    QTest::newRow("moved tree: the one under the same folders first")
        << V{"b/a.jpg", "other/2019/a.jpg", "zz/Photos/2019/a.jpg", "zz/Photos/2019/b.jpg"}
        << "/gone/Photos/2019/a.jpg" << true << V{"zz/Photos/2019/a.jpg", "other/2019/a.jpg", "b/a.jpg"};
    QTest::newRow("two candidates, equal: by path")
        << V{"z/doc.txt", "b/doc.txt"} << "/old/doc.txt" << true << V{"b/doc.txt", "z/doc.txt"};
    QTest::newRow("case ignored when no name is equal")
        << V{"disk/Report.PDF"} << "/old/report.pdf" << false << V{"disk/Report.PDF"};
    QTest::newRow("an equal name wins over one of other case")
        << V{"a/README", "b/Readme"} << "/old/Readme" << true << V{"b/Readme"};
    QTest::newRow("a folder of the name is no candidate")
        << V{"same.txt/inside"} << "/old/same.txt" << true << V{};
    QTest::newRow("not found") << V{"a/other"} << "/old/none" << true << V{};
}

void TestFolderSearch::match()
{
    QFETCH(std::vector<std::string>, files);
    QFETCH(QString, missing);
    QFETCH(bool, exact);
    QFETCH(std::vector<std::string>, candidates);
    for (const std::string& f : files)
        make(f);
    const FolderWalk walk = WalkFolder(m_root, {false, 2});
    const std::string old = missing.toStdString();
    // Another missing file of the same name beside it has its own list.
    const std::string twin = "/elsewhere/" + old.substr(old.rfind('/') + 1);
    // Results come in the order of the paths asked for, one for each, even where nothing is found.
    const std::vector<MissingMatch> matches = MatchMissing({old, twin, "/nothing/here"}, walk);
    QCOMPARE(matches.size(), std::size_t(3));
    std::vector<std::string> got;
    for (const Candidate& c : matches[0].candidates)
        got.push_back(walk.Path(walk.files[c.file]).substr(m_root.size() + 1));
    QCOMPARE(got, candidates);
    QCOMPARE(matches[0].found, candidates.size());
    // Rows without candidates carry a value for exact only to fill the column; it is not compared.
    if (!candidates.empty())
        QCOMPARE(matches[0].exact, exact);
    QCOMPARE(matches[1].found, candidates.size());
    QCOMPARE(matches[2].found, std::size_t(0));
}

void TestFolderSearch::keepBoundsTheList()
{
    for (int d = 0; d < 30; ++d)
        make("d" + std::to_string(d) + "/same");
    make("d7/keep/same");
    const FolderWalk walk = WalkFolder(m_root);
    // Of the 31 files named same, five may be kept. d7/keep/same shares the folder keep and so
    // must be first, while found still counts all 31.
    const std::vector<MissingMatch> matches = MatchMissing({"/old/keep/same"}, walk, 5);
    QCOMPARE(matches[0].found, std::size_t(31));
    QCOMPARE(matches[0].candidates.size(), std::size_t(5));
    QCOMPARE(walk.Path(walk.files[matches[0].candidates[0].file]), m_root + "/d7/keep/same");
    QCOMPARE(matches[0].candidates[0].shared, std::uint16_t(1));
}

void TestFolderSearch::factsOfAFile()
{
    make("five");
    const std::optional<FileFacts> facts = ReadFileFacts(m_root + "/five");
    QVERIFY(facts);
    QCOMPARE(facts->size, std::int64_t(4));
    QVERIFY(facts->modifiedSecs > 1'600'000'000);
    // A folder gives no facts, just as a missing path gives none.
    QVERIFY(!ReadFileFacts(m_root));
    QVERIFY(!ReadFileFacts(m_root + "/none"));
}

QTEST_GUILESS_MAIN(TestFolderSearch)
#include "tst_foldersearch.moc"
