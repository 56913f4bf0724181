/*
 * Checks that DecodedCP adds ScrambleStep to each stored byte, modulo 256, and keeps the length. A
 * table covers the wrap and zero bytes, a loop covers the values 0 to 254, and a last test pins
 * the finished notice. The tests share no state and run without an application object.
 */
#include "settings/DecodedCP.h"

#include <QTest>

#include <string>

class TestDecodedCP : public QObject {
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void keepsFullLength();
    void noticeLine();
};

void TestDecodedCP::decodes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("shown");
    static_assert(ScrambleStep == 0x5B, "the rows below are written for this step");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no wrap") << QByteArray("\x06\x07\x08", 3) << QByteArray("abc");
    // 0xA5 + 0x5B is 0x100, which leaves 0 in a byte. The explicit length keeps that zero in the
    // array.
    QTest::newRow("wraps to zero") << QByteArray("\xA5", 1) << QByteArray("\x00", 1);
    QTest::newRow("top byte") << QByteArray("\xFF", 1) << QByteArray("\x5A", 1);
    QTest::newRow("last without wrap") << QByteArray("\xA4", 1) << QByteArray("\xFF", 1);
    // The literal is split because the hex escape would otherwise take the following "a" as
    // another digit.
    QTest::newRow("zero byte inside") << QByteArray("\x06\x00\x06", 3) << QByteArray("a\x5B" "a", 3);
}

void TestDecodedCP::decodes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, shown);
    const std::string result = DecodedCP(std::string_view(stored.constData(), std::size_t(stored.size())));
    QCOMPARE(QByteArray(result.data(), qsizetype(result.size())), shown);
}

void TestDecodedCP::keepsFullLength()
{
    std::string stored;
    for (int i = 0; i < 255; ++i)
        stored += static_cast<char>(i);
    const std::string result = DecodedCP(stored);
    QCOMPARE(result.size(), std::size_t(255));
    for (int i = 0; i < 255; ++i)
        QCOMPARE(static_cast<unsigned char>(result[std::size_t(i)]), static_cast<unsigned char>((i + ScrambleStep) % 256));
}

void TestDecodedCP::noticeLine()
{
    QCOMPARE(QByteArray::fromStdString(AboutNoticeLine()),
             QByteArray("Copyright (c) 2026 The Quillery developers. MIT licence."));
}

QTEST_APPLESS_MAIN(TestDecodedCP)
#include "tst_decodedcp.moc"
