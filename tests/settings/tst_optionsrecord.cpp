/*
 * Checks that an options record of two flag bytes and two short texts survives the trip to a fixed
 * 30-byte layout and back, and that reading and replacing its file behave under ordinary and
 * failing conditions. The pure conversions run on rows supplied by the matching _data slots, with
 * laidOut building the expected bytes independently of the serializer. The file tests share one
 * path inside a temporary directory that init creates anew and cleanup removes around every row,
 * so no row sees another's files. Failures are provoked with real permissions, with a child
 * process without superuser rights, or through the ReplaceFault hook, which must be cleared after
 * use.
 */
#include "settings/OptionsRecord.h"

#include "support/OptionsBytes.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets records travel as columns through addColumn and QFETCH, which store values in a QVariant.
Q_DECLARE_METATYPE(TOptionsRecord)

namespace QTest {
// QCOMPARE picks up this specialization to print records that differ. The texts appear as hex
// because they may hold zero bytes or bytes that are not UTF-8: "ab" followed by a zero prints as
// 61 62 00. The result has to be heap memory from qstrdup, since QTest frees it with delete[].
template <>
char* toString(const TOptionsRecord& r)
{
    return qstrdup(QStringLiteral("{AutoOpen %1, ExpProgram \"%2\", DblClick %3, LastFile \"%4\"}")
                       .arg(r.AutoOpen)
                       .arg(QString::fromLatin1(QByteArray::fromStdString(r.ExpProgram).toHex(' ')))
                       .arg(r.DblClick)
                       .arg(QString::fromLatin1(QByteArray::fromStdString(r.LastFile).toHex(' ')))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

namespace {

// Takes the length from the array, so embedded zero bytes survive the conversion.
std::string bytes(const QByteArray& a)
{
    return a.toStdString();
}

TOptionsRecord record(std::uint8_t autoOpen, std::string exp, std::uint8_t dblClick, std::string last)
{
    return {autoOpen, std::move(exp), dblClick, std::move(last)};
}

// Gives an empty string when the file cannot be opened, so a missing and an empty file look the
// same here; tests that care also check entries() or the opened flag.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void putFile(const std::string& path, const std::string& content)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller changes its mode or reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Lists the names in a directory, dot files included, so that a temporary file left behind by a
// write shows up as an extra entry. Sorting is needed because directory_iterator promises no
// order.
QStringList entries(const std::string& dir)
{
    QStringList names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names << QString::fromStdString(e.path().filename().string());
    names.sort();
    return names;
}

// The superuser may create files in any directory; a read-only directory can
// only be shown to an ordinary user, so the write then runs in a child process
// that has dropped its rights. Error -1 when that is not possible here.
OptionsWriteResult writeAsOrdinaryUser(const TOptionsRecord& r, const std::string& path)
{
    // An ordinary user is already bound by the directory's mode, so no child is needed.
    if (::geteuid() != 0)
        return writeOptionsFile(r, path);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, {}};
    const pid_t pid = ::fork();
    // The child starts from error -1, so a failure to drop rights or to reach the directory is
    // reported as "not possible" and not as a result of the write.
    if (pid == 0) {
        ::close(pipeFds[0]);
        OptionsWriteResult result{-1, {}};
        const std::string dir = path.substr(0, path.rfind('/'));
        // The order matters: setgroups and setgid need superuser rights, which setuid gives up for
        // good. The access check then makes sure that the new user can still reach the directory;
        // otherwise a closed parent directory would yield EACCES and pass for the refusal under
        // test.
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0
            && ::access(dir.c_str(), X_OK) == 0)
            result = writeOptionsFile(r, path);
        // The result crosses the pipe as text, for example "13 Permission denied". The child then
        // leaves through _exit, so that it does not run the parent's exit handlers or go on with
        // the tests.
        const std::string message = std::to_string(result.error) + ' ' + result.reason;
        const ssize_t sent = ::write(pipeFds[1], message.data(), message.size());
        ::_exit(sent == ssize_t(message.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[256];
    ssize_t n = 0;
    // Reading goes on until end of file, which comes only because the parent has closed its own
    // copy of the write end. After a failed fork pid is -1, the loop is skipped and the empty
    // message leads to error -1 below.
    while (pid > 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, std::size_t(n));
    ::close(pipeFds[0]);
    // Reaps the child so that no zombie process remains.
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    // Only the first blank separates code and reason, so the blanks inside the reason are kept. No
    // blank means that the child sent nothing usable.
    const auto blank = message.find(' ');
    if (blank == std::string::npos)
        return {-1, {}};
    return {std::stoi(message.substr(0, blank)), message.substr(blank + 1)};
}

} // namespace

class TestOptionsRecord : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void serialize_data();
    void serialize();
    void parse_data();
    void parse();
    void reopen_data();
    void reopen();

    void readFile_data();
    void readFile();
    void readRefused_data();
    void readRefused();

    void writeReplaces_data();
    void writeReplaces();
    void writeKeepsModeAndLink();
    void writeFaults_data();
    void writeFaults();

private:
    // Held by pointer so that init can make a fresh directory and cleanup can delete it at a
    // chosen moment, after the rights are restored.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::string m_dir;
    std::string m_file; // options.dat in the test's own directory
};

void TestOptionsRecord::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_dir = m_tmp->path().toStdString();
    m_file = m_dir + "/options.dat";
}

void TestOptionsRecord::cleanup()
{
    // Give the directory and its file their rights back so that they can be removed.
    ::chmod(m_dir.c_str(), 0700);
    ::chmod(m_file.c_str(), 0600);
    m_tmp.reset();
}

void TestOptionsRecord::serialize_data()
{
    QTest::addColumn<TOptionsRecord>("rec");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<TOptionsRecord>("readBack");

    TOptionsRecord r;
    // A default record has zero flags and empty texts, so its whole image is zero bytes.
    QTest::newRow("all zero") << r << QByteArray(30, '\0') << r;

    r = record(1, "nautilus", 1, "mycat.qly");
    QTest::newRow("known state") << r << laidOut(1, "nautilus", 1, "mycat.qly") << r;

    // Both texts are exactly 13 bytes long, the most a field holds, and must come through uncut.
    r = record(0, "abcdefghijklm", 0, "thirteen.qlyx");
    QTest::newRow("13 bytes fit") << r << laidOut(0, "abcdefghijklm", 0, "thirteen.qlyx") << r;

    // From here on readBack differs from rec where a text is shortened: the 15 bytes of the first
    // path lose "ar", and the 21 bytes of the second keep only "Documents/let".
    r = record(1, "/usr/bin/thunar", 1, "Documents/letters.qly");
    QTest::newRow("cut to 13") << r << laidOut(1, "/usr/bin/thun", 1, "Documents/let")
                               << record(1, "/usr/bin/thun", 1, "Documents/let");

    // Seven two-byte letters take 14 bytes: the seventh does not fit and goes whole.
    r = record(1, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0, "ab\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    // The first text ends up with 12 bytes. The second is 2 + 4 * 3 = 14 bytes and drops to 2 + 3
    // * 3 = 11, leaving two bytes of the field unused because the last three-byte character cannot
    // be split.
    QTest::newRow("utf-8 cut on a character")
        << r << laidOut(1, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0, "ab\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC")
        << record(1, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0, "ab\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");

    // Bytes that are not UTF-8 (a name from a Windows catalog) are cut byte by byte.
    const std::string latin(14, '\xE9');
    r = record(0, "", 0, latin);
    QTest::newRow("not utf-8") << r << laidOut(0, "", 0, QByteArray(13, '\xE9'))
                               << record(0, "", 0, std::string(13, '\xE9'));

    // Flags are stored as plain bytes and not reduced to 0 or 1.
    r = record(255, "x", 7, "y");
    QTest::newRow("other byte values kept") << r << laidOut(char(255), "x", 7, "y") << r;
}

void TestOptionsRecord::serialize()
{
    QFETCH(TOptionsRecord, rec);
    QFETCH(QByteArray, expected);
    QFETCH(TOptionsRecord, readBack);
    // Guards the expected data itself: one flag byte, a length byte and 13 text bytes, twice over,
    // make 30.
    QCOMPARE(expected.size(), 30);
    const std::string written = serializeOptionsRecord(rec);
    // Compared as hex so that a mismatch prints readable bytes.
    QCOMPARE(QByteArray::fromStdString(written).toHex(' '), expected.toHex(' '));
    QCOMPARE(parseOptionsRecord(written), readBack);
}

void TestOptionsRecord::parse_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TOptionsRecord>("expected");

    const QByteArray known = laidOut(1, "thunar", 0, "mycat.qly");
    QTest::newRow("whole record") << known << record(1, "thunar", 0, "mycat.qly");
    QTest::newRow("longer file") << known + QByteArray("\x01\x0Dgarbage-after", 15) << record(1, "thunar", 0, "mycat.qly");

    QTest::newRow("empty file") << QByteArray() << TOptionsRecord{};
    QTest::newRow("only AutoOpen") << QByteArray("\x01", 1) << record(1, "", 0, "");
    // The missing bytes count as zero, also those a length byte promised.
    QTest::newRow("cut inside ExpProgram") << QByteArray("\x01\x05" "ab", 4) << record(1, std::string("ab\0\0\0", 5), 0, "");
    // Sixteen bytes end just after DblClick at offset 15, so the length byte of LastFile is
    // missing and counts as zero, giving an empty text.
    QTest::newRow("cut before LastFile") << known.left(16) << record(1, "thunar", 0, "");
    // The length byte at offset 16 still says 9, but only the three bytes at offsets 17 to 19 are
    // left, so six zeros fill up the text.
    QTest::newRow("cut inside LastFile") << known.left(20) << record(1, "thunar", 0, std::string("myc\0\0\0\0\0\0", 9));

    QByteArray stale = laidOut(0, "ab", 1, "c");
    // The text "ab" occupies offsets 2 and 3, so the replacement lands in the padding behind it,
    // which the length byte excludes.
    stale.replace(4, 5, "stale");
    QTest::newRow("bytes behind a text ignored") << stale << record(0, "ab", 1, "c");

    QByteArray tooLong = laidOut(0, "abcdefghijklm", 0, "nopqrstuvwxyz");
    // Offsets 1 and 16 are the two length bytes. Values of 14 and 255 must both be treated as 13,
    // so ExpProgram does not run on into DblClick and LastFile does not run past the end of the
    // record.
    tooLong[1] = char(14);
    tooLong[16] = char(255);
    QTest::newRow("length above 13") << tooLong << record(0, "abcdefghijklm", 0, "nopqrstuvwxyz");

    QTest::newRow("nonzero flags") << laidOut(char(0x80), "", 2, "") << record(0x80, "", 2, "");
}

void TestOptionsRecord::parse()
{
    QFETCH(QByteArray, file);
    QFETCH(TOptionsRecord, expected);
    QCOMPARE(parseOptionsRecord(bytes(file)), expected);
}

void TestOptionsRecord::reopen_data()
{
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QByteArray>("lastFile");
    QTest::addColumn<bool>("reopens");

    QTest::newRow("named catalog") << true << QByteArray("mycat.qly") << true;
    QTest::newRow("setting off") << false << QByteArray("mycat.qly") << false;
    // Only this exact name blocks reopening; the next two rows show that a different case or a
    // trailing blank makes it an ordinary file name.
    QTest::newRow("never saved") << true << QByteArray("Untitled.qly") << false;
    QTest::newRow("case counts") << true << QByteArray("untitled.qly") << true;
    QTest::newRow("blank counts") << true << QByteArray("Untitled.qly ") << true;
    QTest::newRow("empty") << true << QByteArray() << false;
    QTest::newRow("empty, setting off") << false << QByteArray() << false;
}

void TestOptionsRecord::reopen()
{
    QFETCH(bool, autoOpen);
    QFETCH(QByteArray, lastFile);
    QFETCH(bool, reopens);
    QCOMPARE(reopensLastCatalog(autoOpen, bytes(lastFile)), reopens);
}

void TestOptionsRecord::readFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TOptionsRecord>("expected");

    const QByteArray known = laidOut(0, "thunar", 1, "mycat.qly");
    QTest::newRow("record") << known << record(0, "thunar", 1, "mycat.qly");
    // Ten bytes cover AutoOpen and the whole of "thunar" at offsets 2 to 7, but not DblClick,
    // which therefore reads as 0 although the full record has 1.
    QTest::newRow("short") << known.left(10) << record(0, "thunar", 0, "");
    QTest::newRow("empty") << QByteArray() << TOptionsRecord{};
    QTest::newRow("long") << known + laidOut(1, "other", 0, "other.qly") << record(0, "thunar", 1, "mycat.qly");
}

void TestOptionsRecord::readFile()
{
    QFETCH(QByteArray, content);
    QFETCH(TOptionsRecord, expected);
    putFile(m_file, bytes(content));
    const OptionsFileRead read = readOptionsFile(m_file);
    // Even an empty or short file counts as opened; the missing bytes merely become zeros.
    QVERIFY(read.opened);
    QCOMPARE(read.record, expected);
    // Reading must leave the file untouched, including a short one or one with extra bytes at the
    // end.
    QCOMPARE(QByteArray::fromStdString(readAll(m_file)), content);
}

void TestOptionsRecord::readRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("directory") << "directory";
}

void TestOptionsRecord::readRefused()
{
    QFETCH(QString, kind);
    const std::string content = bytes(laidOut(1, "thunar", 0, "mycat.qly"));
    // The "missing" row needs no setup, since the directory starts out empty.
    if (kind == "read-only") {
        putFile(m_file, content);
        QCOMPARE(::chmod(m_file.c_str(), 0444), 0);
    } else if (kind == "directory") {
        QVERIFY(std::filesystem::create_directory(m_file));
    }
    const OptionsFileRead read = readOptionsFile(m_file);
    // A file that may be read but not written is refused too, and its valid content must not leak
    // into the record, which stays at its defaults.
    QVERIFY(!read.opened);
    QCOMPARE(read.record, TOptionsRecord{});
    if (kind == "read-only")
        QCOMPARE(readAll(m_file), content);
}

void TestOptionsRecord::writeReplaces_data()
{
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<bool>("exists");
    QTest::newRow("first run") << QByteArray() << false;
    QTest::newRow("over a record") << laidOut(0, "thunar", 0, "a.qly") << true;
    // The result must be 30 bytes long, with nothing of the 100 old bytes left behind it.
    QTest::newRow("over a longer file") << QByteArray(100, 'x') << true;
    QTest::newRow("over an empty file") << QByteArray() << true;
}

void TestOptionsRecord::writeReplaces()
{
    QFETCH(QByteArray, previous);
    QFETCH(bool, exists);
    if (exists)
        putFile(m_file, bytes(previous));
    const TOptionsRecord r = record(1, "nautilus", 1, "mycat.qly");
    const OptionsWriteResult result = writeOptionsFile(r, m_file);
    QVERIFY2(bool(result), result.reason.c_str());
    QCOMPARE(result.error, 0);
    QCOMPARE(QByteArray::fromStdString(readAll(m_file)), laidOut(1, "nautilus", 1, "mycat.qly"));
    // A leftover temporary file would appear here as a second name.
    QCOMPARE(entries(m_dir), QStringList{"options.dat"});
    const OptionsFileRead read = readOptionsFile(m_file);
    QVERIFY(read.opened);
    QCOMPARE(read.record, r);
}

void TestOptionsRecord::writeKeepsModeAndLink()
{
    // The file is replaced, not rewritten: its rights must come along, and a link
    // must keep pointing at the file it named.
    QVERIFY(std::filesystem::create_directory(m_dir + "/real"));
    const std::string real = m_dir + "/real/opts.dat";
    putFile(real, "old");
    QCOMPARE(::chmod(real.c_str(), 0640), 0);
    // The link target is relative and so resolves against the directory holding the link, not the
    // working directory.
    std::filesystem::create_symlink("real/opts.dat", m_file);

    QVERIFY(bool(writeOptionsFile(record(1, "", 0, "b.qly"), m_file)));
    QVERIFY(std::filesystem::is_symlink(m_file));
    QCOMPARE(QByteArray::fromStdString(readAll(real)), laidOut(1, "", 0, "b.qly"));
    struct stat st {};
    QCOMPARE(::stat(real.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    // Listing the target's directory shows that nothing stays behind next to the real file either.
    QCOMPARE(entries(m_dir + "/real"), QStringList{"opts.dat"});
}

void TestOptionsRecord::writeFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing directory") << "missing directory" << ENOENT << "No such file or directory";
    // The directory is writable here, so a rename alone would succeed; the write has to respect
    // the file's own mode.
    QTest::newRow("read-only file") << "read-only file" << EACCES << "Permission denied";
    QTest::newRow("read-only directory") << "read-only directory" << EACCES << "Permission denied";
    QTest::newRow("disk full") << "disk full" << ENOSPC << "No space left on device";
    QTest::newRow("directory in the way") << "directory in the way" << EISDIR << "Is a directory";
}

void TestOptionsRecord::writeFaults()
{
    QFETCH(QString, fault);
    QFETCH(int, error);
    QFETCH(QString, reason);

    const std::string previous = bytes(laidOut(0, "thunar", 0, "old.qly"));
    const TOptionsRecord r = record(1, "nautilus", 1, "new.qly");
    std::string path = m_file;
    OptionsWriteResult got;
    if (fault == "missing directory") {
        path = m_dir + "/nosuch/options.dat";
        got = writeOptionsFile(r, path);
    } else if (fault == "directory in the way") {
        QVERIFY(std::filesystem::create_directory(m_file));
        got = writeOptionsFile(r, path);
    } else {
        putFile(m_file, previous);
        if (fault == "read-only file") {
            QCOMPARE(::chmod(m_file.c_str(), 0444), 0);
            got = writeOptionsFile(r, path);
        } else if (fault == "read-only directory") {
            QCOMPARE(::chmod(m_file.c_str(), 0644), 0);
            // Mode 0555 forbids creating or renaming entries but still lets other users pass
            // through, which the access check in the child relies on.
            QCOMPARE(::chmod(m_dir.c_str(), 0555), 0);
            got = writeAsOrdinaryUser(r, path);
            // Skipping leaves the directory read-only; cleanup restores its rights before removal.
            if (got.error == -1)
                QSKIP("cannot act as an ordinary user here");
            QCOMPARE(::chmod(m_dir.c_str(), 0700), 0);
        } else {
            // Simulates a full disk by returning ENOSPC at the Write step and 0 at the others. The
            // hook is cleared straight after the call, before a failing check can leave the
            // function and pass the fault on to later tests.
            ReplaceFault = [](const ReplaceFaultPoint& at) { return at.step == ReplaceStep::Write ? ENOSPC : 0; };
            got = writeOptionsFile(r, path);
            ReplaceFault = {};
        }
    }

    QVERIFY(!got);
    QCOMPARE(got.error, error);
    QCOMPARE(QString::fromStdString(got.reason), reason);
    // A missing parent directory must not be created by the attempt.
    if (fault == "missing directory") {
        QCOMPARE(entries(m_dir), QStringList{});
    } else if (fault == "directory in the way") {
        QVERIFY(std::filesystem::is_directory(m_file));
        QCOMPARE(entries(m_dir), QStringList{"options.dat"});
    } else {
        // After a failed write the old record is complete and no temporary file remains.
        QCOMPARE(readAll(m_file), previous);
        QCOMPARE(entries(m_dir), QStringList{"options.dat"});
    }
    // The next write goes through again.
    if (fault == "disk full")
        QVERIFY(bool(writeOptionsFile(r, path)));
}

// No application object is created, as these tests need no event loop. The moc output is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_APPLESS_MAIN(TestOptionsRecord)
#include "tst_optionsrecord.moc"
