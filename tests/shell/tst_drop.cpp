// Files dropped on the tree, sent as real drag and drop events to its viewport.
#include "support/AppFixture.h"
#include "support/CatalogItems.h"

#include "shell/Filef.h"

#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <map>
#include <fstream>

namespace {
// Drives the tree's drop handling by sending Qt's drag events straight to its viewport and then
// reading the catalog, the model's signals and the messages shown. Each test starts a fixture,
// builds a catalog, sends a drag's entry followed by moves or a drop, and checks what arrived
// under the current item. The entry has to come first, as Qt routes the later events to the widget
// that accepted it. The messages of a drop appear only once events are processed, so the tests do
// that before reading them.
constexpr Qt::DropActions AllActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

std::string bytes(const QString& path) { return PathBytes(path); }

// Inbox (holding old.txt) is current; Other and the file reference ref.txt follow.
struct Catalog {
    CatalogNode* inbox;
    CatalogNode* other;
    CatalogNode* ref;
};

Catalog newCatalog()
{
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    tree().AddChild(0, "Inbox", folder("incoming"));
    tree().AddChild(1, "old.txt", file("/somewhere/old.txt"));
    tree().AddChild(0, "Other", folder());
    tree().AddChild(0, "ref.txt", file("/somewhere/ref.txt"));
    MainForm->Outline->expandAll();
    // Items are numbered from 1 in the order of the rows, children included: old.txt is 2, which
    // makes Other 3 and ref.txt 4.
    Catalog c{&tree().Item(1), &tree().Item(3), &tree().Item(4)};
    select(c.inbox);
    // Cleared after all the building, so that the tests see only what the drop does to it.
    Modified = false;
    return c;
}

// Makes a file of that name (bytes, not necessarily UTF-8) in dir; returns its path.
std::string makeFile(const QString& dir, const std::string& name)
{
    const std::string path = bytes(dir) + "/" + name;
    std::ofstream(path) << "x";
    return path;
}

QUrl fileUrl(const std::string& path) { return QUrl::fromLocalFile(PathString(path)); }

// The caller owns the result, as with urls(); drop() takes it over, other tests hold it in a
// unique_ptr.
QMimeData* uriList(const QByteArray& lines)
{
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/uri-list"), lines);
    return mime;
}

QMimeData* urls(const QList<QUrl>& list)
{
    auto* mime = new QMimeData;
    mime->setUrls(list);
    return mime;
}

// Gives viewport coordinates, as the drag events need; the row must be inside an expanded folder,
// and scrolled into view if the tree is long.
QPoint rowOf(CatalogNode* node) { return MainForm->Outline->visualRect(MainForm->IndexOf(node)).center(); }

// The reply the drag's source program would get: whether the drop was taken and with which action.
struct Answer {
    bool accepted;
    Qt::DropAction action;
};

// Drops mime on the tree at pos, then lets the messages that wait for the end of the drop show.
Answer drop(QMimeData* mime, QPoint pos = {5, 5}, Qt::DropActions offered = AllActions)
{
    // Owned here until the function ends, because both events point at the data without owning it.
    std::unique_ptr<QMimeData> owner(mime);
    QWidget* viewport = MainForm->Outline->viewport();
    // As Qt delivers a drag: the drop goes only where the drag's entry was accepted.
    QDragEnterEvent enter(pos, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent e(pos, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
    // The tree queues its messages instead of showing them inside the drop event; without this
    // call they would not yet be recorded.
    QCoreApplication::processEvents();
    return {e.isAccepted(), e.dropAction()};
}

// The texts of the children of node from row first on.
QStringList childTexts(const CatalogNode* node, int first = 0)
{
    QStringList out;
    for (int r = first; r < node->ChildCount(); ++r)
        out << ToQString(node->Child(r)->Text().view());
    return out;
}
} // namespace

// Each test function runs once, or once per row of the function of the same name ending in _data.
// A failed check returns from the function at once, so clean-up has to sit in destructors.
class TestDrop : public QObject {
    Q_OBJECT
private slots:
    void threeFilesInOrder();
    void sameFileTwice();
    void dropGoesToSelected_data();
    void dropGoesToSelected();
    void dropOnFileReference();
    void droppedFolderBecomesFileItem();
    void namesAsTheFileSystemHasThem_data();
    void namesAsTheFileSystemHasThem();
    void pathsLongerThan255BytesRefused_data();
    void pathsLongerThan255BytesRefused();
    void pathWithZeroByteRefused();
    void dropAddingNothingLeavesUnmodified_data();
    void dropAddingNothingLeavesUnmodified();
    void dropWithNoItemSelected();
    void dropBelowDeepestLevel();
    void nonLocalUrlsSaidOnce();
    void dragOver_data();
    void dragOver();
    void dragOverReadsTheNamesOnce();
    void dropRefused_data();
    void dropRefused();
};

void TestDrop::threeFilesInOrder()
{
    AppFixture app;
    Catalog c = newCatalog();
    // The names are not in alphabetical order, so sorting on the way in would show up in the check
    // below.
    const std::string a = makeFile(app.dir(), "c.txt");
    const std::string b = makeFile(app.dir(), "a.txt");
    const std::string d = makeFile(app.dir(), "b.txt");
    // The pane keeps whatever it shows: the drop does not refresh it.
    MainForm->DMemo->setPlainText(QStringLiteral("untouched"));
    // Set up after newCatalog, so the spies count none of its own insertions.
    QSignalSpy inserted(MainForm->OutlineItems, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(MainForm->OutlineItems, &QAbstractItemModel::modelReset);

    const Answer answer = drop(urls({fileUrl(a), fileUrl(b), fileUrl(d)}));
    QVERIFY(answer.accepted);
    // A link leaves the file with its owner; answering with a move could lead the source to delete
    // the file.
    QCOMPARE(answer.action, Qt::LinkAction);
    QCOMPARE(childTexts(c.inbox), (QStringList{"old.txt", "c.txt", "a.txt", "b.txt"}));
    const std::string want[] = {a, b, d};
    // Row 0 is old.txt, so the dropped files are rows 1 to 3 and want is read at r - 1.
    for (int r = 1; r <= 3; ++r) {
        const TNodeData* data = c.inbox->Child(r)->Data();
        QCOMPARE(data->IsFile, 1);
        QCOMPARE(data->Path.view(), want[r - 1]);
        QVERIFY(data->Descr.empty());
    }
    QVERIFY(Modified);
    QCOMPARE(tree().Current(), c.inbox);
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Inbox"));
    QCOMPARE(MainForm->DMemo->toPlainText(), QStringLiteral("untouched"));
    QVERIFY(MsgBoxScript::shown().isEmpty());
    // One announcement for the whole drop.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 1);
    QCOMPARE(inserted[0][2].toInt(), 3);
    // A model reset would have cost the view its expanded rows and selection.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(MainForm->Outline->model()->rowCount(MainForm->IndexOf(c.inbox)), 4);
}

void TestDrop::sameFileTwice()
{
    AppFixture app;
    Catalog c = newCatalog();
    const std::string a = makeFile(app.dir(), "twice.txt");
    drop(urls({fileUrl(a)}));
    drop(urls({fileUrl(a)}));
    // Rows are compared from 1 on, past old.txt: a path already in the folder is added again, not
    // merged.
    QCOMPARE(childTexts(c.inbox, 1), (QStringList{"twice.txt", "twice.txt"}));
}

void TestDrop::dropGoesToSelected_data()
{
    QTest::addColumn<QString>("selected"); // the current item
    QTest::addColumn<QString>("over");     // the row under the pointer; empty: below the last row
    // Two selections times four pointer places give eight rows, one of them with the pointer on
    // ref.txt while Inbox is selected, which still takes the file.
    for (const char* over : {"Other", "Inbox", "ref.txt", ""}) {
        QTest::newRow(qPrintable(QStringLiteral("folder selected, over %1").arg(over))) << "Inbox" << over;
        QTest::newRow(qPrintable(QStringLiteral("file selected, over %1").arg(over))) << "ref.txt" << over;
    }
}

// Files from another program go to the selected item wherever the pointer
// is, so no row under the pointer is marked while they are dragged over it.
void TestDrop::dropGoesToSelected()
{
    QFETCH(QString, selected);
    QFETCH(QString, over);
    AppFixture app;
    Catalog c = newCatalog();
    const std::map<QString, CatalogNode*> byName{{"Inbox", c.inbox}, {"Other", c.other}, {"ref.txt", c.ref}};
    select(byName.at(selected));
    // Three pixels above the bottom edge lies below the last row, as the catalog has just four.
    const QPoint pos = over.isEmpty() ? QPoint(5, MainForm->Outline->viewport()->height() - 3) : rowOf(byName.at(over));
    // Guards the setup: the pointer is over no row exactly when the test asked for none, or the
    // cases would not test what they are named for.
    QVERIFY(!MainForm->Outline->indexAt(pos).isValid() == over.isEmpty());
    const std::string a = makeFile(app.dir(), "here.txt");
    std::unique_ptr<QMimeData> mime(urls({fileUrl(a)}));
    QWidget* viewport = MainForm->Outline->viewport();
    QDragEnterEvent enter(pos, AllActions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, AllActions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // Accepted even with ref.txt selected: a file as target is refused at the drop itself, with a
    // message.
    QVERIFY(move.isAccepted());
    // The model must give no row a colour of its own, which would mark it as the target of the
    // drop.
    for (CatalogNode* n : {c.inbox, c.other, c.ref}) {
        QVERIFY(!MainForm->IndexOf(n).data(Qt::BackgroundRole).isValid());
        QVERIFY(!MainForm->IndexOf(n).data(Qt::ForegroundRole).isValid());
    }
    QDropEvent e(pos, AllActions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
    QCoreApplication::processEvents();

    // Only the selected item decides. With ref.txt selected the drop fails even over the folder
    // Other, and nothing is added anywhere.
    const bool intoFolder = selected == QLatin1String("Inbox");
    QCOMPARE(e.isAccepted(), intoFolder);
    QCOMPARE(childTexts(c.inbox), intoFolder ? (QStringList{"old.txt", "here.txt"}) : QStringList{"old.txt"});
    QCOMPARE(childTexts(c.other), QStringList());
    QCOMPARE(c.ref->ChildCount(), 0);
    QCOMPARE(Modified, intoFolder);
    QCOMPARE(AppFixture::takeMessages(), intoFolder ? QStringList() : QStringList{"Cannot drop to the file!"});
}

void TestDrop::dropOnFileReference()
{
    AppFixture app;
    Catalog c = newCatalog();
    select(c.ref);
    const std::int32_t before = tree().ItemCount();
    const Answer answer = drop(urls({fileUrl(makeFile(app.dir(), "a.txt"))}), rowOf(c.ref));
    QVERIFY(!answer.accepted);
    QCOMPARE(tree().ItemCount(), before);
    QVERIFY(!Modified);
    // shown() keeps the whole box, with caption, icon and buttons, where takeMessages() gives just
    // the texts.
    const auto shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Cannot drop to the file!"));
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QCOMPARE(shown[0].icon, MsgIcon::Warning);
    QCOMPARE(shown[0].buttons, MsgButtons::Ok);
}

void TestDrop::droppedFolderBecomesFileItem()
{
    AppFixture app;
    Catalog c = newCatalog();
    QVERIFY(QDir(app.dir()).mkdir(QStringLiteral("Photos")));
    const std::string dir = bytes(app.path(QStringLiteral("Photos")));
    drop(urls({fileUrl(dir)}));
    // Row 1, behind old.txt. The title is the last part of the path and the item is a file, not a
    // folder with the directory's contents.
    CatalogNode* item = c.inbox->Child(1);
    QCOMPARE(item->Text().view(), "Photos");
    QCOMPARE(item->Data()->IsFile, 1);
    QCOMPARE(item->Data()->Path.view(), dir);

    // It is a reference to a file that does not exist: its properties do not open.
    select(item);
    QCOMPARE(MainForm->PopupMenu, MainForm->FilePopup);
    QString opened;
    QTimer watch;
    // The command could block in a dialog's own event loop, where the timer still fires. Closing
    // the dialog from there makes the test fail at the check of opened instead of hanging.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = d->objectName();
            d->reject();
        }
    });
    watch.start(10);
    AppFixture::trigger("IDM_Edit");
    QCOMPARE(opened, QString());
    QCOMPARE(AppFixture::takeMessages(), QStringList{"File not found."});
}

void TestDrop::namesAsTheFileSystemHasThem_data()
{
    // The URL's name as a file manager encodes it, the name on disk, and the text of the item.
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("blank") << QByteArray("a%20b.txt") << QByteArray("a b.txt") << QByteArray("a b.txt");
    QTest::newRow("quotes") << QByteArray("%22q%22%27s%27") << QByteArray("\"q\"'s'") << QByteArray("\"q\"'s'");
    QTest::newRow("newline") << QByteArray("two%0Alines") << QByteArray("two\nlines") << QByteArray("two\nlines");
    QTest::newRow("non-ascii") << QByteArray("caf%C3%A9%20%E2%82%AC.txt") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC.txt")
                               << QByteArray("caf\xC3\xA9 \xE2\x82\xAC.txt");
    // A name from another system, not UTF-8: kept byte for byte.
    QTest::newRow("not utf-8") << QByteArray("caf%E9.txt") << QByteArray("caf\xE9.txt") << QByteArray("caf\xE9.txt");
    // Decoded once, 100%25%23x is 100%#x. A bare # would have started the URL's fragment.
    QTest::newRow("percent and hash") << QByteArray("100%25%23x") << QByteArray("100%#x") << QByteArray("100%#x");
    // Not on disk, and ending in "/": nothing after the last "/" to show.
    QTest::newRow("missing folder") << QByteArray("gone/") << QByteArray() << QByteArray();
}

void TestDrop::namesAsTheFileSystemHasThem()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, text);
    AppFixture app;
    Catalog c = newCatalog();
    const QByteArray dir = QUrl::fromLocalFile(app.dir()).toEncoded();
    // The expected path is decoded from the URL's own text; for names that exist, the check below
    // confirms that it matches the name on disk.
    std::string path = bytes(app.dir()) + "/" + QByteArray::fromPercentEncoding(encoded).toStdString();
    // A name that is not UTF-8 is beyond QTemporaryDir's clean-up.
    struct Remove {
        std::string path;
        // Runs also when a failed check leaves early, and before the fixture's clean-up, because
        // remove is declared after app.
        ~Remove() { std::remove(path.c_str()); }
    } remove{onDisk.isEmpty() ? std::string() : path};
    if (!onDisk.isEmpty())
        QCOMPARE(makeFile(app.dir(), onDisk.toStdString()), path);
    // Through the uri-list's own text, as a file manager sends it, with a comment line.
    QVERIFY(drop(uriList("# from the file manager\r\n" + dir + "/" + encoded + "\r\n")).accepted);
    QCOMPARE(c.inbox->ChildCount(), 2);
    const CatalogNode* item = c.inbox->Child(1);
    QCOMPARE(item->Data()->Path.view(), path);
    // Compared as bytes, because decoding as UTF-8 would lose the lone E9 of the name that is not
    // UTF-8.
    QCOMPARE(item->Text().view(), text.toStdString());
    QVERIFY(MsgBoxScript::shown().isEmpty());
}

void TestDrop::pathsLongerThan255BytesRefused_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("added");
    QTest::newRow("255 bytes") << 255 << true;
    QTest::newRow("256 bytes") << 256 << false;
    QTest::newRow("1000 bytes") << 1000 << false;
}

void TestDrop::pathsLongerThan255BytesRefused()
{
    QFETCH(int, length);
    QFETCH(bool, added);
    AppFixture app;
    Catalog c = newCatalog();
    const std::string first = makeFile(app.dir(), "first.txt");
    const std::string last = makeFile(app.dir(), "last.txt");
    // One slash, length - 11 letters and the 10 bytes of /long.file add up to length: for 255 that
    // is 1 + 244 + 10. The file is never made, so being missing is no reason for a refusal.
    std::string longPath = "/" + std::string(std::size_t(length) - 11, 'd') + "/long.file";
    QCOMPARE(longPath.size(), std::size_t(length));
    // The long path stands in the middle, so last.txt shows that a refused path does not end the
    // drop.
    drop(urls({fileUrl(first), fileUrl(longPath), fileUrl(last)}));
    const QStringList expected = added ? QStringList{"first.txt", "long.file", "last.txt"}
                                       : QStringList{"first.txt", "last.txt"};
    QCOMPARE(childTexts(c.inbox, 1), expected);
    QVERIFY(Modified);
    const auto shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), added ? 0 : 1);
    if (!added) {
        QVERIFY(shown[0].text.contains(PathString(longPath)));
        QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    }
}

void TestDrop::pathWithZeroByteRefused()
{
    AppFixture app;
    Catalog c = newCatalog();
    // This file exists, and a C string of the refused path would end at the zero byte and name
    // just it; it must not be added in that path's place.
    const std::string real = makeFile(app.dir(), "real.txt");
    const std::string other = makeFile(app.dir(), "other.txt");
    const QByteArray dir = QUrl::fromLocalFile(app.dir()).toEncoded();
    QVERIFY(drop(uriList(dir + "/real.txt%00.pdf\r\n" + dir + "/other.txt\r\n")).accepted);
    QCOMPARE(childTexts(c.inbox, 1), QStringList{"other.txt"});
    QCOMPARE(c.inbox->Child(1)->Data()->Path.view(), other);
    QVERIFY(Modified);
    const auto shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), 1);
    // The message writes the zero byte as %00, so the text after it is shown as well.
    QCOMPARE(shown[0].text, QStringLiteral("Not added, because the path holds a zero byte:\n") + PathString(real) +
                                QStringLiteral("%00.pdf"));
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QCOMPARE(shown[0].icon, MsgIcon::Warning);
}

void TestDrop::dropAddingNothingLeavesUnmodified_data()
{
    QTest::addColumn<QByteArray>("list"); // %D: the test's directory as a URL
    QTest::addColumn<int>("messages");
    QTest::newRow("a path over 255 bytes") << QByteArray("%D/" + QByteArray(300, 'x') + "\r\n") << 1;
    QTest::newRow("a zero byte") << QByteArray("%D/a.txt%00\r\n") << 1;
    // A host other than localhost makes a file URL remote.
    QTest::newRow("another machine's file") << QByteArray("file://server/share/a.txt\r\n") << 1;
    QTest::newRow("a comment and a remote file")
        << QByteArray("# only this\r\nsftp://host/a.txt\r\n") << 1;
}

void TestDrop::dropAddingNothingLeavesUnmodified()
{
    QFETCH(QByteArray, list);
    QFETCH(int, messages);
    AppFixture app;
    Catalog c = newCatalog();
    makeFile(app.dir(), "a.txt");
    // The drag's entry needs one local file to be taken; the drop holds none that can be added.
    list.replace("%D", QUrl::fromLocalFile(app.dir()).toEncoded());
    // Two sets of data stand for one drag, which drop() cannot do, so the events are sent by hand.
    const std::unique_ptr<QMimeData> enterMime(urls({fileUrl(makeFile(app.dir(), "b.txt"))}));
    std::unique_ptr<QMimeData> dropMime(uriList(list));
    QWidget* viewport = MainForm->Outline->viewport();
    QDragEnterEvent enter({5, 5}, AllActions, enterMime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent e({5, 5}, AllActions, dropMime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
    QCoreApplication::processEvents();
    QCOMPARE(c.inbox->ChildCount(), 1);
    QVERIFY(!Modified);
    QCOMPARE(MsgBoxScript::shown().size(), messages);
}

void TestDrop::dropWithNoItemSelected()
{
    AppFixture app;
    newCatalog();
    // New empties the tree without a refresh, so the tree still takes drops.
    tree().Clear();
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    QVERIFY(MainForm->AcceptsDrops());
    // Cleared again after the emptying, so that the check below concerns the drop alone.
    Modified = false;
    const Answer answer = drop(urls({fileUrl(makeFile(app.dir(), "a.txt"))}));
    QVERIFY(!answer.accepted);
    QCOMPARE(tree().ItemCount(), 0);
    QVERIFY(!Modified);
    QCOMPARE(AppFixture::takeMessages(), QStringList{QStringLiteral("Select a folder to drop the files into.")});
}

void TestDrop::dropBelowDeepestLevel()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    // Each pass hangs item i + 1 under item i, the first at the top level for i = 0, so item
    // MaxLevel ends up at the deepest level and the tree holds MaxLevel items.
    for (std::int32_t i = 0; i < CatalogTree::MaxLevel; ++i)
        tree().AddChild(i, "deep", folder());
    MainForm->Outline->expandAll();
    select(&tree().Item(CatalogTree::MaxLevel));
    Modified = false;
    // Must precede rowOf, which could otherwise give a point outside the visible part of the tree
    // for so deep a row.
    MainForm->Outline->scrollTo(MainForm->IndexOf(&tree().Item(CatalogTree::MaxLevel)));
    const QPoint deepest = rowOf(&tree().Item(CatalogTree::MaxLevel));
    std::unique_ptr<QMimeData> mime(urls({fileUrl(makeFile(app.dir(), "a.txt"))}));
    QWidget* viewport = MainForm->Outline->viewport();
    // Sent by hand because drop() processes events before it returns, and the check of shown() has
    // to come between the drop and that.
    QDragEnterEvent enter(deepest, AllActions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent e(deepest, AllActions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
    // The file manager waits for the drop's answer: no box may stand in its way.
    QVERIFY(MsgBoxScript::shown().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(AppFixture::takeMessages(), QStringList{QStringLiteral("Maximum outline depth exceeded.")});
    QCOMPARE(tree().ItemCount(), CatalogTree::MaxLevel);
    QVERIFY(!Modified);
}

void TestDrop::nonLocalUrlsSaidOnce()
{
    AppFixture app;
    Catalog c = newCatalog();
    const std::string a = makeFile(app.dir(), "local.txt");
    // Three of the four are not local: the web page, the file on server and the sftp one. They are
    // counted in one message, and the local file is still added.
    drop(urls({QUrl(QStringLiteral("https://example.org/page.html")), fileUrl(a),
               QUrl(QStringLiteral("file://server/share/report.doc")), QUrl(QStringLiteral("sftp://host/x"))}));
    QCOMPARE(childTexts(c.inbox, 1), QStringList{"local.txt"});
    const QStringList messages = AppFixture::takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].contains(QLatin1String("3 of the dropped items")));

    // A share of this machine given as localhost is local.
    const QByteArray local = "file://localhost" + QUrl::fromLocalFile(PathString(a)).path(QUrl::FullyEncoded).toLatin1();
    drop(uriList(local + "\r\n"));
    QCOMPARE(childTexts(c.inbox, 1), (QStringList{"local.txt", "local.txt"}));
    QCOMPARE(c.inbox->Child(2)->Data()->Path.view(), a);
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

void TestDrop::dragOver_data()
{
    QTest::addColumn<bool>("treeAccepts");
    QTest::addColumn<QString>("content"); // "files", "web", "text"
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("taken"); // 0: refused
    QTest::newRow("files") << true << "files" << int(AllActions) << int(Qt::LinkAction);
    // Without a link the tree falls back to a copy, which leaves the source's file in place too; a
    // move alone is refused in the next row.
    QTest::newRow("files, no link") << true << "files" << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction);
    QTest::newRow("files, move only") << true << "files" << int(Qt::MoveAction) << 0;
    QTest::newRow("tree refuses") << false << "files" << int(AllActions) << 0;
    QTest::newRow("web links") << true << "web" << int(AllActions) << 0;
    QTest::newRow("plain text") << true << "text" << int(AllActions) << 0;
}

void TestDrop::dragOver()
{
    QFETCH(bool, treeAccepts);
    QFETCH(QString, content);
    QFETCH(int, offered);
    QFETCH(int, taken);
    AppFixture app;
    newCatalog();
    MainForm->SetAcceptDrops(treeAccepts);
    QMimeData mime;
    if (content == QLatin1String("files"))
        mime.setUrls({QUrl::fromLocalFile(app.path(QStringLiteral("a.txt")))});
    else if (content == QLatin1String("web"))
        mime.setUrls({QUrl(QStringLiteral("https://example.org/"))});
    else
        mime.setText(QStringLiteral("some words"));
    const QPoint pos = rowOf(tree().Current());
    QDragEnterEvent enter(pos, Qt::DropActions(offered), &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(MainForm->Outline->viewport(), &enter);
    QDragMoveEvent move(pos + QPoint(0, 1), Qt::DropActions(offered), &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(MainForm->Outline->viewport(), &move);
    QDragLeaveEvent leave;
    // No drop follows, so the leave ends the drag; Qt keeps its target until then.
    QApplication::sendEvent(MainForm->Outline->viewport(), &leave);
    // The entry and the move must give the same answer. The cast gives both pointers one type, as
    // QDragEnterEvent derives from QDragMoveEvent.
    for (QDragMoveEvent* e : {static_cast<QDragMoveEvent*>(&enter), &move}) {
        QCOMPARE(e->isAccepted(), taken != 0);
        if (taken != 0)
            QCOMPARE(int(e->dropAction()), taken);
    }
}

namespace {
// Counts how often the names are asked for: from another program each time
// means a round trip to it.
class CountingMime : public QMimeData {
public:
    // Mutable, because retrieveData() is const.
    mutable int reads = 0;

protected:
    // QMimeData's readers such as urls() fetch their content through this function, so a count
    // here catches whichever the tree uses; the data itself still comes from the base class.
    QVariant retrieveData(const QString& type, QMetaType as) const override
    {
        if (type == QLatin1String("text/uri-list"))
            ++reads;
        return QMimeData::retrieveData(type, as);
    }
};
} // namespace

void TestDrop::dragOverReadsTheNamesOnce()
{
    AppFixture app;
    newCatalog();
    CountingMime mime;
    mime.setUrls({QUrl::fromLocalFile(app.path(QStringLiteral("a.txt")))});
    QWidget* viewport = MainForm->Outline->viewport();
    QDragEnterEvent enter({5, 5}, AllActions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // Ten moves, at y = 6 to 15, each accepted from what the tree remembers of the entry: one read
    // for eleven events.
    for (int y = 6; y < 16; ++y) {
        QDragMoveEvent move({5, y}, AllActions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QVERIFY(move.isAccepted());
    }
    // Qt remembers the target of a drag until it leaves.
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    QCOMPARE(mime.reads, 1);
}

void TestDrop::dropRefused_data()
{
    QTest::addColumn<bool>("treeAccepts");
    QTest::addColumn<int>("offered");
    QTest::newRow("tree refuses drops") << false << int(AllActions);
    QTest::newRow("only a move offered") << true << int(Qt::MoveAction);
}

void TestDrop::dropRefused()
{
    QFETCH(bool, treeAccepts);
    QFETCH(int, offered);
    AppFixture app;
    Catalog c = newCatalog();
    MainForm->SetAcceptDrops(treeAccepts);
    // drop() sends the drop event in any case; the refusal, made already at the entry, must leave
    // it unaccepted and the catalog as it was.
    const Answer answer = drop(urls({fileUrl(makeFile(app.dir(), "a.txt"))}), {5, 5}, Qt::DropActions(offered));
    QVERIFY(!answer.accepted);
    QCOMPARE(c.inbox->ChildCount(), 1);
    QVERIFY(!Modified);
}

QLY_GUI_TEST_MAIN(TestDrop)
#include "tst_drop.moc"
