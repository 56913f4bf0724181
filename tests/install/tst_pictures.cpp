// The program's own pictures: every speed bar button, the window and the
// tree's three states draw something at 16 pixels. A missing SVG plugin or
// a resource left out of the build shows here as an empty picture.
#include "support/AppFixture.h"

#include "mainwin/Main.h"
#include "mainwin/OutlineModel.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QToolBar>

#include <algorithm>

namespace {
// Opaque pixels of an icon drawn at 16 x 16.
int inkAt16(const QIcon& icon)
{
    const QImage img = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += qAlpha(img.pixel(x, y)) > 128 ? 1 : 0;
    return ink;
}

QImage at16(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32); }
} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void speedBarButtons_data();
    void speedBarButtons();
    void windowIcon();
    void treeStates();
    void markPictures_data();
    void markPictures();
};

void TestPictures::speedBarButtons_data()
{
    QTest::addColumn<QString>("name");
    for (const char* n : {"NewSpeedItem", "OpenSpeedItem", "SaveSpeedItem", "AddSpeedItem", "DeleteSpeedItem",
                          "PropsSpeedItem", "ReportSpeedItem", "OptionsSpeedItem", "HelpSpeedItem", "ExitSpeedItem"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestPictures::speedBarButtons()
{
    QFETCH(QString, name);
    AppFixture app;
    QAction* a = AppFixture::action(name.toLatin1().constData());
    QVERIFY(a);
    QVERIFY(MainForm->SpeedBar->actions().contains(a));
    QVERIFY2(inkAt16(a->icon()) >= 30, "the button's picture is (nearly) empty");
    // A disabled button still shows its picture, greyed.
    a->setEnabled(false);
    QVERIFY(inkAt16(a->icon()) >= 30);
}

void TestPictures::windowIcon()
{
    AppFixture app;
    QVERIFY(inkAt16(MainForm->windowIcon()) >= 30);
}

void TestPictures::treeStates()
{
    AppFixture app;
    CatalogTree& t = MainForm->Tree;
    t.AddChild(0, "Docs", TNodeData{"", 0, ""});
    t.AddChild(1, "notes.txt", TNodeData{"", 1, "/srv/docs/notes.txt"});
    OutlineModel* m = MainForm->OutlineItems;
    const QModelIndex docs = m->indexOf(&t.Item(1));
    const QModelIndex notes = m->indexOf(&t.Item(2));
    auto picture = [&](const QModelIndex& i) { return qvariant_cast<QIcon>(m->data(i, Qt::DecorationRole)); };

    const QImage closed = at16(picture(docs));
    t.SetExpanded(t.Item(1), true);
    const QImage open = at16(picture(docs));
    const QImage leaf = at16(picture(notes));
    for (const QImage* img : {&closed, &open, &leaf})
        QVERIFY(inkAt16(QIcon(QPixmap::fromImage(*img))) >= 30);
    QVERIFY2(closed != open, "expanding a folder must change its picture");
    QVERIFY(closed != leaf);
    QVERIFY(open != leaf);
}

void TestPictures::markPictures_data()
{
    QTest::addColumn<QString>("file");
    for (const char* f : {"leaf-missing", "leaf-unreachable", "leaf-folder", "folder-closed-missing", "folder-open-missing"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// The marks of the missing-file check: drawn on the pixel grid at 16 pixels,
// and drawn afresh, not enlarged, for a screen of twice the density.
void TestPictures::markPictures()
{
    QFETCH(QString, file);
    const QIcon icon(QStringLiteral(":/icons/%1.svg").arg(file));
    const QImage small = icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage big = icon.pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(small.size(), QSize(16, 16));
    QCOMPARE(big.size(), QSize(32, 32));
    QCOMPARE(big.devicePixelRatio(), 2.0);
    auto counts = [](const QImage& img) {
        int ink = 0, soft = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(img.pixel(x, y));
                ink += a > 128 ? 1 : 0;
                soft += a > 40 && a < 215 ? 1 : 0;
            }
        return std::pair{ink, soft};
    };
    const auto [ink, soft] = counts(small);
    QVERIFY2(ink >= 30, "the picture is (nearly) empty");
    // Outlines on half-pixel lines fill whole pixels; a picture off the grid
    // smears each edge over two half-covered pixels.
    QVERIFY2(soft * 6 <= ink, qPrintable(QStringLiteral("%1 blurred pixels of %2").arg(soft).arg(ink)));
    // Twice the size, with detail of its own: not the small one's pixels doubled.
    const QImage doubled = small.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    int differ = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const QRgb a = big.pixel(x, y), b = doubled.pixel(x, y);
            const int most = std::max({qAbs(qAlpha(a) - qAlpha(b)), qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                       qAbs(qBlue(a) - qBlue(b))});
            differ += most > 64 ? 1 : 0;
        }
    QVERIFY2(differ >= 20, qPrintable(QStringLiteral("only %1 pixels differ from the small picture doubled").arg(differ)));
    // The mark sets it apart from the plain picture at both sizes.
    const QIcon plain(QStringLiteral(":/icons/%1.svg").arg(file.startsWith(u"leaf") ? QStringLiteral("leaf") : file.chopped(8)));
    QVERIFY(plain.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32) != small);
    QVERIFY(plain.pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32) != big);
}

QLY_GUI_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
