// The Debian package as CPack builds it from this build tree: its name, its
// dependencies, the files it unpacks, and lintian's verdict.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A child process's outcome. A code of -1 stands for a program that did not start, did not end in
// time or crashed.
struct Run {
    int code = -1;
    QString out;
};

// Blocks until the program ends. When it cannot start or overruns, out carries a message made here
// instead of the program's output, so a caller can print out whatever went wrong.
Run run(const QString& program, const QStringList& args, const QString& dir = {})
{
    QProcess p;
    // Diagnostics sent to standard error land in out too, in the order written, so a failed check
    // can show them.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {-1, QStringLiteral("cannot start %1").arg(program)};
    if (!p.waitForFinished(400000)) {
        p.kill();
        // Waits for the killed child to go before p is destroyed.
        p.waitForFinished();
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    }
    // The exit code means something only after a normal exit; a crash gives -1 but keeps the
    // output.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// An empty result means not found.
QString tool(const char* name, const char* package)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        qWarning("%s not found: install the Debian package %s (scripts/deps.sh lists it)", name, package);
    return path;
}
} // namespace

// Qt Test runs initTestCase() first and skips the other slots if it fails. They only read the
// package and the unpacked tree it leaves, so none depends on another.
class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nameAndDependencies();
    void files_data();
    void files();
    void unpackedProgramRuns();
    void lintianFindsNothing();

private:
    // Both directories are deleted with the test object, so the package and its tree last for all
    // the tests.
    QTemporaryDir m_out;
    QTemporaryDir m_root;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    QVERIFY(m_out.isValid() && m_root.isValid());
    const QString cpack = tool("cpack", "cmake");
    const QString dpkg = tool("dpkg", "dpkg");
    QVERIFY(!cpack.isEmpty() && !dpkg.isEmpty());
    const Run arch = run(dpkg, {QStringLiteral("--print-architecture")});
    QCOMPARE(arch.code, 0);
    // The configuration comes from the build tree, but -B sends the package to the temporary
    // directory.
    const Run made = run(cpack, {QStringLiteral("--config"), QStringLiteral(QLY_BUILD_DIR "/CPackConfig.cmake"),
                                 QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), m_out.path()});
    QVERIFY2(made.code == 0, qPrintable(made.out));
    // dpkg ends its answer with a newline, hence trimmed(): "amd64\n" gives a name ending in
    // "_amd64.deb".
    m_deb = m_out.filePath(QStringLiteral("quillery_" QLY_VERSION "_") + arch.out.trimmed() + QStringLiteral(".deb"));
    QVERIFY2(QFileInfo(m_deb).isFile(), qPrintable(made.out));
    // Unpacked into a throw-away root, as dpkg would lay it out.
    const Run unpacked = run(dpkg, {QStringLiteral("-x"), m_deb, m_root.path()});
    QVERIFY2(unpacked.code == 0, qPrintable(unpacked.out));
}

void TestPackage::nameAndDependencies()
{
    const QString dpkgDeb = tool("dpkg-deb", "dpkg");
    // Asked for a single field, dpkg-deb prints its bare value. The exit code is dropped, so a
    // failed call shows up as a value that does not match.
    auto field = [&](const char* name) {
        return run(dpkgDeb, {QStringLiteral("-f"), m_deb, QString::fromLatin1(name)}).out.trimmed();
    };
    QCOMPARE(field("Package"), QStringLiteral("quillery"));
    QCOMPARE(field("Version"), QStringLiteral(QLY_VERSION));
    // The names are sought as substrings, so version bounds and suffixes do not matter:
    // "libglib2.0-0t64 (>= 2.80)" satisfies "libglib2.0-0".
    const QString depends = field("Depends");
    // Found by dpkg-shlibdeps from the libraries the program links, plus the SVG plugins it loads.
    for (const char* lib : {"libc6", "libstdc++6", "libqt6widgets6", "libqt6gui6", "libqt6core6", "libglib2.0-0", "libqt6svg6"})
        QVERIFY2(depends.contains(QLatin1String(lib)), qPrintable(lib + QStringLiteral(" missing from: ") + depends));
}

// One row for each path, so a missing file is reported by name. The paths have no leading slash
// because filePath() joins only relative ones to the root.
void TestPackage::files_data()
{
    QTest::addColumn<QString>("path");
    for (const char* p :
         {"usr/bin/quillery", "usr/share/applications/quillery.desktop", "usr/share/mime/packages/quillery.xml",
          "usr/share/metainfo/io.github.quillery.Quillery.metainfo.xml", "usr/share/icons/hicolor/48x48/apps/quillery.png",
          "usr/share/icons/hicolor/scalable/apps/quillery.svg",
          "usr/share/icons/hicolor/scalable/mimetypes/application-x-quillery-catalog.svg", "usr/share/quillery/qly.hlp",
          "usr/share/quillery/qly.de.hlp", "usr/share/quillery/qly.fr.hlp", "usr/share/quillery/sample.qly",
          "usr/share/doc/quillery/License.txt", "usr/share/doc/quillery/copyright", "usr/share/doc/quillery/changelog.gz",
          "usr/share/man/man1/quillery.1.gz"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestPackage::files()
{
    QFETCH(QString, path);
    const QFileInfo f(m_root.filePath(path));
    QVERIFY2(f.isFile() && f.size() > 0, qPrintable(path));
    // What the databases of the system make from these belongs to the system, not to the package.
    QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("usr/share/mime/mime.cache"))));
    QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("usr/share/applications/mimeinfo.cache"))));
}

void TestPackage::unpackedProgramRuns()
{
    const Run r = run(m_root.filePath(QStringLiteral("usr/bin/quillery")), {QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    // The newline closes the version: with 1.2 expected, "quillery 1.20" fails. Further lines may
    // follow.
    QVERIFY2(r.out.startsWith(QStringLiteral("quillery " QLY_VERSION "\n")), qPrintable(r.out));
}

// The one tag a build without the optimiser must have.
static bool unfortified(const QString& line)
{
#ifdef QLY_UNFORTIFIED_BUILD
    // The trailing space ends the tag's name, so a longer tag that begins alike is not excused.
    return line.startsWith(QLatin1String("I: quillery: hardening-no-fortify-functions "));
#else
    Q_UNUSED(line);
    return false;
#endif
}

// The verdict is read from the output lines by their severity letter; the exit code only shows
// whether lintian itself worked.
void TestPackage::lintianFindsNothing()
{
    const QString lintian = tool("lintian", "lintian");
    QVERIFY(!lintian.isEmpty());
    // Not even an informational tag: the hardening ones are only that.
    const Run r = run(lintian, {QStringLiteral("--no-cfg"), QStringLiteral("--display-info"), m_deb});
    QStringList errors;
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        for (const char* kind : {"E: ", "W: ", "I: "})
            if (line.startsWith(QLatin1String(kind)) && !unfortified(line))
                errors << line;
    // Logged on success as well, so an excused tag stays visible.
    qInfo("%s", qPrintable(r.out.trimmed()));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // Its own failure, not a verdict on the package, must not pass for one.
    QVERIFY2(r.code == 0 || r.code == 1 || r.code == 2, qPrintable(r.out));
}

// No display is needed: the test itself opens no window and runs the program as a child process.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
