// The help window on a German desktop (this test runs with LANGUAGE=de):
// the German guide where there is one, the English one where there is not.
#include "support/AppFixture.h"

#include "settings/HelpViewer.h"

#include <QTextBrowser>

// The language comes from the environment of the whole process, so both tests run under the same
// one and differ in the files they write.
class TestHelpGerman : public QObject {
    Q_OBJECT
private slots:
    void germanGuideFirst();
    void englishWithoutIt();
};

void TestHelpGerman::germanGuideFirst()
{
    AppFixture app;
    // Both guides lie in the same directory, so the language alone decides between them.
    app.writeFile(QStringLiteral("qly.hlp"), "<html><body><h1><a name=\"contents\"></a>English guide</h1></body></html>");
    app.writeFile(QStringLiteral("qly.de.hlp"),
                  "<html lang=\"de\"><body><h1><a name=\"contents\"></a>Deutsche Anleitung</h1></body></html>");
    AppFixture::trigger("IDM_Help1");
    QTextBrowser* w = HelpWindow();
    // The null check comes first because the window exists only after a successful request.
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->source(), QUrl::fromLocalFile(app.path(QStringLiteral("qly.de.hlp"))));
    QVERIFY(w->toPlainText().contains(QStringLiteral("Deutsche Anleitung")));
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

void TestHelpGerman::englishWithoutIt()
{
    AppFixture app;
    // Language counts before place: an installed German guide would win over the English one in
    // the current directory, and the case could not be played.
    if (FindHelpFile(QStringLiteral("qly.hlp")).endsWith(QStringLiteral("qly.de.hlp")))
        QSKIP("a German guide is installed beside this program");
    app.writeFile(QStringLiteral("qly.hlp"), "<html><body><h1><a name=\"contents\"></a>English guide</h1></body></html>");
    AppFixture::trigger("HelpSpeedItem");
    QTextBrowser* w = HelpWindow();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->source(), QUrl::fromLocalFile(app.path(QStringLiteral("qly.hlp"))));
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

QLY_GUI_TEST_MAIN(TestHelpGerman)
#include "tst_helpgerman.moc"
