// The values (description pane, file properties, Information, About) on
// light and dark palettes, set before the windows are made and changed
// while they are up.
#include "support/AppFixture.h"

#include "mainwin/Main.h"
#include "report/Infof.h"
#include "settings/Aboutf.h"
#include "shell/Filef.h"

#include "app/ReadableColour.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStyle>

namespace {

const QColor Navy(0, 0, 128);

// The one-colour constructor derives the roles not set below from window. setColor without a group
// sets active, inactive and disabled alike, so a check does not depend on which window has the
// focus.
QPalette paletteOf(const QColor& window, const QColor& base, const QColor& text)
{
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    return p;
}

// The application tells its widgets of a new palette through posted events.
void setPalette(const QPalette& p)
{
    QApplication::setPalette(p);
    QCoreApplication::sendPostedEvents();
}

// ContrastRatio takes Rgb, so the QColor read from a palette is narrowed to its 8-bit channels
// here.
Rgb rgb(const QColor& c) { return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())}; }

// One widget with the two palette roles that paint it. The roles are kept per value because a text
// area draws Text on Base, while a label draws WindowText on whatever its backgroundRole() gives.
struct Value {
    QString name;
    QWidget* widget;
    QPalette::ColorRole text;
    QPalette::ColorRole background;
};

// Reads the global forms, so call it only while an AppFixture is alive. The widget pointers are
// borrowed from those forms.
QList<Value> values()
{
    QList<Value> out{{QStringLiteral("DMemo"), MainForm->DMemo, QPalette::Text, QPalette::Base}};
    for (QLabel* l : {FileForm->PLabel, FileForm->DLabel, FileForm->SLabel, InfoForm->FLabel, InfoForm->FFLabel,
                      InfoForm->SLabel, InfoForm->KernelLabel, InfoForm->UserLabel, InfoForm->GDILabel,
                      InfoForm->TotalLabel, InfoForm->FreeLabel})
        out.push_back({l->window()->objectName() + QLatin1Char('.') + l->objectName(), l, QPalette::WindowText,
                       l->backgroundRole()});
    // These labels are found by their text. "Quillery" is also the text of Label1, which is left
    // out by pointer.
    for (QLabel* l : AboutForm->findChildren<QLabel*>())
        if (l->text() == QLatin1String("The Quillery developers") || l->text() == QLatin1String("MIT, see License...") ||
            (l->text() == QLatin1String("Quillery") && l != AboutForm->Label1))
            out.push_back({QStringLiteral("AboutForm: ") + l->text(), l, QPalette::WindowText, l->backgroundRole()});
    return out;
}

// Every value readable on its background, in navy wherever navy is.
void checkValues(bool light)
{
    const QList<Value> all = values();
    // 1 memo, 11 named labels and 3 from AboutForm. A reworded About text would drop out of the
    // list unnoticed without this count.
    QCOMPARE(all.size(), 15);
    for (const Value& v : all) {
        const QPalette p = v.widget->palette();
        const QColor text = p.color(v.text), back = p.color(v.background);
        const QString what = QStringLiteral("%1: %2 on %3").arg(v.name, text.name(), back.name());
        QVERIFY2(ContrastRatio(rgb(text), rgb(back)) >= 4.5, qPrintable(what));
        // Grey, black and white have hue -1 in QColor, so a value that merely took the palette's
        // own text colour fails here even where it is readable.
        QVERIFY2(text.hue() == Navy.hue(), qPrintable(what));
        if (light)
            QVERIFY2(text == Navy, qPrintable(what));
        else
            QVERIFY2(text.lightness() > Navy.lightness(), qPrintable(what));
    }
}

} // namespace

class TestPalette : public QObject {
    Q_OBJECT
private slots:
    void values_data();
    void values();
};

void TestPalette::values_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("light");
    QTest::newRow("the style's own") << QApplication::style()->standardPalette() << true;
    QTest::newRow("white") << paletteOf(Qt::white, Qt::white, Qt::black) << true;
    QTest::newRow("light grey") << paletteOf(QColor(0xd6, 0xd2, 0xd0), QColor(0xf0, 0xf0, 0xf0), Qt::black) << true;
    QTest::newRow("dark grey") << paletteOf(QColor(0x31, 0x36, 0x3b), QColor(0x23, 0x26, 0x29), QColor(0xef, 0xf0, 0xf1))
                               << false;
    QTest::newRow("black") << paletteOf(Qt::black, Qt::black, Qt::white) << false;
    // The window's hue is about 230, close to navy's 240, so the contrast has to come from
    // lightness.
    QTest::newRow("dark blue") << paletteOf(QColor(0x10, 0x18, 0x40), QColor(0x08, 0x0c, 0x30), Qt::white) << false;
}

void TestPalette::values()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, light);
    const QPalette original = QApplication::palette();
    // Declared before either fixture, so it runs after both are destroyed, and the next row starts
    // from the same palette.
    const auto restore = qScopeGuard([&] { setPalette(original); });
    // Always of the opposite kind to the row's palette. Dark rows fall back on the starting
    // palette, which must therefore be a light one, as checkValues(true) demands exact navy on it.
    const QPalette other = light ? paletteOf(Qt::black, Qt::black, Qt::white) : original;

    // Made under the palette.
    setPalette(palette);
    {
        // The inner block ends this fixture before the second one is made.
        AppFixture app;
        checkValues(light);
        // Changed while the windows are up, and back.
        setPalette(other);
        checkValues(!light);
        // On a light row the values were lightened a moment ago and must now be exactly navy
        // again, so a colour worked out from the last one shown would fail.
        setPalette(palette);
        checkValues(light);
    }
    // Made under another palette, then changed to this one.
    setPalette(other);
    AppFixture app;
    // Proves the starting state, so that the last check shows a real change.
    checkValues(!light);
    setPalette(palette);
    checkValues(light);
}

QLY_GUI_TEST_MAIN(TestPalette)
#include "tst_palette.moc"
