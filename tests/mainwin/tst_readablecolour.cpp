// The contrast arithmetic behind the value colour, without a display.
#include "app/ReadableColour.h"

#include <QtTest>

// Lets QTest columns and QFETCH carry an Rgb. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Rgb)

namespace {
constexpr Rgb Navy{0, 0, 128};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Black{0, 0, 0};
} // namespace

class TestReadableColour : public QObject {
    Q_OBJECT
private slots:
    void contrast_data();
    void contrast();
    void readable_data();
    void readable();
};

void TestReadableColour::contrast_data()
{
    QTest::addColumn<Rgb>("a");
    QTest::addColumn<Rgb>("b");
    QTest::addColumn<double>("ratio");
    // Figures as WCAG's own tools give them.
    QTest::newRow("black on white") << Black << White << 21.0;
    // The same pair swapped: the ratio must not depend on the order of its arguments.
    QTest::newRow("white on black") << White << Black << 21.0;
    QTest::newRow("equal") << Rgb{90, 10, 200} << Rgb{90, 10, 200} << 1.0;
    // Navy's relative luminance is about 0.0156, giving 1.05 / 0.0656, or about 16.0.
    QTest::newRow("navy on white") << Navy << White << 16.0;
    // Just under the 4.5 used below, and the 0.01 tolerance keeps it on that side.
    QTest::newRow("grey 777 on white") << Rgb{0x77, 0x77, 0x77} << White << 4.48;
    QTest::newRow("red on white") << Rgb{255, 0, 0} << White << 4.0;
}

void TestReadableColour::contrast()
{
    QFETCH(Rgb, a);
    QFETCH(Rgb, b);
    QFETCH(double, ratio);
    QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(ContrastRatio(a, b))));
}

void TestReadableColour::readable_data()
{
    QTest::addColumn<Rgb>("wanted");
    QTest::addColumn<Rgb>("background");
    QTest::addColumn<bool>("kept"); // wanted comes back unchanged
    QTest::newRow("navy on white") << Navy << White << true;
    QTest::newRow("navy on a light grey window") << Navy << Rgb{0xef, 0xef, 0xef} << true;
    // The ratio is about 5.6, so navy stays although the background is far from white.
    QTest::newRow("navy on a mid grey") << Navy << Rgb{0x99, 0x99, 0x99} << true;
    QTest::newRow("navy on black") << Navy << Black << false;
    QTest::newRow("navy on a dark window") << Navy << Rgb{0x31, 0x36, 0x3b} << false;
    QTest::newRow("navy on a dark text area") << Navy << Rgb{0x23, 0x26, 0x29} << false;
    QTest::newRow("navy on dark blue") << Navy << Rgb{0x10, 0x18, 0x40} << false;
    // Navy reaches only about 2.1 here and even black about 2.8, so the answer can only be a
    // lighter blue.
    QTest::newRow("navy on grey 555") << Navy << Rgb{0x55, 0x55, 0x55} << false;
    QTest::newRow("navy on navy") << Navy << Navy << false;
    // This row and the next need a darker colour, as their backgrounds are already close to the
    // lightest possible. The navy rows that change need a lighter one.
    QTest::newRow("yellow on white") << Rgb{255, 255, 0} << White << false;
    QTest::newRow("light blue on a pale yellow") << Rgb{0x80, 0x80, 0xff} << Rgb{0xff, 0xff, 0xe0} << false;
}

void TestReadableColour::readable()
{
    QFETCH(Rgb, wanted);
    QFETCH(Rgb, background);
    QFETCH(bool, kept);
    const Rgb got = ReadableColour(wanted, background, 4.5);
    const QString shown = QStringLiteral("(%1, %2, %3)").arg(got.r).arg(got.g).arg(got.b);
    QVERIFY2(ContrastRatio(got, background) >= 4.5, qPrintable(shown));
    QCOMPARE(got == wanted, kept);
    // The same hue and saturation, only lighter or darker.
    QVERIFY2(std::abs(Hue(got) - Hue(wanted)) < 1.0, qPrintable(shown));
    // The tolerances leave room for rounding to 8-bit channels.
    QVERIFY2(std::abs(Saturation(got) - Saturation(wanted)) < 0.02, qPrintable(shown));
    // No further from the colour wanted than needed: one step less does not reach.
    if (!kept) {
        // The direction is read from the result, so one check serves both lightened and darkened
        // colours.
        const bool lighter = RelativeLuminance(got) > RelativeLuminance(wanted);
        // Moves a channel 3 back towards the wanted colour, stopping at 0 and 255: when lightened,
        // 200 becomes 197 and 2 becomes 0. Without the stops the cast would wrap, turning 0 into
        // 253.
        const auto step = [&](std::uint8_t c) { return std::uint8_t(lighter ? c - std::min<int>(c, 3) : std::min(255, c + 3)); };
        const Rgb less{step(got.r), step(got.g), step(got.b)};
        QVERIFY2(ContrastRatio(less, background) < 4.5 || less == wanted, qPrintable(shown));
    }
}

QTEST_APPLESS_MAIN(TestReadableColour)
#include "tst_readablecolour.moc"
