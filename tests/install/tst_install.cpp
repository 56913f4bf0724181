// Installs the built program into a fresh prefix and checks what lands in the
// freedesktop places, with the freedesktop validators where they decide.
#include "settings/InstalledFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

namespace {
// Outcome of one external command. The code stays -1 when the command could not be started, ran
// too long or crashed, so a test that asks for code 0 rejects those cases too.
struct Run {
    int code = -1;
    QString output;
};

// Runs a command to its end and blocks meanwhile. Standard error is merged into the output, so a
// test can print one text that holds whatever the tool complained of. Failures of the run itself
// come back as a message in that same output, with code -1.
Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000))
        return {-1, QStringLiteral("cannot start %1").arg(program)};
    // Two minutes cover the slowest caller, the install. On timeout the process is killed and
    // waited for, so that it is not still running when the QProcess goes out of scope.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    // After a crash exitCode() means nothing, so only a normal exit passes its code on.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Looks the program up on PATH. A missing one gives an empty path and a warning that names the
// package; the callers check for the empty path, so a missing validator fails the test instead of
// skipping it.
QString tool(const char* name, const char* package)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        qWarning("%s not found: install the Debian package %s (scripts/deps.sh lists it)", name, package);
    return path;
}

// Value of a key in the [Desktop Entry] group, read by hand: QSettings
// would take the semicolon lists apart.
QString desktopValue(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The equals sign is part of the prefix, so asking for "Name" matches "Name=" but neither
    // "Name[de]=" nor a longer key. The first matching line wins.
    const QString prefix = key + QLatin1Char('=');
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString l = QString::fromUtf8(line);
        if (l.startsWith(prefix))
            return l.mid(prefix.size());
    }
    // A file that cannot be opened and a key that is not there both give a null string.
    return {};
}
} // namespace

// All tests share one installed tree, made once and read in place. What a test has to write goes
// into temporary directories of its own, so no test depends on what another left behind.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void programAndData();
    void programFindsItsFiles();
    void icons_data();
    void icons();
    void desktopEntry();
    void catalogType_data();
    void catalogType();
    void metainfo();
    void translatedTexts();
    void sampleCatalog();
    void translations();

private:
    // Holds the installed tree for as long as the test object lives; it is deleted with it.
    QTemporaryDir m_prefix;
    QString share() const { return m_prefix.filePath(QStringLiteral("share")); }
};

// Qt Test calls this once before the other slots and runs none of them if it fails, so they can
// take a completed install for granted. It runs the real install step of the build directory, with
// only the prefix changed.
void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    const Run r = run(QStringLiteral(QLY_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(QLY_BUILD_DIR), QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(r.code == 0, qPrintable(r.output));
}

void TestInstall::programAndData()
{
    const QFileInfo program(m_prefix.filePath(QStringLiteral("bin/quillery")));
    QVERIFY(program.isFile());
    QVERIFY(program.isExecutable());
    // Present only once the sources hold them.
    const struct {
        const char* source;
        const char* installed;
    } optional[] = {{"data/qly.hlp", "share/quillery/qly.hlp"},
                    {"data/qly.de.hlp", "share/quillery/qly.de.hlp"},
                    {"data/qly.fr.hlp", "share/quillery/qly.fr.hlp"},
                    {"License.txt", "share/doc/quillery/License.txt"}};
    for (const auto& o : optional) {
        const QString src = QStringLiteral(QLY_SOURCE_DIR "/") + QLatin1String(o.source);
        // A file the sources lack is passed over. For the others the sizes are compared: QFileInfo
        // gives 0 for a file that does not exist, so a file that was not installed shows up as a
        // difference from its source, just as a cut-off one does.
        if (QFileInfo::exists(src))
            QVERIFY2(QFileInfo(m_prefix.filePath(QLatin1String(o.installed))).size() == QFileInfo(src).size(),
                     o.installed);
    }
}

// The installed program finds its help file and licence where they were
// installed, started from a directory that holds neither.
void TestInstall::programFindsItsFiles()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString oldCwd = QDir::currentPath();
    // The lookups below run from an empty directory, so a hit cannot come from the working
    // directory.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QString bin = m_prefix.filePath(QStringLiteral("bin"));
    const QString help = FindInstalledFile(HelpFileCandidates(QStringLiteral("qly.hlp"), bin));
    const QString license = FindInstalledFile(LicenseFileCandidates(bin));
    // A German desktop's help, and English for a language the help lacks.
    const QString german = FindInstalledFile(
        HelpFileCandidates(QStringLiteral("qly.hlp"), bin, HelpLanguages({QStringLiteral("de-AT"), QStringLiteral("de")})));
    const QString italian =
        FindInstalledFile(HelpFileCandidates(QStringLiteral("qly.hlp"), bin, HelpLanguages({QStringLiteral("it-IT")})));
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the later tests in a directory that is about to be deleted.
    QDir::setCurrent(oldCwd);
    QCOMPARE(help, QDir(share()).absoluteFilePath(QStringLiteral("quillery/qly.hlp")));
    QCOMPARE(german, QDir(share()).absoluteFilePath(QStringLiteral("quillery/qly.de.hlp")));
    // Italian has no help file of its own, so the search must fall back to the very file found
    // when no language was given.
    QCOMPARE(italian, help);
    QCOMPARE(license, QDir(share()).absoluteFilePath(QStringLiteral("doc/quillery/License.txt")));
}

void TestInstall::icons_data()
{
    QTest::addColumn<int>("size");
    for (int s : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d", s) << s;
}

void TestInstall::icons()
{
    QFETCH(int, size);
    // arg() replaces both places of %1 at once: size 48 gives "48x48".
    const QString png = share() + QStringLiteral("/icons/hicolor/%1x%1/apps/quillery.png").arg(size);
    QImageReader reader(png);
    QVERIFY2(reader.canRead(), qPrintable(png));
    QCOMPARE(reader.format(), QByteArray("png"));
    // The size is read from the picture itself, so an icon installed in the directory of another
    // size is caught.
    QCOMPARE(reader.size(), QSize(size, size));
    QVERIFY(QFileInfo(share() + QStringLiteral("/icons/hicolor/scalable/apps/quillery.svg")).size() > 0);
}

void TestInstall::desktopEntry()
{
    const QString entry = share() + QStringLiteral("/applications/quillery.desktop");
    QVERIFY(QFileInfo::exists(entry));
    const QString validator = tool("desktop-file-validate", "desktop-file-utils");
    QVERIFY(!validator.isEmpty());
    const Run r = run(validator, {entry});
    // The validator can print warnings and still exit with 0, so silence is asked for as well.
    QVERIFY2(r.code == 0 && r.output.trimmed().isEmpty(), qPrintable(r.output));
    // What the entry names must be what was installed.
    QCOMPARE(desktopValue(entry, QStringLiteral("Exec")), QStringLiteral("quillery --from-desktop %f"));
    QCOMPARE(desktopValue(entry, QStringLiteral("MimeType")), QStringLiteral("application/x-quillery-catalog;"));
    // The icon's name is taken from the entry and then looked for among the installed files, so
    // renaming only one of the two fails here. An empty name fails too, as there is no file called
    // just ".svg".
    const QString icon = desktopValue(entry, QStringLiteral("Icon"));
    QVERIFY(QFileInfo::exists(share() + QStringLiteral("/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg")));
}

void TestInstall::catalogType_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("by its name") << "holiday photos.qly";
    // Both rows write the same bytes. This name lacks the .qly ending, so the type has to be
    // recognised from the start of the content.
    QTest::newRow("by its content") << "catalog.bak";
}

// In a private desktop that knows only what was installed: the file manager's
// way (gio open) finds the catalog's type and starts the program the desktop
// entry names, with the catalog's path. "quillery" on PATH is a stand-in
// that writes down how it was started.
void TestInstall::catalogType()
{
    QFETCH(QString, name);
    QTemporaryDir desk;
    QVERIFY(desk.isValid());
    QVERIFY(QDir().mkpath(desk.filePath(QStringLiteral("bin"))));
    // The link gives the recorder the name that the desktop entry's Exec line starts.
    QVERIFY(QFile::link(QStringLiteral(QLY_RECORDER), desk.filePath(QStringLiteral("bin/quillery"))));
    const QString catalog = desk.filePath(name);
    {
        QFile f(catalog);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is given because the data contains zero bytes, at which QByteArray would
        // otherwise stop. It counts 1 byte, 20 letters and spaces, 1 byte and 4 zeros: 26.
        QVERIFY(f.write(QByteArray("\x14Virtual Folders File\x0a\0\0\0\0", 26)) == 26);
    }
    const QString record = desk.filePath(QStringLiteral("record"));
    // Starts empty rather than as a copy of the caller's environment, so the settings of the
    // desktop the tests run on do not reach gio. Each variable it needs has to be added here.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), desk.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), desk.path());
    // The installed share directory is the only system data directory, so neither the file type
    // nor the desktop entry can come from the machine's own.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), share());
    env.insert(QStringLiteral("XDG_DATA_HOME"), desk.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), desk.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), desk.filePath(QStringLiteral("sysconfig")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), desk.filePath(QStringLiteral("cache")));
    // Keeps GIO to plain local files, without the desktop's virtual file system service.
    env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    env.insert(QStringLiteral("QLY_RECORD_FILE"), record);
    const QString gio = tool("gio", "libglib2.0-bin");
    QVERIFY(!gio.isEmpty());
    auto gioRun = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(gio, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAll());
    };
    // Checked before opening, so that a type that is not recognised is told apart from a program
    // that is not started.
    QVERIFY2(gioRun({QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"), catalog})
                 .contains(QStringLiteral("application/x-quillery-catalog")),
             "the installed type does not know the catalog");
    const QString said = gioRun({QStringLiteral("open"), catalog});
    // gio may return before the program it launched has written its record, so the file is polled
    // for up to 10 seconds. If it never appears, what gio printed is the failure message.
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000), qPrintable(said));
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray all = f.readAll();
    // The record separates the arguments with zero bytes. A closing zero is dropped first, since
    // split() would turn it into an empty fourth element.
    if (all.endsWith('\0'))
        all.chop(1);
    QCOMPARE(all.split('\0'), (QList<QByteArray>{"quillery", "--from-desktop", QFile::encodeName(catalog)}));
}

void TestInstall::metainfo()
{
    const QString file = share() + QStringLiteral("/metainfo/io.github.quillery.Quillery.metainfo.xml");
    QVERIFY(QFileInfo::exists(file));
    const QString validator = tool("appstreamcli", "appstream");
    QVERIFY(!validator.isEmpty());
    // Without the network the result does not hang on whether the addresses in the file can be
    // reached.
    const Run r = run(validator, {QStringLiteral("validate"), QStringLiteral("--no-net"), file});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    // These are comparisons of raw text, not of parsed XML: a different spacing or quoting of the
    // same element would fail as well.
    QVERIFY(xml.contains("<id>io.github.quillery.Quillery</id>"));
    // The launchable names the installed desktop entry.
    QVERIFY(xml.contains("<launchable type=\"desktop-id\">quillery.desktop</launchable>"));
    QVERIFY(xml.contains("<mediatype>application/x-quillery-catalog</mediatype>"));
    QVERIFY(QFileInfo::exists(share() + QStringLiteral("/applications/quillery.desktop")));
}

// What the desktop shows of the program before it runs (its menus, the
// software centre) speaks the program's languages too: every text in each.
void TestInstall::translatedTexts()
{
    const QSet<QString> languages{QStringLiteral("de"), QStringLiteral("fr")};

    // The desktop entry: Name[de]= beside Name=, and so on.
    QFile entry(share() + QStringLiteral("/applications/quillery.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QHash<QString, QSet<QString>> translated;
    // Captures key, language and value: "Name[de]=X" gives "Name", "de" and "X", while "Name=X"
    // leaves the second part empty and is skipped below, like group headers and blank lines.
    const QRegularExpression line(QStringLiteral("^([A-Za-z]+)(?:\\[([^\\]]+)\\])?=(.*)$"));
    for (const QByteArray& raw : entry.readAll().split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw));
        if (!m.hasMatch() || m.captured(2).isEmpty())
            continue;
        QVERIFY2(!m.captured(3).trimmed().isEmpty(), raw.constData());
        translated[m.captured(1)] << m.captured(2);
    }
    for (const char* key : {"Name", "GenericName", "Comment", "Keywords"})
        QCOMPARE(translated.value(QLatin1String(key)), languages);
    // Together with the loop above this means that exactly those four keys are translated: a fifth
    // key with a language fails here.
    QCOMPARE(translated.size(), 4);

    // The AppStream file: each text element is followed by its translations,
    // <p xml:lang="de"> after its <p>, and none stands alone.
    QFile meta(share() + QStringLiteral("/metainfo/io.github.quillery.Quillery.metainfo.xml"));
    QVERIFY(meta.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&meta);
    const QSet<QString> texts{QStringLiteral("name"), QStringLiteral("summary"), QStringLiteral("p"), QStringLiteral("li")};
    QString source, sourceTag;
    QSet<QString> seen;
    int groups = 0;
    // Ends the current group, a source text and the languages seen after it, and checks that the
    // languages are complete. Both variables are emptied first, so a call with no open group, such
    // as the one at the first element, checks nothing.
    const auto close = [&] {
        const QString done = std::exchange(source, QString());
        const QSet<QString> got = std::exchange(seen, {});
        if (!done.isEmpty())
            QVERIFY2(got == languages, qPrintable(sourceTag + QStringLiteral(": ") + done));
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString tag = xml.name().toString();
        // Another element ends the group, too. As no source is open afterwards, a translation that
        // comes next counts as standing alone and fails.
        if (!texts.contains(tag)) {
            close();
            continue;
        }
        const QString lang = xml.attributes().value(QStringLiteral("xml:lang")).toString();
        // Reads on to the closing tag. A child element inside the text is an error to the reader,
        // which ends the loop and is reported by the hasError() check. simplified() evens out line
        // breaks and indentation, so that texts compare by their words.
        const QString text = xml.readElementText().simplified();
        QVERIFY2(!text.isEmpty(), qPrintable(tag));
        if (lang.isEmpty()) {
            close();
            source = text;
            sourceTag = tag;
            ++groups;
        } else {
            QVERIFY2(!source.isEmpty() && tag == sourceTag, qPrintable(lang + QStringLiteral(": ") + text));
            QVERIFY2(!seen.contains(lang), qPrintable(lang + QStringLiteral(": ") + text));
            // A translation equal to its source is taken for one that was never done; only a name
            // may be the same in every language.
            QVERIFY2(text != source || tag == QLatin1String("name"), qPrintable(lang + QStringLiteral(": ") + text));
            seen << lang;
        }
    }
    // No element follows the last group to end it, so it is checked here.
    close();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(groups > 2); // at least the name, the summary and a paragraph were read

    // The catalog's file type: the file manager shows its comment as the type's name.
    QFile mime(share() + QStringLiteral("/mime/packages/quillery.xml"));
    QVERIFY(mime.open(QIODevice::ReadOnly));
    QXmlStreamReader types(&mime);
    QString english;
    QSet<QString> comments;
    while (!types.atEnd()) {
        types.readNext();
        if (!types.isStartElement() || types.name() != QLatin1String("comment"))
            continue;
        const QString lang = types.attributes().value(QStringLiteral("xml:lang")).toString();
        const QString text = types.readElementText().simplified();
        QVERIFY2(!text.isEmpty(), qPrintable(lang));
        if (lang.isEmpty()) {
            english = text;
            continue;
        }
        // Here no exception is made for equal texts: the type's description has to differ from the
        // English one in each language.
        QVERIFY2(text != english, qPrintable(lang + QStringLiteral(": ") + text));
        comments << lang;
    }
    QVERIFY2(!types.hasError(), qPrintable(types.errorString()));
    QVERIFY(!english.isEmpty());
    QCOMPARE(comments, languages);
}

void TestInstall::sampleCatalog()
{
    // A file that cannot be opened reads as empty. That is why the shipped file is first checked
    // not to be empty: otherwise two missing files would count as equal.
    const auto bytes = [](const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray shipped = bytes(QStringLiteral(QLY_SOURCE_DIR "/data/sample.qly"));
    QVERIFY(!shipped.isEmpty());
    QCOMPARE(bytes(share() + QStringLiteral("/quillery/sample.qly")), shipped);
    // The committed file must be what its generator writes today: a change to
    // the generator or to the writer that was not followed by a rerun shows here.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("sample.qly"));
    // The generator writes to a temporary path, so the committed file is not touched by the test.
    const Run r = run(QStringLiteral(QLY_MAKE_SAMPLE), {fresh});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    QVERIFY2(bytes(fresh) == shipped, "data/sample.qly is stale: rerun qly_make_sample (see tools/make_sample.cpp)");
}

// Every compiled translation is installed, and the installed program,
// started elsewhere, finds it there.
void TestInstall::translations()
{
    const QDir built(QStringLiteral(QLY_BUILD_DIR "/translations"));
    const QStringList qm = built.entryList({QStringLiteral("quillery_*.qm")}, QDir::Files);
    // Without this an empty list, from a wrong directory for example, would let the loop pass
    // without checking a single file.
    QVERIFY(qm.contains(QStringLiteral("quillery_de.qm")));
    for (const QString& f : qm) {
        if (f == QLatin1String("quillery_en.qm"))
            continue; // compiled into the program
        QVERIFY2(QFileInfo(share() + QStringLiteral("/quillery/translations/") + f).size() ==
                     QFileInfo(built.filePath(f)).size(),
                 qPrintable(f));
    }
    QTemporaryDir elsewhere;
    QProcess p;
    // Here the caller's environment is kept and only the language is set on top, so that the
    // program runs as it would for a German user of this machine.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(elsewhere.path());
    p.start(m_prefix.filePath(QStringLiteral("bin/quillery")), {QStringLiteral("--help")});
    // With --help the program has to print and end by itself; if it stays open, the wait fails
    // after 30 seconds.
    QVERIFY(p.waitForFinished(30000));
    const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
    // The German sentence shows that the translation was loaded, not merely installed.
    QVERIFY2(help.contains(QStringLiteral("Quillery führt einen Katalog virtueller Ordner.")), qPrintable(help));
}

// Runs on a QCoreApplication, so these tests need no display; reading the icons' format and size
// works without one.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
