// The program in other languages: the shipped translations are complete and
// well formed, the desktop's language is the one shown, the windows speak it,
// access letters do not clash, and the window mirrors for right-to-left.
#include "support/AppFixture.h"

#include "app/MsgBox.h"
#include "catalog/CatalogFile.h"
#include "catalog/QtText.h"
#include "catalog/Openf.h"
#include "catalog/Savef.h"
#include "mainwin/Addf.h"
#include "mainwin/Editf.h"
#include "mainwin/FindBar.h"
#include "mainwin/Main.h"
#include "mainwin/RelinkForm.h"
#include "report/Infof.h"
#include "report/Rdonef.h"
#include "report/Reportf.h"
#include "settings/Aboutf.h"
#include "settings/HelpViewer.h"
#include "settings/Optionsf.h"
#include "settings/Translations.h"
#include "shell/Filef.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QXmlStreamReader>

namespace {

// The compiled .qm files come from the build tree and the .ts files from the source tree, so the
// tests depend on no installed copy.
const QString BuildTranslations = QStringLiteral(QLY_BUILD_DIR "/translations");
const QString SourceTranslations = QStringLiteral(QLY_SOURCE_DIR "/translations");

// The languages found in the build tree. The tests that take their rows from here cover a new
// language as soon as it is built.
QStringList shipped() { return ShippedLanguages({BuildTranslations}); }

// The translators of one language for the length of a test; English after it.
struct Language {
    // Tests declare this before their AppFixture, so the translators and the direction are set
    // while the fixture is built, and are taken back only after the fixture is destroyed.
    explicit Language(const QString& language, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        InstallTranslators({language}, {BuildTranslations});
        QGuiApplication::setLayoutDirection(direction);
    }
    ~Language()
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        // Empty lists take the translators off again, so the next test starts with the English
        // texts.
        InstallTranslators({}, {});
    }
    // A copy would remove the translators when it is destroyed, while the first object still
    // counts on them.
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
};

// The access letter of a text ("Save &as..." gives 'a'), or none; "&&" is an ampersand.
QChar accessLetter(const QString& text)
{
    // Stopping one short of the end leaves out a lone "&" in last place, which has no letter after
    // it, and an empty text ends the loop at once.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            // Steps over the second ampersand as well, or it would be taken for the start of an
            // access letter. "R&&D &Save" thus gives 's', not 'd'.
            ++i;
            continue;
        }
        // Lower case, so that "&Save" and "Close &src" are found to share a letter.
        return text[i + 1].toLower();
    }
    return {};
}

struct Entry {
    QString text;
    QString where;
};

// Entries that share an access letter, as "letter: text, text".
QStringList clashes(const QList<Entry>& entries)
{
    // Entries without an access letter are left out of the map, as they cannot clash. The map is
    // sorted by letter, so the report has a steady order: "&Save", "&Open" and "&Sort" give "s:
    // &Save, &Sort".
    QMap<QChar, QStringList> byLetter;
    for (const Entry& e : entries)
        if (const QChar c = accessLetter(e.text); !c.isNull())
            byLetter[c] << e.text;
    QStringList out;
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
        if (it.value().size() > 1)
            out << QStringLiteral("%1: %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
    return out;
}

// The texts of a window's own controls, not those of the dialogs or menus it owns.
QList<Entry> controlTexts(QWidget* window)
{
    // Hidden controls are taken too, since one that is shown later can clash as well.
    QList<Entry> out;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // findChildren goes down into owned dialogs and menus, which are windows of their own with
        // their own access letters.
        if (w->window() != window)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            out << Entry{b->text(), w->objectName()};
        else if (auto* l = qobject_cast<QLabel*>(w))
            out << Entry{l->text(), w->objectName()};
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            out << Entry{g->title(), w->objectName()};
    }
    return out;
}

// Reads the global form pointers at each call, so it belongs in a test while its AppFixture lives.
// TRelinkForm has no such pointer and is tested separately.
QList<QWidget*> dialogs()
{
    return {AddForm, OpenForm, SaveForm, EditForm, FileForm, InfoForm, ReportForm, RDoneForm, AboutForm, OptionsForm};
}

// The controls of a window that do not lie wholly inside their parents.
QStringList outsideParents(QWidget* window)
{
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show if the window did, so a control hidden
        // on purpose is skipped; such a one may never have been laid out.
        if (w->isWindow() || !w->isVisibleTo(window) || w->window() != window)
            continue;
        // Not null here: the control was found below the window and is not a window itself.
        const QWidget* parent = w->parentWidget();
        // A control's geometry is in its parent's coordinates, where the parent's rect starts at
        // 0,0. In a parent 100 wide, a control at x 90 and 20 wide is reported, and so is one at x
        // -5.
        if (!parent->rect().contains(w->geometry()))
            faults << QStringLiteral("%1 (%2) at %3,%4 %5x%6 outside %7 of %8x%9")
                          .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(parent->objectName())
                          .arg(parent->width())
                          .arg(parent->height());
    }
    return faults;
}

// The placeholders of a text (%1, %2, %n, %Ln), sorted.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%L?(\\d+|n)"));
    QStringList found;
    // The 'L' is dropped so that %Ln and %n count as the same placeholder. Sorting lets a
    // translation change the word order: "%2 in %1" and "%1: %2" both give %1, %2. Repeats are
    // kept, so using one twice is a difference.
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured(0).remove(QLatin1Char('L'));
    found.sort();
    return found;
}

// One entry of a .ts file. An empty type means that the translation is finished; an ordinary entry
// has one form, a numerus entry as many as its language needs.
struct Message {
    QString context, source;
    bool numerus = false;
    QString type;      // of the translation: "unfinished", "vanished", "obsolete" or none
    QStringList forms; // the translation, or its plural forms
};

// Sets the error only on failure and leaves it alone otherwise, so the caller passes in an empty
// string. After an XML error the messages read up to then are still returned.
QList<Message> readTs(const QString& file, QString* error)
{
    QList<Message> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return out;
    }
    QXmlStreamReader xml(&f);
    // A context's name comes before its messages in the file, so the last name read holds for each
    // message until the next one.
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name"))
            context = xml.readElementText();
        else if (name == QLatin1String("message")) {
            // Starts afresh for each message; otherwise the forms of the one before would be
            // carried over.
            m = Message{context, {}, xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes"), {}, {}};
        } else if (name == QLatin1String("source"))
            m.source = xml.readElementText();
        else if (name == QLatin1String("translation")) {
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            // The text of an ordinary translation stands directly in the element, while a plural
            // one has a child element for each form. readElementText reports an error when it
            // meets a child element, so the two need separate ways.
            if (!m.numerus)
                m.forms << xml.readElementText();
            else
                while (xml.readNextStartElement())
                    m.forms << xml.readElementText();
            // The source comes before the translation in a message, so the entry is complete at
            // this point.
            out << m;
        }
    }
    // atEnd is also true after an error, so a broken file ends the loop like a whole one and has
    // to be told apart here.
    if (xml.hasError())
        *error = xml.errorString();
    return out;
}

// Runs lupdate over the sources into a copy of a .ts file, as the build's
// update_translations does, so that a text added since the file was last
// updated shows as unfinished.
QString updatedCopy(const QString& ts, const QString& dir, QString* error)
{
    // The copy lies in the caller's folder, which must outlast its use; lupdate writes to it and
    // the source tree stays as it is.
    const QString copy = QDir(dir).filePath(QFileInfo(ts).fileName());
    QFile::copy(ts, copy);
    // The copy takes over the permissions of its source, which may be read-only, and lupdate has
    // to write to it.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // With -no-obsolete, entries whose text has gone from the sources are dropped from the copy,
    // so what remains is what the program uses now.
    QStringList args{QStringLiteral(QLY_SOURCE_DIR "/src"),
                     QStringLiteral("-ts"),
                     copy,
                     QStringLiteral("-no-obsolete"),
                     QStringLiteral("-locations"),
                     QStringLiteral("none"),
                     QStringLiteral("-silent")};
    // The source texts are English already, so the English file needs entries only for plurals.
    // Without this option lupdate would add all other texts as unfinished.
    if (QFileInfo(ts).fileName() == QLatin1String("quillery_en.ts"))
        args << QStringLiteral("-pluralonly");
    QProcess lupdate;
    lupdate.start(QStringLiteral(QLY_LUPDATE), args);
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0)
        *error = QString::fromLocal8Bit(lupdate.readAllStandardError());
    return copy;
}

// A fresh program run with the environment changed, its standard output.
QString runProgram(const QStringList& args, const QMap<QString, QString>& env)
{
    QProcess p;
    // The environment is inherited so that the program can run at all, but the variables that
    // choose a language are removed; otherwise the tester's own language would decide the result.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& k :
         {QStringLiteral("LANGUAGE"), QStringLiteral("LC_ALL"), QStringLiteral("LC_MESSAGES"), QStringLiteral("LANG")})
        e.remove(k);
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(QLY_BUILD_DIR "/quillery"), args);
    // A program that does not start or does not end within 30 seconds gives an empty string, in
    // which the caller's search for a text fails.
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

// Most of these tests change translators or layout direction for the whole process, so they set
// their language themselves and put English back when done.
class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void tsFilesComplete_data();
    void tsFilesComplete();
    void languageChoice_data();
    void languageChoice();
    void desktopLanguage_data();
    void desktopLanguage();
    void plurals_data();
    void plurals();
    void pluralRules_data();
    void pluralRules();
    void germanWindows();
    void accessLetters_data();
    void accessLetters();
    void mirrored_data();
    void mirrored();
};

void TestTranslations::tsFilesComplete_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(SourceTranslations).entryList({QStringLiteral("quillery_*.ts")}, QDir::Files);
    // A wrong folder would give no rows and so nothing to check; requiring two known files makes
    // that a failure.
    QVERIFY(files.contains(QStringLiteral("quillery_de.ts")));
    QVERIFY(files.contains(QStringLiteral("quillery_en.ts")));
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << QDir(SourceTranslations).filePath(f);
}

// Every entry of every .ts file is translated, with the same placeholders and
// an access letter where the English has one, and lupdate finds nothing new.
void TestTranslations::tsFilesComplete()
{
    QFETCH(QString, file);
    // Lives to the end of the test, as the updated copy is read from it, and then removes the
    // copy.
    QTemporaryDir dir;
    QString error;
    const QString updated = updatedCopy(file, dir.path(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<Message> messages = readTs(updated, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!messages.isEmpty());
    const bool english = file.endsWith(QLatin1String("_en.ts"));
    QStringList faults;
    for (const Message& m : messages) {
        const QString where = m.context + QStringLiteral(": ") + m.source;
        // An unfinished entry is reported once and left there, since its empty text would only
        // bring further faults for the same cause.
        if (!m.type.isEmpty()) {
            faults << m.type + QStringLiteral(" ") + where;
            continue;
        }
        if (english && !m.numerus)
            faults << QStringLiteral("not a plural ") + where;
        // any_of is false for an empty list, so a translation with no forms at all needs the first
        // check.
        if (m.forms.isEmpty() ||
            std::any_of(m.forms.cbegin(), m.forms.cend(), [](const QString& f) { return f.isEmpty(); }))
            faults << QStringLiteral("empty ") + where;
        for (const QString& form : m.forms) {
            // A plural form may say the count in words ("one file").
            QStringList want = placeholders(m.source), got = placeholders(form);
            // Only the count may be left out of a plural form. "%1 of %Ln file(s) missing" is
            // reduced to %1 on both sides, so a form without %1 is still a fault.
            if (m.numerus) {
                want.removeAll(QStringLiteral("%n"));
                got.removeAll(QStringLiteral("%n"));
            }
            if (want != got)
                faults << QStringLiteral("placeholders differ in \"%1\" for ").arg(form) + where;
            // Only whether there is a letter is compared, not which: "Save &as..." may become
            // "Speichern &unter...".
            if (accessLetter(m.source).isNull() != accessLetter(form).isNull())
                faults << QStringLiteral("access letter differs in \"%1\" for ").arg(form) + where;
        }
    }
    // Faults are gathered over the whole file, so one run lists them all.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestTranslations::languageChoice_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("none") << QStringList{} << "en";
    QTest::newRow("C") << QStringList{"C"} << "en";
    QTest::newRow("POSIX") << QStringList{"POSIX"} << "en";
    // The order of preference counts: English comes first, so the German after it is not used
    // although it is there.
    QTest::newRow("English first") << QStringList{"en-US", "de-DE"} << "en";
    QTest::newRow("German") << QStringList{"de"} << "de";
    QTest::newRow("German of Austria") << QStringList{"de-AT"} << "de";
    // Both spellings have to work: "de-AT" with a hyphen, and this one with an underscore and an
    // encoding after it.
    QTest::newRow("German, glibc's spelling") << QStringList{"de_DE.UTF-8"} << "de";
    QTest::newRow("unknown, then German") << QStringList{"xx", "de"} << "de";
    QTest::newRow("unknown only") << QStringList{"pt-BR"} << "en";
    // Names with path parts are passed over like unknown languages, and the search goes on to the
    // plain "de" behind them.
    QTest::newRow("a path, then German") << QStringList{"../de", "de_AT/../../fr", "de"} << "de";
    // Below a folder of translations there is a German file by that path.
    QTest::newRow("a path to a file that is there") << QStringList{"xx_YY/x"} << "en";
}

void TestTranslations::languageChoice()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && QDir(dir.path()).mkdir(QStringLiteral("quillery_xx_YY")));
    // The German file is placed here so that, if the path were followed, the German texts below
    // would give it away.
    QVERIFY(QFile::copy(BuildTranslations + QStringLiteral("/quillery_de.qm"),
                        dir.filePath(QStringLiteral("quillery_xx_YY/x.qm"))));
    // The missing folder and the one without a German file at its top come first, so finding
    // German also shows that the search goes on to later folders.
    QCOMPARE(InstallTranslators(languages, {QStringLiteral("/nonexistent"), dir.path(), BuildTranslations}), chosen);
    const QString expected = chosen == QLatin1String("de") ? QStringLiteral("Ungültiges Dateiformat.")
                                                           : QStringLiteral("Invalid file format.");
    QCOMPARE(CoreText(InvalidFileFormat), expected);
    // Qt's own texts follow: the standard buttons.
    QMessageBox box;
    // The button takes its text when it is made, so the box has to come after the translators are
    // installed.
    box.setStandardButtons(QMessageBox::Yes);
    QCOMPARE(box.button(QMessageBox::Yes)->text(),
             chosen == QLatin1String("de") ? QStringLiteral("&Ja") : QStringLiteral("&Yes"));
    // Taking the translators off has to bring back the English text, which Language relies on at
    // the end of other tests.
    InstallTranslators({}, {});
    QCOMPARE(CoreText(InvalidFileFormat), QStringLiteral("Invalid file format."));
}

void TestTranslations::desktopLanguage_data()
{
    // Names and values in turn, two strings for each variable to set.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("description");
    const QString english = QStringLiteral("Quillery keeps a catalog of virtual folders.");
    const QString german = QStringLiteral("Quillery führt einen Katalog virtueller Ordner.");
    QTest::newRow("nothing set") << QStringList{} << english;
    QTest::newRow("LANGUAGE=de") << QStringList{"LANGUAGE", "de"} << german;
    QTest::newRow("LANG=de_DE.UTF-8") << QStringList{"LANG", "de_DE.UTF-8"} << german;
    QTest::newRow("LC_ALL=de_DE.UTF-8") << QStringList{"LC_ALL", "de_DE.UTF-8"} << german;
    QTest::newRow("LC_ALL=C") << QStringList{"LC_ALL", "C"} << english;
    // LANGUAGE goes before LANG, so English is shown although the locale is German.
    QTest::newRow("LANGUAGE=en, LANG=de") << QStringList{"LANGUAGE", "en", "LANG", "de_DE.UTF-8"} << english;
}

// The real program, from the build tree, finds its translations and takes the desktop's language.
void TestTranslations::desktopLanguage()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, description);
    QMap<QString, QString> env;
    for (qsizetype i = 0; i + 1 < environment.size(); i += 2)
        env.insert(environment[i], environment[i + 1]);
    // A new process is needed because the program takes its language from the environment it is
    // started with; this test's own process has been running too long for that.
    const QString help = runProgram({QStringLiteral("--help")}, env);
    QVERIFY2(help.contains(description), qPrintable(help));
}

void TestTranslations::plurals_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    // Context and source together are the key of the look-up, so these texts must match those in
    // the program to the letter. A text that is not found comes back as written, with "file(s)" in
    // it.
    const QByteArray missing = "%1 of %Ln file(s) missing";
    const QByteArray drop = "Drop %n file(s)";
    // Plain English goes through a translation too: only that turns "file(s)" into "file" or
    // "files".
    QTest::newRow("en 1 file") << "C" << QByteArray("TMainForm") << missing << 1 << "2 of 1 file missing";
    QTest::newRow("en 3 files") << "C" << QByteArray("TMainForm") << missing << 3 << "2 of 3 files missing";
    QTest::newRow("en drop 3") << "C" << QByteArray("TMainForm") << drop << 3 << "Drop 3 files";
    QTest::newRow("en 1 match") << "C" << QByteArray("TFindBar") << QByteArray("%Ln match(es)") << 1 << "1 match";
    // %Ln writes the count as the locale does, with a comma for thousands, where %n would give
    // 1200.
    QTest::newRow("en 1,200 matches") << "C" << QByteArray("TFindBar") << QByteArray("%Ln match(es)") << 1200
                                      << "1,200 matches";
    QTest::newRow("de 1 file") << "de" << QByteArray("TMainForm") << missing << 1 << "2 von 1 Datei fehlen";
    QTest::newRow("de 3 files") << "de" << QByteArray("TMainForm") << missing << 3 << "2 von 3 Dateien fehlen";
    QTest::newRow("de drop 1") << "de" << QByteArray("TMainForm") << drop << 1 << "1 Datei ablegen";
    QTest::newRow("de drop 3") << "de" << QByteArray("TMainForm") << drop << 3 << "3 Dateien ablegen";
    const QByteArray remove = "Remove %Ln missing file reference(s) from the catalog?";
    QTest::newRow("en remove 1") << "C" << QByteArray("TMainForm") << remove << 1
                                 << "Remove 1 missing file reference from the catalog?";
    QTest::newRow("en remove 1,000") << "C" << QByteArray("TMainForm") << remove << 1000
                                     << "Remove 1,000 missing file references from the catalog?";
    const QByteArray relink = "%1 of %Ln reference(s) in this folder would change";
    QTest::newRow("en 1 reference") << "C" << QByteArray("TRelinkForm") << relink << 1
                                    << "2 of 1 reference in this folder would change";
    QTest::newRow("en 7 references") << "C" << QByteArray("TRelinkForm") << relink << 7
                                     << "2 of 7 references in this folder would change";
    QTest::newRow("de 7 references") << "de" << QByteArray("TRelinkForm") << relink << 7
                                     << "2 von 7 Verweisen in diesem Ordner würden sich ändern";
}

void TestTranslations::plurals()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(int, n);
    QFETCH(QString, expected);
    const Language l(language);
    QString text = QCoreApplication::translate(context.constData(), source.constData(), nullptr, n);
    // translate fills in the count only and leaves %1 to the caller. With n = 3, "%1 of %Ln
    // file(s) missing" becomes "%1 of 3 files missing" and then "2 of 3 files missing". Texts
    // without %1 skip this, as arg would warn about a missing marker.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(2);
    QCOMPARE(text, expected);
}

void TestTranslations::pluralRules_data()
{
    QTest::addColumn<QString>("language");
    for (const QString& l : shipped())
        QTest::newRow(qPrintable(l)) << l;
}

// In every shipped language a count of 1 and one of 3 give texts with the
// count in them, and the two differ where the language's nouns do ("file").
void TestTranslations::pluralRules()
{
    QFETCH(QString, language);
    const Language l(language);
    // Numbers at which plural rules part: some languages use the singular for 0, some have a form
    // for 2 or 3, and some treat 21 like 1. 1000 brings in the thousands separator.
    for (int n : {0, 1, 2, 3, 21, 1000}) {
        const QString count = QLocale().toString(n);
        const QString drop = QCoreApplication::translate("TMainForm", "Drop %n file(s)", nullptr, n);
        // This text uses %n, so the count has plain digits: 1000. The next one uses %Ln and is
        // compared with the locale's spelling.
        QVERIFY2(drop.contains(QString::number(n)), qPrintable(drop));
        const QString missing = QCoreApplication::translate("TMainForm", "%1 of %Ln file(s) missing", nullptr, n);
        // %1 must still be there, since no argument has been filled in yet.
        QVERIFY2(missing.contains(count) && missing.contains(QLatin1String("%1")), qPrintable(missing));
    }
    const QString one = QCoreApplication::translate("TMainForm", "Drop %n file(s)", nullptr, 1);
    const QString three = QCoreApplication::translate("TMainForm", "Drop %n file(s)", nullptr, 3);
    // The counts are taken out first, or the texts would differ by those alone. "Drop 1 file" and
    // "Drop 3 files" still differ in the noun. remove changes its string, hence the copies.
    QVERIFY2(QString(one).remove(QLatin1Char('1')) != QString(three).remove(QLatin1Char('3')),
             qPrintable(one + QStringLiteral(" / ") + three));
    // The English text here would mean that the language's own plural was not found.
    QVERIFY(one != QStringLiteral("Drop 1 file"));
}

// Under German the menus, a message, the standard buttons and every dialog speak German.
void TestTranslations::germanWindows()
{
    const Language l(QStringLiteral("de"));
    AppFixture app;
    QCOMPARE(MainForm->IDM_File->title(), QStringLiteral("&Datei"));
    QCOMPARE(AppFixture::action("IDM_Saveas")->text(), QStringLiteral("Speichern &unter..."));
    QCOMPARE(AppFixture::action("IDM_Undo")->text(), QStringLiteral("&Rückgängig"));
    QCOMPARE(AppFixture::action("NewSpeedItem")->toolTip(), QStringLiteral("Neue Datei anlegen"));
    QCOMPARE(AppFixture::action("AddSpeedItem")->toolTip(), QStringLiteral("Neuen Ordner hinzufügen"));

    const struct {
        QWidget* form;
        const char* title;
    } forms[] = {
        {AddForm, "Neuen Ordner hinzufügen"},
        {OpenForm, "Datei öffnen"},
        {SaveForm, "Datei speichern"},
        {EditForm, "Ordnereigenschaften"},
        {FileForm, "Dateieigenschaften"},
        {InfoForm, "Informationen"},
        {ReportForm, "Bericht"},
        {RDoneForm, "Berichtsmeldung"},
        {AboutForm, "Über"},
        {OptionsForm, "Optionen"},
    };
    // The titles are UTF-8 bytes, so they are decoded before comparing; spaces around a window's
    // title do not count.
    for (const auto& f : forms)
        QCOMPARE(f.form->windowTitle().trimmed(), QString::fromUtf8(f.title));
    QCOMPARE(ReportForm->CancelBitBtn->text(), QStringLiteral("&Abbrechen"));
    QCOMPARE(RDoneForm->PrintBitBtn->text(), QStringLiteral("&Drucken"));

    // Asking for a help file that is not there brings up an error message, whose text with the
    // file name in it and whose caption are both checked.
    ShowHelpContents(QStringLiteral("no-such-help.hlp"));
    const QVector<MsgBoxScript::Shown> shown = MsgBoxScript::shown();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last().text, QStringLiteral("Die Hilfedatei no-such-help.hlp wurde nicht gefunden"));
    QCOMPARE(shown.last().caption, QStringLiteral("Fehler"));
    AppFixture::takeMessages();

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
    // Qt's own button has no access letter in German, unlike the program's "&Abbrechen" checked
    // above; the two texts come from different translations.
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

void TestTranslations::accessLetters_data()
{
    QTest::addColumn<QString>("language");
    const QStringList languages = shipped();
    // Without this, an empty translations folder would give no rows and the test would check
    // nothing.
    QVERIFY(languages.contains(QStringLiteral("de")));
    for (const QString& l : languages)
        QTest::newRow(qPrintable(l)) << l;
}

// No two entries of a menu, of the menu bar with the main window's own
// controls, or of one dialog share an access letter.
void TestTranslations::accessLetters()
{
    QFETCH(QString, language);
    const Language l(language);
    AppFixture app;
    QStringList faults;
    // Puts the name of the window or menu before each clash, so the joined report tells where to
    // look.
    auto check = [&](const QString& where, const QList<Entry>& entries) {
        for (const QString& c : clashes(entries))
            faults << where + QStringLiteral(" ") + c;
    };

    // The menu titles and the main window's own controls answer to the same Alt key, so they are
    // checked as one group. Entries inside a menu count only while it is open and are checked menu
    // by menu.
    QList<Entry> bar = controlTexts(MainForm);
    for (QAction* a : MainForm->menuBar()->actions())
        bar << Entry{a->text(), a->objectName()};
    check(QStringLiteral("main window"), bar);

    const QList<QMenu*> menus = MainForm->findChildren<QMenu*>();
    // Keeps the loop from passing because it found few menus or none.
    QVERIFY(menus.size() >= 7);
    for (QMenu* m : menus) {
        // The recent catalogs' menu is filled as it opens.
        emit m->aboutToShow();
        QList<Entry> entries;
        // The actions are read only now, after the signal, so entries added by its handlers are
        // among them.
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                entries << Entry{a->text(), a->objectName()};
        check(m->objectName(), entries);
    }
    for (QWidget* d : dialogs())
        check(d->objectName(), controlTexts(d));
    // Made when it is asked for.
    TRelinkForm relink(*MainForm, MainForm->Tree.Root());
    // The form is declared after the fixture and so is destroyed before it, while the main window
    // and tree it was given still exist.
    check(relink.objectName(), controlTexts(&relink));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestTranslations::mirrored_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("en, right to left") << "C" << Qt::RightToLeft;
    QTest::newRow("en, left to right") << "C" << Qt::LeftToRight;
    // Each language is tried in both directions, whatever its own is, so long texts are tested in
    // the mirrored layout as well.
    for (const QString& l : shipped()) {
        QTest::newRow(qPrintable(l + QStringLiteral(", right to left"))) << l << Qt::RightToLeft;
        QTest::newRow(qPrintable(l + QStringLiteral(", left to right"))) << l << Qt::LeftToRight;
    }
}

// Every control of the main window and of each dialog lies inside its
// parent, and the speed bar's buttons and the status bar's parts do not
// overlap; right to left, the speed bar starts at the right.
void TestTranslations::mirrored()
{
    QFETCH(QString, language);
    QFETCH(Qt::LayoutDirection, direction);
    const Language l(language, direction);
    AppFixture app;
    // One size for all rows, so each language's texts have to fit into the same 640 by 480.
    MainForm->resize(640, 480);
    MainForm->show();
    // Positions are final only once the window is shown and laid out; measured earlier they would
    // mean nothing.
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    QCOMPARE(MainForm->layoutDirection(), direction);
    // The find bar too, whose texts are long in some languages.
    MainForm->FindBar->show();
    // Taken after the find bar is shown, because controls of a hidden bar are skipped.
    QStringList faults = outsideParents(MainForm);
    // Compares direct children only: their geometries are in the same coordinates, and a nested
    // control would always overlap the one that holds it.
    auto noOverlap = [&](QWidget* container) {
        QList<QWidget*> parts;
        // Parts with no width take up no room and are left out.
        for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(MainForm) && !w->isWindow() && w->width() > 0)
                parts << w;
        for (qsizetype i = 0; i < parts.size(); ++i)
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                if (parts[i]->geometry().intersects(parts[j]->geometry()))
                    faults << QStringLiteral("%1 overlaps %2 in %3")
                                  .arg(parts[i]->objectName(), parts[j]->objectName(), container->objectName());
    };
    noOverlap(MainForm->SpeedBar);
    noOverlap(MainForm->statusBar());
    // Each dialog is shown so that it gets its real layout, and hidden again before the next.
    for (QWidget* d : dialogs()) {
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QCOMPARE(d->layoutDirection(), direction);
        faults << outsideParents(d);
        d->hide();
    }
    TRelinkForm relink(*MainForm, MainForm->Tree.Root());
    relink.show();
    QVERIFY(QTest::qWaitForWindowExposed(&relink));
    faults << outsideParents(&relink);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    QWidget* first = MainForm->SpeedBar->widgetForAction(AppFixture::action("NewSpeedItem"));
    QWidget* last = MainForm->SpeedBar->widgetForAction(AppFixture::action("ExitSpeedItem"));
    // widgetForAction gives null for an action that is not on the bar, and both positions are read
    // next.
    QVERIFY(first && last);
    // One check for both directions: left to right the first button has the smaller x, so false
    // equals false; mirrored it has the larger, so true equals true.
    QCOMPARE(first->x() > last->x(), direction == Qt::RightToLeft);
    // Nothing of the speed bar is hidden behind its extension button.
    QVERIFY(last->isVisible());
}

QLY_GUI_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
