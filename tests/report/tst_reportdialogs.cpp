// The report, its message dialog and the information dialog, offscreen:
// the command's routes in and out, the files they write, what they show.
#include "report/CatalogRows.h"
#include "support/AppFixture.h"

#include "app/DateText.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "report/Infof.h"
#include "report/Rdonef.h"
#include "report/ReportText.h"
#include "report/Reportf.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimeZone>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace {

// Acts on each modal dialog as it appears, one step per dialog; a dialog
// that no step is left for is recorded and closed, so that a test never hangs.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;
    // Make the script before the command is triggered: a modal dialog runs an event loop of its
    // own and the trigger does not return until it closes, so the timer has to be running by then.
    explicit ModalScript(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    QStringList seen;

private:
    void poll()
    {
        // A dialog stays active over many polls, and m_last keeps it from getting a second step.
        // m_last is not reset when the dialog closes, so the same form shown again needs a new
        // script.
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == m_last)
            return;
        m_last = w;
        seen << w->objectName();
        if (m_steps.isEmpty()) {
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            return;
        }
        // Later, from the event loop: a step that opens a dialog of its own
        // must not block this timer, which does not fire while it runs.
        QTimer::singleShot(0, &m_timer, [step = m_steps.takeFirst(), w] { step(w); });
    }
    // Taken from the front, one for each newly seen dialog. The delayed call has m_timer as its
    // context, so a step still waiting is dropped when the script is destroyed.
    QList<Step> m_steps;
    QTimer m_timer;
    QWidget* m_last = nullptr;
};

void click(QWidget* dialog, const char* button)
{
    auto* b = dialog->findChild<QPushButton*>(QLatin1String(button));
    // A missing button fails the test under its object name. QVERIFY2 returns from this helper
    // alone, and the step that called it goes on.
    QVERIFY2(b, button);
    b->click();
}

// The step keeps the pointer and not the text, so the name must outlive the script, as a string
// literal does.
ModalScript::Step clicking(const char* button)
{
    return [button](QWidget* w) { click(w, button); };
}

// A catalog in the window, as after New and a few additions.
void makeCatalog(const CatalogRows& items, const char* name = UntitledName)
{
    buildCatalog(MainForm->Tree, items);
    CurrentFile = name;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
}

QByteArrayList lines(const QByteArray& report)
{
    // The newline that ends the last line gives one empty piece more, which is dropped: a report
    // of two lines splits into three pieces and gives two. Blank lines within the report stay,
    // which keeps the line numbers true.
    QByteArrayList out = report.split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    for (QByteArray& l : out)
        if (l.endsWith('\r'))
            l.chop(1);
    return out;
}

// The report the file should hold, with the moment of writing taken from its own line 2.
QByteArray expectedReport(const QByteArray& file, const ReportOptions& options)
{
    // On failure a text in brackets comes back, so that the caller's comparison fails and shows
    // the reason.
    const QByteArrayList l = lines(file);
    if (l.size() < 2)
        return "(no line 2)";
    const QByteArray prefix = QByteArray::fromStdString(CurrentFile) + " (";
    if (!l[1].startsWith(prefix) || !l[1].endsWith(')'))
        return "(line 2 does not name the catalog)";
    // In the line mycat.qly (12/21/05 3:04:05 PM), 31 characters long, the prefix takes 11 and the
    // closing bracket 1, which leaves the 19 of the time. Feeding it back makes the comparison
    // exact without knowing the moment; whether the time is right is not tested here.
    const QByteArray when = l[1].mid(prefix.size(), l[1].size() - prefix.size() - 1);
    const std::string text = ReportText(MainForm->Tree, CurrentFile, when.toStdString(), options);
    return QByteArray::fromStdString(text);
}

QString label(const char* name)
{
    auto* l = InfoForm->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
}

enum class Way { Cancel, Escape, CloseBox };

} // namespace

// Lets Way be a column of a test table. The macro has to stand at global scope, hence after the
// unnamed namespace is closed.
Q_DECLARE_METATYPE(Way)

class TestReportDialogs : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void dateTime_data();
    void dateTime();
    void dateTimeInEveryLocale_data();
    void dateTimeInEveryLocale();

    void reportAndItsMessage();
    void reportWhereNoFileCanBeMadeBeside();
    void speedBarButton();
    void leavingWithoutReport_data();
    void leavingWithoutReport();
    void choicesKeptAndEmptyName();
    void nameWithDirectory();
    void enterInTheNameWrites();
    void failedReport_data();
    void failedReport();
    void printsToPdf();
    void printCommandShowsPrintDialog();

    void infoNeverSaved_data();
    void infoNeverSaved();
    void infoOpenedCatalogRefreshes();
    void infoNameWithAmpersand();
};

// Runs after each test and each row of a table, also after one that failed half-way, so that a
// fault or flag left in these globals does not reach the next.
void TestReportDialogs::cleanup()
{
    ReplaceFault = {};
    ReportDone = false;
    Modified = false;
}

void TestReportDialogs::dateTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");

    const QDate day(2005, 12, 21);
    QTest::newRow("afternoon, 12-hour clock") << "en_US" << QDateTime(day, QTime(15, 4, 5, 400)) << "12/21/05 3:04:05 PM";
    QTest::newRow("24-hour clock") << "de_DE" << QDateTime(day, QTime(15, 4, 5)) << "21.12.05 15:04:05";
    QTest::newRow("midnight: the date alone") << "en_US" << QDateTime(day, QTime(0, 0, 0)) << "12/21/05";
    // Only whole seconds decide about midnight: 0:00:00.999 still shows the date alone, 0:00:01
    // shows a time.
    QTest::newRow("within the first second") << "de_DE" << QDateTime(day, QTime(0, 0, 0, 999)) << "21.12.05";
    QTest::newRow("one second past midnight") << "en_US" << QDateTime(day, QTime(0, 0, 1)) << "12/21/05 12:00:01 AM";
}

void TestReportDialogs::dateTime()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QString shown = DateTimeText(when, QLocale(locale));
    // Newer locale data puts a narrow no-break space before AM and PM.
    shown.replace(QChar(0x202F), QLatin1Char(' '));
    QCOMPARE(shown, text);
}

void TestReportDialogs::dateTimeInEveryLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        QTest::newRow(qPrintable(locale.name())) << locale;
}

// Whatever a locale's long time format does with its zone (at the end or in
// front, in brackets, after a comma), the text keeps none of it.
void TestReportDialogs::dateTimeInEveryLocale()
{
    QFETCH(QLocale, locale);
    // The second is 6 because that digit occurs in no other part of this date and time, in 12-hour
    // form either: finding it below, in the locale's own digits, shows that the seconds are there.
    const QDateTime when(QDate(2005, 12, 21), QTime(15, 4, 6));
    const QString shown = DateTimeText(when, locale);
    const QString why = locale.name() + QStringLiteral(": \"") + shown + QLatin1Char('"');
    QVERIFY2(shown.startsWith(locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')), qPrintable(why));
    QVERIFY2(shown.contains(locale.toString(6)), qPrintable(why));

    const QString zone = when.timeZoneAbbreviation();
    const QString zoneName = QTimeZone::systemTimeZone().displayName(when, QTimeZone::LongName, locale);
    // An empty text is contained in any string, so an empty abbreviation would make the next check
    // fail for no reason; an empty long name is passed over there.
    QVERIFY(!zone.isEmpty());
    QVERIFY2(!shown.contains(zone) && (zoneName.isEmpty() || !shown.contains(zoneName)), qPrintable(why));
    // What would remain if a zone were cut out but not its brackets; the last pair is the
    // full-width one.
    for (const char* empty : {"()", "[]", "( )", "[ ]", "\uFF08\uFF09"})
        QVERIFY2(!shown.contains(QString::fromUtf8(empty)), qPrintable(why));
    auto blank = [](QChar c) { return c.isSpace(); };
    // back() needs a text that is not empty, which the check of the date at the start has settled.
    // The loop then looks for two blanks side by side, the gap that a zone removed from the middle
    // would leave.
    QVERIFY2(!blank(shown.back()), qPrintable(why));
    for (qsizetype i = 1; i < shown.size(); ++i)
        QVERIFY2(!(blank(shown[i]) && blank(shown[i - 1])), qPrintable(why));
    for (QChar separator : {u',', u';', u'\u060C', u'\uFF0C', u'\u3001'})
        QVERIFY2(shown.back() != separator, qPrintable(why));
    // A letter that Qt shows as it stands instead of the day period.
    const QString time = shown.mid(shown.indexOf(QLatin1Char(' ')) + 1);
    QVERIFY2(!time.contains(QLatin1Char('B')) || locale.amText().contains(QLatin1Char('B'), Qt::CaseInsensitive) ||
                 locale.pmText().contains(QLatin1Char('B'), Qt::CaseInsensitive),
             qPrintable(why));
}

void TestReportDialogs::reportAndItsMessage()
{
    AppFixture app;
    makeCatalog(exampleCatalog(), "mycat.qly");
    ModalScript script({clicking("ReportBitBtn"), clicking("OkBitBtn")});
    AppFixture::trigger("IDM_Report");
    QCOMPARE(script.seen, (QStringList{"ReportForm", "RDoneForm"}));
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QVERIFY(ReportDone);
    QCOMPARE(RDoneForm->Label1->text(), QStringLiteral("The report has been successfully generated."));
    const QByteArray file = app.readFile("report.txt");
    QCOMPARE(file, expectedReport(file, ReportOptions{}));
    QVERIFY(app.shell.calls.isEmpty());
    // The walk leaves CurData at the last item.
    QCOMPARE(CurData, MainForm->Tree.Item(MainForm->Tree.ItemCount()).Data());

}

// A report.txt the user may write, in a directory he may not (played through
// the writer's seam, since the tests run as root): written in place.
void TestReportDialogs::reportWhereNoFileCanBeMadeBeside()
{
    AppFixture app;
    // Far longer than the report, so that an old end not cut off would show in the comparison.
    app.writeFile("report.txt", QByteArray(100000, 'o'));
    // A write in place keeps the inode, while a new file moved over the old name brings another.
    // The comparison at the end tells which of the two happened.
    const auto inode = app.inode("report.txt");
    makeCatalog(exampleCatalog(), "mycat.qly");
    // The hook returns an errno value to make a step fail and 0 to let it go on. Only the
    // temporary file is refused here; CreateBackup goes through, unlike in failedReport.
    ReplaceFault = [](const ReplaceFaultPoint& at) { return at.step == ReplaceStep::CreateTemporary ? EACCES : 0; };
    ModalScript script({clicking("ReportBitBtn"), clicking("OkBitBtn")});
    AppFixture::trigger("IDM_Report");
    ReplaceFault = {};
    QCOMPARE(script.seen, (QStringList{"ReportForm", "RDoneForm"}));
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QVERIFY(ReportDone);
    const QByteArray file = app.readFile("report.txt");
    QCOMPARE(file, expectedReport(file, ReportOptions{}));
    QCOMPARE(app.inode("report.txt"), inode);
}

void TestReportDialogs::speedBarButton()
{
    AppFixture app;
    makeCatalog(exampleCatalog());
    ModalScript script({clicking("ReportBitBtn"), clicking("OkBitBtn")});
    AppFixture::trigger("ReportSpeedItem");
    QCOMPARE(script.seen, (QStringList{"ReportForm", "RDoneForm"}));
    QVERIFY(QFile::exists(app.path("report.txt")));
}

void TestReportDialogs::leavingWithoutReport_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("earlierReport");
    QTest::newRow("Cancel") << Way::Cancel << false;
    QTest::newRow("Esc") << Way::Escape << false;
    QTest::newRow("close box") << Way::CloseBox << false;
    // An earlier report leaves ReportDone true, so these rows show that leaving the dialog sets it
    // back.
    QTest::newRow("Cancel after a report") << Way::Cancel << true;
    QTest::newRow("Esc after a report") << Way::Escape << true;
    QTest::newRow("close box after a report") << Way::CloseBox << true;
}

void TestReportDialogs::leavingWithoutReport()
{
    QFETCH(Way, way);
    QFETCH(bool, earlierReport);
    AppFixture app;
    makeCatalog(exampleCatalog());
    if (earlierReport) {
        // The script lives in this block only: two running at once would both act on the next
        // dialog.
        const ModalScript first({clicking("ReportBitBtn"), clicking("OkBitBtn")});
        AppFixture::trigger("IDM_Report");
        QCOMPARE(first.seen.size(), 2);
        QVERIFY(QFile::remove(app.path("report.txt")));
    }
    ModalScript script({[way](QWidget* w) {
        switch (way) {
        case Way::Cancel: click(w, "CancelBitBtn"); break;
        case Way::Escape: QTest::keyClick(w, Qt::Key_Escape); break;
        case Way::CloseBox: w->close(); break;
        }
    }});
    AppFixture::trigger("IDM_Report");
    QCOMPARE(script.seen, QStringList{"ReportForm"});
    QVERIFY(!ReportDone);
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QVERIFY(!QFile::exists(app.path("report.txt")));
}

void TestReportDialogs::choicesKeptAndEmptyName()
{
    AppFixture app;
    makeCatalog(exampleCatalog(), "mycat.qly");
    {
        ModalScript script({[](QWidget* w) {
                                ReportForm->FoldersCheckBox->setChecked(false);
                                ReportForm->LocCheckBox->setChecked(true);
                                // With no name given the report goes to report.txt, both for the
                                // file read below and for the name passed to the shell.
                                ReportForm->ReportEdit->clear();
                                click(w, "ReportBitBtn");
                            },
                            clicking("OpenBitBtn")});
        AppFixture::trigger("IDM_Report");
        QCOMPARE(script.seen, (QStringList{"ReportForm", "RDoneForm"}));
    }
    ReportOptions chosen;
    // Only these two differ from the defaults; files and descriptions stay on.
    chosen.folders = false;
    chosen.location = true;
    const QByteArray file = app.readFile("report.txt");
    QCOMPARE(file, expectedReport(file, chosen));
    // Written out by hand, since expectedReport relies on ReportText itself. The items begin at
    // the fifth line; without folders, Letters with its Private mail and 2005 are gone. The dashes
    // still tell the level, three for bank.doc and one for notes.txt, and the path stands where
    // the name would be.
    QCOMPARE(lines(file).mid(4), (QByteArrayList{"---/home/ann/Letters/2005/bank.doc", "Account", "-/home/ann/notes.txt"}));
    QCOMPARE(app.shell.calls.size(), 1);
    QCOMPARE(app.shell.calls[0].what, QStringLiteral("openDefault"));
    QCOMPARE(app.shell.calls[0].args, QStringList{"report.txt"});

    // Shown again, the dialog has the user's last choice, and the edit stays empty.
    bool checked = false;
    // The form is examined while it is open. checked stays false if this step never runs, so that
    // fails the test too. The focus has to be on ReportBitBtn again, not on the empty edit.
    ModalScript again({[&](QWidget* w) {
        checked = !ReportForm->FoldersCheckBox->isChecked() && ReportForm->FilesCheckBox->isChecked() &&
                  ReportForm->LocCheckBox->isChecked() && ReportForm->CommCheckBox->isChecked() &&
                  ReportForm->ReportEdit->text().isEmpty() && w->focusWidget() == ReportForm->ReportBitBtn;
        click(w, "CancelBitBtn");
    }});
    AppFixture::trigger("IDM_Report");
    QVERIFY(checked);
}

void TestReportDialogs::nameWithDirectory()
{
    AppFixture app;
    QVERIFY(QDir(app.dir()).mkdir("sub"));
    app.writeFile("sub/r.txt", QByteArray(100000, 'x'));
    makeCatalog(exampleCatalog());
    ModalScript script({[](QWidget* w) {
                            ReportForm->ReportEdit->setText(QStringLiteral("sub/r.txt"));
                            click(w, "ReportBitBtn");
                        },
                        clicking("OpenBitBtn")});
    AppFixture::trigger("IDM_Report");
    QCOMPARE(script.seen, (QStringList{"ReportForm", "RDoneForm"}));
    // Replaced without a question, and nothing left of the longer old file.
    const QByteArray file = app.readFile("sub/r.txt");
    QCOMPARE(file, expectedReport(file, ReportOptions{}));
    // A temporary or backup file left beside the report would show in this list.
    QCOMPARE(entries(app.path("sub")), QStringList{"r.txt"});
    QCOMPARE(app.shell.calls.size(), 1);
    QCOMPARE(app.shell.calls[0].args, QStringList{"sub/r.txt"});
}

void TestReportDialogs::enterInTheNameWrites()
{
    AppFixture app;
    makeCatalog(exampleCatalog());
    ModalScript script({[](QWidget*) {
                            ReportForm->ReportEdit->setFocus();
                            ReportForm->ReportEdit->setText(QStringLiteral("typed.txt"));
                            QTest::keyClick(ReportForm->ReportEdit, Qt::Key_Return);
                        },
                        clicking("OkBitBtn")});
    AppFixture::trigger("IDM_Report");
    QCOMPARE(script.seen, (QStringList{"ReportForm", "RDoneForm"}));
    const QByteArray file = app.readFile("typed.txt");
    QCOMPARE(file, expectedReport(file, ReportOptions{}));
}

void TestReportDialogs::failedReport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("createFault");
    QTest::addColumn<qint64>("fullAfter");
    QTest::addColumn<int>("error");

    // createFault is the errno given to the making of a temporary or backup file, 0 for none;
    // fullAfter is the number of bytes the disk takes, -1 for no limit. The first two rows use
    // neither, so their errors come from the system itself.
    QTest::newRow("no such directory") << "nodir/report.txt" << 0 << qint64(-1) << ENOENT;
    QTest::newRow("a directory's name") << "adir" << 0 << qint64(-1) << EISDIR;
    QTest::newRow("no right to write") << "report.txt" << EACCES << qint64(-1) << EACCES;
    QTest::newRow("full disk") << "report.txt" << 0 << qint64(0) << ENOSPC;
    QTest::newRow("full disk part-way") << "report.txt" << 0 << qint64(100) << ENOSPC;
}

void TestReportDialogs::failedReport()
{
    QFETCH(QString, name);
    QFETCH(int, createFault);
    QFETCH(qint64, fullAfter);
    QFETCH(int, error);
    AppFixture app;
    QVERIFY(QDir(app.dir()).mkdir("adir"));
    const QByteArray previous = "the previous report\r\n";
    app.writeFile("report.txt", previous);
    makeCatalog(exampleCatalog());
    ReplaceFault = [createFault, fullAfter](const ReplaceFaultPoint& at) {
        // No right to write beside the file, nor where a write in place would keep its backup.
        if (at.step == ReplaceStep::CreateTemporary || at.step == ReplaceStep::CreateBackup)
            return createFault;
        // A write fails if it would end beyond fullAfter: with 100, one that ends at byte 100
        // passes and one that ends at 101 gets ENOSPC. With 0 the first byte is refused already.
        return at.step == ReplaceStep::Write && fullAfter >= 0 && qint64(at.offset + at.size) > fullAfter ? ENOSPC : 0;
    };
    const QStringList before = entries(app.dir());
    Modified = true; // changes not yet saved stay marked so

    bool stillOpen = false;
    ModalScript script({[&](QWidget* w) {
        ReportForm->ReportEdit->setText(name);
        click(w, "ReportBitBtn");
        // The click returns after the write has failed and been reported, so this sees whether the
        // dialog outlived it. Cancel then has to close the dialog, or the trigger would not
        // return.
        stillOpen = w->isVisible();
        click(w, "CancelBitBtn");
    }});
    AppFixture::trigger("IDM_Report");

    // Said so, once; no message of success.
    QCOMPARE(script.seen, QStringList{"ReportForm"});
    // The message is recorded by MsgBoxScript and does not count as a modal dialog, which is why
    // seen names ReportForm alone.
    const auto& shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Cannot write the report ") + name + QStringLiteral(": ") +
                                QString::fromLocal8Bit(std::strerror(error)));
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QCOMPARE(shown[0].icon, MsgIcon::Warning);
    QVERIFY(stillOpen);
    QVERIFY(!ReportDone);
    QVERIFY(Modified);
    // Nothing lost, nothing left behind.
    QCOMPARE(app.readFile("report.txt"), previous);
    QCOMPARE(entries(app.dir()), before);
    QVERIFY(QDir(app.path("adir")).isEmpty());
}

namespace {
// Reads the PDF back as text with the tool pdftotext, which writes to standard output when the
// last argument is a dash. On failure the reason comes back in brackets as the text, so that a
// comparison shows it.
QString pdfText(const QString& pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("(pdftotext is missing: install poppler-utils)");
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("(pdftotext failed: %1)").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// trimmed() also takes off the blanks that -layout puts in front and the form feed that pdftotext
// writes after a page, so margins and page breaks do not matter.
QStringList nonEmptyLines(const QString& text)
{
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}
} // namespace

void TestReportDialogs::printsToPdf()
{
    AppFixture app;
    // A UTF-8 name beside a Windows-1252 one from a catalog made on Windows.
    makeCatalog({{1, 0, "Lettres", {}, "Courrier priv\xC3\xA9", false},
                 {2, 1, "caf\xE9.doc", "/home/ann/caf\xE9.doc", {}, false}},
                "mycat.qly");
    QVERIFY(WriteReportFile("report.txt", MainForm->Tree, CurrentFile, "12/21/05 3:04:05 PM", ReportOptions{}));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(app.path("out.pdf"));
    QVERIFY(PrintReport(printer, "report.txt"));
    // Both spellings must print as the same letter: the bytes C3 A9 in the folder's description
    // are UTF-8, the single byte E9 in the file name is Windows-1252. The folder at level 1 has
    // one dash, the file at level 2 two.
    QCOMPARE(nonEmptyLines(pdfText(app.path("out.pdf"))).join(QLatin1Char('\n')),
             (QStringList{"This report has been generated by Quillery", "mycat.qly (12/21/05 3:04:05 PM)",
                          QString(31, QLatin1Char('-')), "-Lettres", QStringLiteral("Courrier priv\u00e9"),
                          QStringLiteral("--caf\u00e9.doc"), "1"}) // the page number
                 .join(QLatin1Char('\n')));

    // With no file to read, PrintReport has to return false and leave no none.pdf behind, so the
    // report must be found before the printer is started.
    QPrinter missing;
    missing.setOutputFormat(QPrinter::PdfFormat);
    missing.setOutputFileName(app.path("none.pdf"));
    QVERIFY(!PrintReport(missing, "nothing.txt"));
    QVERIFY(!QFile::exists(app.path("none.pdf")));
}

void TestReportDialogs::printCommandShowsPrintDialog()
{
    AppFixture app;
    makeCatalog(exampleCatalog(), "mycat.qly");
    const QString pdf = app.path("printed.pdf");
    bool printDialog = false;
    // Three dialogs in turn. The third step runs inside the print dialog and finds its fields by
    // the object names printers and filename, which belong to Qt's own dialog and not to this
    // program.
    ModalScript script({clicking("ReportBitBtn"), clicking("PrintBitBtn"), [&](QWidget* w) {
                            auto* d = qobject_cast<QPrintDialog*>(w);
                            printDialog = d != nullptr;
                            // As a user would: print to a file, typing its name.
                            auto* printers = w->findChild<QComboBox*>(QStringLiteral("printers"));
                            auto* fileName = w->findChild<QLineEdit*>(QStringLiteral("filename"));
                            QVERIFY(printers && fileName);
                            printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
                            fileName->setText(pdf);
                            d->accept();
                        }});
    AppFixture::trigger("IDM_Report");
    QCOMPARE(script.seen, (QStringList{"ReportForm", "RDoneForm", "PrintDialog"}));
    QVERIFY(printDialog);
    QVERIFY(!RDoneForm->isVisible());
    // No verb goes to the shell: printing is the program's own.
    QVERIFY(app.shell.calls.isEmpty());
    QVERIFY(QFile::exists(pdf));
    QVERIFY(pdfText(pdf).contains(QStringLiteral("---bank.doc")));
}

void TestReportDialogs::infoNeverSaved_data()
{
    QTest::addColumn<bool>("fileOfThatName");
    QTest::newRow("no file") << false;
    QTest::newRow("a file named Untitled.qly") << true;
}

void TestReportDialogs::infoNeverSaved()
{
    QFETCH(bool, fileOfThatName);
    AppFixture app;
    if (fileOfThatName)
        app.writeFile(QStringLiteral("Untitled.qly"), QByteArray(1234, 'u'));
    makeCatalog({});
    ModalScript script({clicking("OkBitBtn")});
    AppFixture::trigger("IDM_Info");
    QCOMPARE(script.seen, QStringList{"InfoForm"});
    QCOMPARE(InfoForm->GroupBox1->title(), QStringLiteral(" Untitled.qly "));
    QCOMPARE(label("FLabel"), QStringLiteral("0"));
    QCOMPARE(label("FFLabel"), QStringLiteral("0"));
    // The size is that of whatever file bears the catalog's name: 0 without one, 1234 once it is
    // there, though this catalog was never saved.
    QCOMPARE(label("SLabel"), fileOfThatName ? QStringLiteral("1234") : QStringLiteral("0"));
    // The three percentages and the two disk sizes come from app.shell, not from the machine, so
    // they can be compared with fixed values.
    QCOMPARE(label("KernelLabel"), QStringLiteral("50%"));
    QCOMPARE(label("UserLabel"), QStringLiteral("60%"));
    QCOMPARE(label("GDILabel"), QStringLiteral("70%"));
    QCOMPARE(label("TotalLabel"), QStringLiteral("1024 Mb"));
    QCOMPARE(label("FreeLabel"), QStringLiteral("512 Mb"));
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

void TestReportDialogs::infoOpenedCatalogRefreshes()
{
    AppFixture app;
    // The items come from the rows below, so of this file only the length, 3110 bytes, counts.
    app.writeFile(QStringLiteral("mycat.qly"), QByteArray(26 + 4 * 771, '\0'));
    // A and B are folders; b1, top and odd, whose IsFile is 7, are files: hence 2 and 3 below, and
    // 3 missing.
    makeCatalog({{1, 0, "A", {}, {}, true},
                 {2, 0, "B", {}, {}, false},
                 {3, 1, "b1", "/b1", {}, false},
                 {3, 7, "odd", {}, {}, false},
                 {1, 1, "top", "/top", {}, false}},
                "mycat.qly");
    // A new script for each call, since one script gives InfoForm a single step however often it
    // is shown.
    auto show = [] {
        ModalScript script({[](QWidget* w) { w->close(); }});
        AppFixture::trigger("IDM_Info");
        QCOMPARE(script.seen, QStringList{"InfoForm"});
    };
    // None of the referenced files is there; the check after the open says so.
    QTRY_COMPARE(MainForm->Marks->missing(), 3);
    show();
    QCOMPARE(InfoForm->GroupBox1->title(), QStringLiteral(" mycat.qly "));
    QCOMPARE(label("FLabel"), QStringLiteral("2"));
    QCOMPARE(label("FFLabel"), QStringLiteral("3"));
    QCOMPARE(label("MLabel"), QStringLiteral("3"));
    QCOMPARE(label("SLabel"), QString::number(26 + 4 * 771));

    // Items added since the save count, the size stays that of the file;
    // the other figures are those of this moment, of a disk of terabytes.
    MainForm->Tree.AddChild(0, "new", TNodeData{"", 0, ""});
    app.shell.resources = {1, 2, 3};
    // 8 * 2^40 bytes are 8388608 Mb. The free space is 2^20 * 5 / 2 = 2621440 bytes, exactly 2.5
    // Mb, and the half goes to the even 2.
    app.shell.disk = {8LL << 40, (1LL << 20) * 5 / 2};
    show();
    // The item just added has IsFile 0, so it raises the folders from 2 to 3 and leaves the files
    // at 3.
    QCOMPARE(label("FLabel"), QStringLiteral("3"));
    QCOMPARE(label("FFLabel"), QStringLiteral("3"));
    QCOMPARE(label("SLabel"), QString::number(26 + 4 * 771));
    QCOMPARE(label("KernelLabel"), QStringLiteral("1%"));
    QCOMPARE(label("UserLabel"), QStringLiteral("2%"));
    QCOMPARE(label("GDILabel"), QStringLiteral("3%"));
    QCOMPARE(label("TotalLabel"), QStringLiteral("8388608 Mb"));
    QCOMPARE(label("FreeLabel"), QStringLiteral("2 Mb"));

    // A catalog named after a directory, a disk that cannot be measured.
    QVERIFY(QDir(app.dir()).mkdir("dir.qly"));
    CurrentFile = "dir.qly";
    app.shell.disk = {-1, -1};
    show();
    QCOMPARE(InfoForm->GroupBox1->title(), QStringLiteral(" dir.qly "));
    // The size of a directory depends on the file system, so it is asked for and not written down.
    QCOMPARE(label("SLabel"), QString::number(QFileInfo(app.path("dir.qly")).size()));
    QCOMPARE(label("TotalLabel"), QStringLiteral("0 Mb"));
    QCOMPARE(label("FreeLabel"), QStringLiteral("0 Mb"));
}

// The group box shows the catalog's name as it is: an ampersand is no shortcut.
void TestReportDialogs::infoNameWithAmpersand()
{
    AppFixture app;
    makeCatalog({}, "R&D.qly");
    ModalScript script({clicking("OkBitBtn")});
    AppFixture::trigger("IDM_Info");
    QCOMPARE(script.seen, QStringList{"InfoForm"});
    // In a title a single & marks a shortcut and && shows one plain &, so the text holds two where
    // the name R&D.qly has one. The blanks on both sides belong to the title.
    QCOMPARE(InfoForm->GroupBox1->title(), QStringLiteral(" R&&D.qly "));
}

QLY_GUI_TEST_MAIN(TestReportDialogs)
#include "tst_reportdialogs.moc"
