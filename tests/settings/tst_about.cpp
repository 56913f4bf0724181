// The About box, the licence and the help window through the real windows,
// each test in its own working directory.
#include "support/AppFixture.h"
#include "support/LookupTree.h"

#include "mainwin/Main.h"
#include "settings/Aboutf.h"
#include "settings/DecodedCP.h"
#include "settings/HelpViewer.h"
#include "settings/InstalledFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>

namespace {

// Shows the About box through the menu, runs f while it is up, then closes it with Ok.
void withAboutBox(const std::function<void()>& f)
{
    // Stays false if the callback never runs, or if its first check fails: a failed QCOMPARE
    // inside the lambda only returns from the lambda, so the test has to be failed again out here.
    bool ran = false;
    // Registered before the command is triggered, since the checks have to run while the box is up
    // and the line after the trigger is reached only once it has closed.
    AppFixture::whenModal([&](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(AboutForm));
        f();
        // Reached even when a check inside f fails, because that check returns from f alone; the
        // box is therefore still closed.
        AboutForm->OkBitBtn->click();
        ran = true;
    });
    AppFixture::trigger("IDM_About");
    QVERIFY(ran);
    QVERIFY(!AboutForm->isVisible());
}

// Reads the guide from the source tree, not from an installed copy. An unreadable file gives an
// empty string, which the caller has to check for.
QString shippedHelp()
{
    QFile f(QStringLiteral(QLY_SOURCE_DIR "/data/qly.hlp"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Shows the help window on a page of two sections through the menu, ready for keys.
QTextBrowser* showHelp(const AppFixture& app)
{
    // The tests rely on this text: "needle" stands in it exactly twice, once in each section,
    // "needles" nowhere, and the link and anchor "far" give the history a second place to go. It
    // is written before the trigger so that the lookup finds it in the working directory first.
    app.writeFile(QStringLiteral("qly.hlp"),
                  "<html><body><h1><a name=\"contents\"></a>Contents</h1><p>A needle here.</p>"
                  "<p><a href=\"#far\">Far away</a></p><p>x</p><h2><a name=\"far\"></a>Far</h2>"
                  "<p>Another needle there.</p></body></html>");
    AppFixture::trigger("IDM_Help1");
    QTextBrowser* w = HelpWindow();
    // Focus is set only once the window is active, so that the keys sent afterwards reach the
    // page. The result can be null, and callers check it before use.
    if (w && QTest::qWaitForWindowActive(w->window()))
        w->setFocus();
    return w;
}

// Looks the action up by object name among the children of the help window. Gives null when there
// is none; w itself must not be null.
QAction* helpCommand(QTextBrowser* w, const char* name)
{
    return w->window()->findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the test of the same name, which then runs once per row.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void showsNameAndNotice();
    void license_data();
    void license();
    void licenseLookup_data();
    void licenseLookup();
    void helpFromMenuAndButton();
    void helpBackAndForward();
    void helpFindsInThePage();
    void helpLookupOrder();
    void missingHelpFile();
    void shippedHelpIsComplete();
};

void TestAbout::showsNameAndNotice()
{
    AppFixture app;
    const QString notice = QString::fromStdString(AboutNoticeLine());
    // Without this, an empty notice would match an empty label below and the comparison would
    // prove nothing.
    QVERIFY(!notice.isEmpty());
    // The second pass checks that closing the box and showing it again leaves the same texts, the
    // same icon and the focus on Ok.
    for (int showing = 0; showing < 2; ++showing) {
        withAboutBox([&] {
            QCOMPARE(AboutForm->windowTitle(), QStringLiteral("About"));
            QCOMPARE(AboutForm->Label1->text(), QStringLiteral("Quillery"));
            QCOMPARE(AboutForm->Label2->text(), QStringLiteral("Version " QLY_VERSION));
            QVERIFY(AboutForm->Label2->isVisible());
            QCOMPARE(AboutForm->Label3->text(), notice);
            QVERIFY(!MainForm->windowIcon().isNull());
            // Compared as images because QImage compares by pixels, which QPixmap does not offer.
            // The check for a null icon comes first, as two empty pictures would also be equal.
            QCOMPARE(AboutForm->Image1->pixmap().toImage(), MainForm->windowIcon().pixmap(32, 32).toImage());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(AboutForm->OkBitBtn));
        });
    }
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

void TestAbout::license_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("present") << true;
    QTest::newRow("missing") << false;
}

void TestAbout::license()
{
    QFETCH(bool, present);
    AppFixture app;
    // The "missing" row only makes sense when no lookup place holds a licence, and the working
    // directory is not the only such place.
    if (!present && !FindLicenseFile().isEmpty())
        QSKIP("a licence is installed beside this program");
    if (present)
        app.writeFile(QStringLiteral("License.txt"), "MIT License\n");
    withAboutBox([&] {
        AboutForm->LicBitBtn->click();
        // The box stays open either way.
        QVERIFY(AboutForm->isVisible());
    });
    if (present) {
        QVERIFY(AppFixture::takeMessages().isEmpty());
        // Exactly one call, with an absolute path, so what gets opened does not depend on the
        // directory the opener runs in.
        QCOMPARE(app.shell.calls.size(), 1);
        QCOMPARE(app.shell.calls[0].what, QStringLiteral("openDefault"));
        QCOMPARE(app.shell.calls[0].args, QStringList{QDir(app.dir()).absoluteFilePath(QStringLiteral("License.txt"))});
    } else {
        // The count is checked before first() is called, which must not be used on an empty list.
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        const auto& m = MsgBoxScript::shown().first();
        QCOMPARE(m.text, QStringLiteral("License.txt not found"));
        QCOMPARE(m.caption, QStringLiteral("Error"));
        QCOMPARE(m.icon, MsgIcon::Warning);
        QVERIFY(app.shell.calls.isEmpty());
    }
}

void TestAbout::licenseLookup_data()
{
    QTest::addColumn<QStringList>("present"); // under a temporary directory holding prefix/ and work/
    QTest::addColumn<QString>("found");
    const QString work = QStringLiteral("work/License.txt"), beside = QStringLiteral("prefix/bin/License.txt"),
                  installed = QStringLiteral("prefix/share/doc/quillery/License.txt");
    // The next three rows add one place at a time, each ranking above those before it, so the
    // expected file moves from installed to beside to work. An empty "found" means that no file is
    // expected.
    QTest::newRow("installed only") << QStringList{installed} << installed;
    QTest::newRow("beside the program first") << QStringList{installed, beside} << beside;
    QTest::newRow("the current directory first") << QStringList{installed, beside, work} << work;
    QTest::newRow("beside the help file is not the place") << QStringList{QStringLiteral("prefix/share/quillery/License.txt")}
                                                           << QString();
    QTest::newRow("none") << QStringList{} << QString();
}

// The licence is looked for where the help file is: the current directory,
// beside the program, then the installed share/doc/quillery.
void TestAbout::licenseLookup()
{
    QFETCH(QStringList, present);
    QFETCH(QString, found);
    const LookupTree tree(present);
    QVERIFY(tree.ok());
    const QStringList c = LicenseFileCandidates(tree.programDir());
    const QString got = FindInstalledFile(c);
    // The last candidate is the install directory fixed at build time, which lies outside the
    // temporary tree. A licence there would be found in the rows that expect none; in the other
    // rows the tree's own file comes earlier in the list.
    if (found.isEmpty() && got == c.last())
        QSKIP("a licence is installed where this build installs it");
    QCOMPARE(got, tree.path(found));
    // The program itself looks in the same places.
    const QStringList own = LicenseFileCandidates(QCoreApplication::applicationDirPath());
    // value() gives an empty string for an index past the end, so a list that is too short fails
    // the comparison instead of reading out of range.
    QCOMPARE(own.value(0), QDir::current().absoluteFilePath(QStringLiteral("License.txt")));
    QCOMPARE(own.value(1), QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("License.txt")));
    // cleanPath resolves the "..": a program in /usr/bin gives
    // /usr/share/doc/quillery/License.txt.
    QCOMPARE(own.value(2),
             QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/quillery/License.txt")));
    QCOMPARE(own.value(3), QStringLiteral(QLY_DOC_INSTALL_DIR "/License.txt"));
}

void TestAbout::helpFromMenuAndButton()
{
    AppFixture app;
    // The current directory comes first, so this file is the one shown.
    app.writeFile(QStringLiteral("qly.hlp"),
                  "<html><body><h1><a name=\"contents\"></a>Test contents</h1><p>one</p></body></html>");
    QVERIFY(!HelpWindow());
    AppFixture::trigger("IDM_Help1");
    QTextBrowser* w = HelpWindow();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(w->window() != static_cast<QWidget*>(MainForm));
    QCOMPARE(w->window()->windowTitle(), QStringLiteral("Quillery Help"));
    QVERIFY(w->toPlainText().contains(QStringLiteral("Test contents")));
    QCOMPARE(w->source(), QUrl::fromLocalFile(app.path(QStringLiteral("qly.hlp"))));
    // Closing must only hide the window: the same browser is expected back below, and w is used
    // again after this.
    w->window()->close();

    AppFixture::trigger("HelpSpeedItem");
    QCOMPARE(HelpWindow(), w);
    QVERIFY(w->isVisible());
    QVERIFY(w->toPlainText().contains(QStringLiteral("Test contents")));
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

// Back and Forward as a browser has them: after a link, Alt+Left goes back to
// the page before, Alt+Right forward again; neither goes where there is nothing.
void TestAbout::helpBackAndForward()
{
    AppFixture app;
    QTextBrowser* w = showHelp(app);
    QVERIFY(w);
    const QUrl page = QUrl::fromLocalFile(app.path(QStringLiteral("qly.hlp")));
    QAction* back = helpCommand(w, "HelpBack");
    QAction* forward = helpCommand(w, "HelpForward");
    QVERIFY(back && forward);
    QCOMPARE(back->text(), QStringLiteral("&Back"));
    QCOMPARE(forward->text(), QStringLiteral("&Forward"));
    // Freshly shown, there is no page before the contents.
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());
    // The key is sent although Back is disabled, to show that it leaves the page where it is.
    QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(w->source(), page);

    // What a click on the link does.
    QUrl far = page;
    // Only the fragment differs from the page's address, yet this has to count as a step of its
    // own in the history.
    far.setFragment(QStringLiteral("far"));
    w->setSource(far);
    QVERIFY(back->isEnabled());
    QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(w->source(), page);
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());
    QTest::keyClick(w, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(w->source(), far);
    QVERIFY(!forward->isEnabled());

    // Shown again from the menu, the help starts afresh at its contents.
    AppFixture::trigger("IDM_Help1");
    QCOMPARE(w->source(), page);
    QVERIFY(!back->isEnabled());
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

// Ctrl+F opens a row that finds text in the page as it is typed; Enter goes
// to the next match and past the last to the first again, Shift+Enter back;
// a text not in the page says so and keeps the match shown; Esc puts the row away.
void TestAbout::helpFindsInThePage()
{
    AppFixture app;
    QTextBrowser* w = showHelp(app);
    QVERIFY(w);
    auto* edit = w->window()->findChild<QLineEdit*>(QStringLiteral("HelpFindEdit"));
    auto* status = w->window()->findChild<QLabel*>(QStringLiteral("HelpFindStatus"));
    QVERIFY(edit && status);
    QVERIFY(!edit->isVisible());
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(edit->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));

    const QString page = w->document()->toPlainText();
    // Offsets in the plain text serve as the expected cursor positions. The second search starts
    // one past the first hit so that it cannot find the same one again.
    const qsizetype first = page.indexOf(QStringLiteral("needle"));
    const qsizetype second = page.indexOf(QStringLiteral("needle"), first + 1);
    QVERIFY(first >= 0 && second > first);
    auto match = [w] { return std::pair{w->textCursor().selectedText(), qsizetype(w->textCursor().selectionStart())}; };
    QTest::keyClicks(edit, QStringLiteral("need"));
    QCOMPARE(match(), std::pair(QStringLiteral("need"), first));
    // The longer text must still match at the first place. A search going on from the end of
    // "need" would skip that word and land on the second "needle".
    QTest::keyClicks(edit, QStringLiteral("le"));
    QCOMPARE(match(), std::pair(QStringLiteral("needle"), first));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(match(), std::pair(QStringLiteral("needle"), second));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(match(), std::pair(QStringLiteral("needle"), first));
    // Going back from the first match wraps round to the last, which is the second one here.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(match(), std::pair(QStringLiteral("needle"), second));
    QVERIFY(status->text().isEmpty());

    // The row now holds "needles", which the page lacks, so the selection has to stay on the
    // second "needle".
    QTest::keyClicks(edit, QStringLiteral("s"));
    QCOMPARE(status->text(), QStringLiteral("Not found"));
    QCOMPARE(match(), std::pair(QStringLiteral("needle"), second));

    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!edit->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w));
    // Esc closes the row alone; the help window stays open.
    QVERIFY(w->window()->isVisible());
}

void TestAbout::helpLookupOrder()
{
    AppFixture app;
    const QStringList c = HelpFileCandidates(QStringLiteral("qly.hlp"));
    QVERIFY(c.size() >= 2);
    QCOMPARE(c[0], app.path(QStringLiteral("qly.hlp")));
    QCOMPARE(c[1], QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("qly.hlp")));
}

void TestAbout::missingHelpFile()
{
    AppFixture app;
    if (!FindHelpFile(QStringLiteral("qly.hlp")).isEmpty())
        QSKIP("a help file is installed beside this program");
    AppFixture::trigger("HelpSpeedItem");
    QCOMPARE(MsgBoxScript::shown().size(), 1);
    QCOMPARE(MsgBoxScript::shown().first().text, QStringLiteral("Cannot find the help file qly.hlp"));
    // Either no help window was ever made or it is hidden; both count as not shown.
    QVERIFY(!HelpWindow() || !HelpWindow()->isVisible());
}

void TestAbout::shippedHelpIsComplete()
{
    const QString help = shippedHelp();
    QVERIFY(!help.isEmpty());
    QVERIFY(help.contains(QStringLiteral("name=\"contents\"")));

    // Every link inside the guide leads somewhere.
    QSet<QString> anchors;
    // All the anchors are gathered before any link is checked, since a link may stand before its
    // target. For example, href="#far" needs a name="far" or id="far" somewhere in the file.
    for (const auto& m : QRegularExpression(QStringLiteral("(?:name|id)=\"([^\"]+)\"")).globalMatch(help))
        anchors << m.captured(1);
    for (const auto& m : QRegularExpression(QStringLiteral("href=\"#([^\"]+)\"")).globalMatch(help))
        QVERIFY2(anchors.contains(m.captured(1)), qPrintable(m.captured(1)));

    // Every command of the menus, pop-up menus and speed bar is described.
    AppFixture app;
    QTextDocument doc;
    doc.setHtml(help);
    // The captions are searched for in the text as a reader sees it, with tags gone and entities
    // decoded.
    const QString text = doc.toPlainText();
    for (QAction* a : MainForm->findChildren<QAction*>()) {
        // Separators, unnamed actions and entries that merely open a submenu are no commands to
        // describe.
        if (a->isSeparator() || a->objectName().isEmpty() || a->menu())
            continue;
        QString caption = a->text();
        // The access-key mark is not part of the words in the guide: "&Back" is looked for as
        // "Back".
        caption.remove(QLatin1Char('&'));
        QVERIFY2(text.contains(caption), qPrintable(a->objectName() + QStringLiteral(": ") + caption));
    }
    // These titles are listed by hand, so a new dialog is checked only once it is added here.
    for (const char* dialog : {"Add new folder", "Folder properties", "Open file", "Save file", "File properties",
                               "Information", "Report message", "Options", "About"})
        QVERIFY2(text.contains(QLatin1String(dialog)), dialog);
}

// The class has Q_OBJECT in a .cpp file, so the moc output must be included below it for the
// meta-object code to be built.
QLY_GUI_TEST_MAIN(TestAbout)
#include "tst_about.moc"
