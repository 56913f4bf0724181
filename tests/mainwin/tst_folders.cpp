// Adding, editing and deleting folders through the real dialogs, offscreen.
#include "support/AppFixture.h"
#include "support/CatalogItems.h"

#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "mainwin/Addf.h"
#include "mainwin/Editf.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "mainwin/ShortEdit.h"
#include "shell/Filef.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {
// An untitled catalog holding the given top-level folders, the first one current.
void newCatalog(std::initializer_list<const char*> folders = {})
{
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    // Parent 0 stands for the top level, so these folders become level 1 items in the order given.
    for (const char* name : folders)
        tree().AddChild(0, name, folder());
    // Items are numbered from 1 in display order, so an empty catalog has no item 1 to select.
    if (tree().ItemCount() > 0)
        select(&tree().Item(1));
    // Cleared last, so a later check of Modified sees only what the test itself did after the
    // setup.
    Modified = false;
}

// Decodes the stored bytes as UTF-8. Bytes in another encoding would turn into replacement
// characters, so a test that cares about raw bytes compares Text().view() instead.
QString text(const CatalogNode& n) { return QString::fromUtf8(n.Text().data(), qsizetype(n.Text().size())); }

// Acts on the next modal dialog; stops watching when it goes out of scope,
// so a dialog that never came cannot be caught by a later test.
class ModalWatch {
public:
    // A modal dialog blocks the code that opened it but keeps an event loop running, and the timer
    // fires inside that loop. So the watch has to be created before the command is triggered, and
    // act runs while the command is still waiting for its dialog.
    explicit ModalWatch(std::function<void(QDialog*)> act)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            // Ticks that find no modal dialog do nothing, and the timer simply tries again 10 ms
            // later.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // Stopped before act runs: act may process events itself, and a further tick would
                // call it a second time on the same dialog.
                m_timer.stop();
                opened = d->objectName();
                act(d);
                // A failed check inside act returns from act alone and can leave the dialog open.
                // Rejecting it here ends the modal loop, so the test goes on instead of hanging.
                if (d->isVisible())
                    d->reject();
            }
        });
        m_timer.start(10);
    }
    // Object name of the dialog that was caught, or empty as long as none came.
    QString opened;

private:
    // The connection ends when its sender is destroyed, so the callback, which uses this object,
    // cannot run after the watch is gone.
    QTimer m_timer;
};

// Runs the command, lets act work on the dialog it opens, and closes the
// dialog if act left it open. Fails when no dialog of that kind opened.
template <typename Form>
void onDialog(const char* command, std::function<void(Form*)> act)
{
    // Declared before the watch because the watch's callback writes to it by reference.
    bool opened = false;
    ModalWatch watch([&](QDialog* d) {
        // A dialog of another kind is not handed to act. The watch still closes it, and opened
        // stays false, so the check below fails with the command's name.
        auto* form = qobject_cast<Form*>(d);
        opened = form != nullptr;
        if (form)
            act(form);
    });
    AppFixture::trigger(command);
    // A failure here is recorded for the running test but returns only from this helper, so the
    // calling test carries on with its next line.
    QVERIFY2(opened, command);
}

// Types the text a character at a time, as a keyboard would (QTest::keyClicks knows ASCII only).
void type(QWidget* w, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair goes out as one key press, because half of it is no character. For
        // U+1D11E n is 2; a high surrogate at the very end of the text is sent alone.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        // The key code says nothing; the character travels in the event's text, which is what a
        // line edit inserts.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &release);
        // The loop adds one itself, so only the second half of a pair is skipped here.
        i += n - 1;
    }
}

// Adds a folder as a user would, relative to the current item. The outcome is for the caller to
// check, since a refused name or depth closes no differently here: a dialog left open is rejected
// by the watch.
void addFolder(bool asChild, const QString& name, const QString& descr = {})
{
    // The mode is set on each call because the dialog remembers the one used last. The fields need
    // no clearing, since the dialog opens with them empty.
    onDialog<TAddForm>("IDM_Add", [&](TAddForm* f) {
        (asChild ? f->AddCRadioButton : f->AddRadioButton)->setChecked(true);
        type(f->NameEdit, name);
        type(f->DescrEdit, descr);
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
}

// The widgets that Tab visits, in order, starting at from.
QList<QWidget*> tabChain(QWidget* from, int count)
{
    // The focus chain is a ring through all widgets of the window, including those Tab skips. The
    // walk ends when it is back at the start or has count widgets, so the result can be shorter
    // than count.
    QList<QWidget*> out{from};
    for (QWidget* w = from->nextInFocusChain(); w != from && out.size() < count; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            out << w;
    return out;
}
} // namespace

// Drives folder commands end to end. A test usually creates an AppFixture, builds a catalog
// directly in the tree, then triggers a command and works on its dialog through onDialog or
// ModalWatch. Afterwards it compares the tree, the main window's path and memo, the Modified flag
// and the message boxes recorded by MsgBoxScript. A slot ending in _data supplies the rows for the
// test of the same name, whose QFETCH names and types must match its columns.
class TestFolders : public QObject {
    Q_OBJECT
private slots:
    void dialogsAsShown();
    void enterOnCancelCancels();
    void addInEmptyTree_data();
    void addInEmptyTree();
    void addSiblingGoesBehindLastSibling();
    void addChildUnderCollapsedFolderStaysHidden();
    void addDialogKeepsModeAndEmptiesFields();
    void addOnFileReference();
    void addWithEmptyName();
    void addBelowDeepestLevel();
    void fieldsStopAt255Bytes_data();
    void fieldsStopAt255Bytes();
    void typedNameIsStoredWhole();
    void propertiesUnedited();
    void propertiesEdited_data();
    void propertiesEdited();
    void propertiesKeepBytesThatAreNotUtf8();
    void propertiesRefuseTooLongWindowsText();
    void propertiesOfFileReference_data();
    void propertiesOfFileReference();
    void deleteAsks_data();
    void deleteAsks();
    void deleteCaptionCutOnCharacter();
    void deleteBranchAndNextCurrent_data();
    void deleteBranchAndNextCurrent();
    void everyRouteReachesTheCommand_data();
    void everyRouteReachesTheCommand();
    void outlineModelStaysSound();
};

void TestFolders::dialogsAsShown()
{
    AppFixture app;
    newCatalog();
    onDialog<TAddForm>("IDM_Add", [](TAddForm* f) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Add new folder "));
        QCOMPARE(f->GroupBox1->title(), QStringLiteral(" Mode "));
        QCOMPARE(f->AddRadioButton->text(), QStringLiteral(" Add"));
        QCOMPARE(f->AddCRadioButton->text(), QStringLiteral("Add child"));
        QVERIFY(f->AddRadioButton->isChecked());
        QCOMPARE(f->OkBitBtn->text(), QStringLiteral("O&k"));
        QVERIFY(f->OkBitBtn->isDefault());
        QVERIFY(f->OkBitBtn->font().bold());
        QCOMPARE(f->CancelBitBtn->text(), QStringLiteral("&Cancel"));
        QCOMPARE(f->focusWidget(), f->NameEdit);
        // The walk stops after these five, so whatever follows the first radio button in the chain
        // is not compared.
        const QList<QWidget*> want{f->NameEdit, f->DescrEdit, f->OkBitBtn, f->CancelBitBtn, f->AddRadioButton};
        QCOMPARE(tabChain(f->NameEdit, want.size()), want);
        // Esc is Cancel.
        QTest::keyClicks(f->NameEdit, QStringLiteral("x"));
        // The watch would close the dialog anyway after this function, so visibility is checked
        // here, where only Esc can have closed it.
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
    });
    // The typed "x" must not have become a folder.
    QCOMPARE(tree().ItemCount(), 0);
    QVERIFY(!Modified);

    tree().AddChild(0, "Docs", folder());
    select(&tree().Item(1));
    onDialog<TEditForm>("IDM_Edit", [](TEditForm* f) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Folder properties"));
        QCOMPARE(f->OkBitBtn->text(), QStringLiteral("O&k"));
        QVERIFY(f->OkBitBtn->isDefault());
        QCOMPARE(f->CancelBitBtn->text(), QStringLiteral("&Cancel"));
        QCOMPARE(f->focusWidget(), f->NameEdit);
        QCOMPARE(f->NameEdit->text(), QStringLiteral("Docs"));
    });
}

// Enter clicks the button that has the focus; Ok only stands in for the others.
void TestFolders::enterOnCancelCancels()
{
    AppFixture app;
    newCatalog({"Docs"});
    // Takes the common base of both forms, so the same function serves the Add and the Edit
    // dialog.
    auto enterOnCancel = [](TFolderForm* f) {
        // Without a change in the field, Ok and Cancel could not be told apart in the Edit dialog.
        QTest::keyClicks(f->NameEdit, QStringLiteral("x"));
        f->CancelBitBtn->setFocus();
        QTest::keyClick(f->CancelBitBtn, Qt::Key_Return);
        // Ok would close the dialog too. What proves that Cancel was meant are the checks after
        // each dialog: still one folder, still named "Docs", nothing modified.
        QVERIFY(!f->isVisible());
    };
    onDialog<TAddForm>("IDM_Add", enterOnCancel);
    QCOMPARE(tree().ItemCount(), 1);
    onDialog<TEditForm>("IDM_Edit", enterOnCancel);
    QCOMPARE(text(tree().Item(1)), QStringLiteral("Docs"));
    QVERIFY(!Modified);
}

void TestFolders::addInEmptyTree_data()
{
    QTest::addColumn<bool>("asChild");
    QTest::newRow("add") << false;
    QTest::newRow("add child") << true;
}

void TestFolders::addInEmptyTree()
{
    QFETCH(bool, asChild);
    AppFixture app;
    newCatalog();
    // With no current item there is nothing to be a child of, so both modes must give a folder at
    // level 1.
    addFolder(asChild, QStringLiteral("Docs"), QStringLiteral("My documents"));
    QCOMPARE(tree().ItemCount(), 1);
    const CatalogNode& docs = tree().Item(1);
    QCOMPARE(docs.Level(), 1);
    QCOMPARE(text(docs), QStringLiteral("Docs"));
    QCOMPARE(docs.Data()->Descr.view(), "My documents");
    QCOMPARE(docs.Data()->IsFile, 0);
    QVERIFY(docs.Data()->Path.empty());
    // The only item becomes current by the refresh that follows.
    QCOMPARE(tree().SelectedIndex(), 1);
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Docs"));
    QCOMPARE(MainForm->DMemo->toPlainText(), QStringLiteral("My documents"));
    QVERIFY(AppFixture::enabled("IDM_Delete"));
    QVERIFY(Modified);
}

void TestFolders::addSiblingGoesBehindLastSibling()
{
    AppFixture app;
    newCatalog({"First", "Second", "Third"});
    // Goes under "First" and becomes item 2, which moves "Second" to 3 and "Third" to 4.
    tree().AddChild(1, "Inside", folder());
    addFolder(false, QStringLiteral("New"));
    QCOMPARE(tree().ItemCount(), 5);
    // "First" is current, yet the new folder lands behind "Third", the last on that level, and not
    // directly behind "First".
    QCOMPARE(text(tree().Item(5)), QStringLiteral("New"));
    QCOMPARE(tree().Item(5).Level(), 1);
    QCOMPARE(text(tree().Item(3)), QStringLiteral("Second"));
    // The new folder does not become current.
    QCOMPARE(tree().SelectedIndex(), 1);
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("First"));
}

void TestFolders::addChildUnderCollapsedFolderStaysHidden()
{
    AppFixture app;
    newCatalog({"Docs", "Music"});
    tree().AddChild(1, "Old", folder());
    addFolder(true, QStringLiteral("Letters"));
    CatalogNode& docs = tree().Item(1);
    QCOMPARE(docs.ChildCount(), 2);
    // Children are counted from 0, unlike items: "Old" is child 0 and the folder just added is
    // child 1.
    CatalogNode* letters = docs.Child(1);
    QCOMPARE(text(*letters), QStringLiteral("Letters"));
    QVERIFY(!docs.Expanded());
    // The expanded state is held by the node and by the view, so both are asked.
    QVERIFY(!MainForm->Outline->isExpanded(MainForm->IndexOf(&docs)));
    // A tree view returns an invalid rectangle for a row hidden inside a collapsed parent.
    QVERIFY(!MainForm->Outline->visualRect(MainForm->IndexOf(letters)).isValid());
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Docs"));
    QCOMPARE(tree().Current(), &docs);

    // Expanding shows it.
    MainForm->Outline->expand(MainForm->IndexOf(&docs));
    QVERIFY(MainForm->Outline->visualRect(MainForm->IndexOf(letters)).isValid());
}

void TestFolders::addDialogKeepsModeAndEmptiesFields()
{
    AppFixture app;
    newCatalog({"Docs"});
    // The mode is changed and the dialog then cancelled: the mode has to survive that, the typed
    // texts must not.
    onDialog<TAddForm>("IDM_Add", [](TAddForm* f) {
        f->AddCRadioButton->setChecked(true);
        QTest::keyClicks(f->NameEdit, QStringLiteral("typed"));
        QTest::keyClicks(f->DescrEdit, QStringLiteral("left behind"));
        QTest::mouseClick(f->CancelBitBtn, Qt::LeftButton);
    });
    QCOMPARE(tree().ItemCount(), 1);
    QVERIFY(!Modified);

    onDialog<TAddForm>("IDM_Add", [](TAddForm* f) {
        QVERIFY(f->AddCRadioButton->isChecked());
        QVERIFY(f->NameEdit->text().isEmpty());
        QVERIFY(f->DescrEdit->text().isEmpty());
        QTest::keyClicks(f->NameEdit, QStringLiteral("Child"));
        QTest::keyClick(f->NameEdit, Qt::Key_Return); // Enter is Ok
    });
    QCOMPARE(tree().ItemCount(), 2);
    // Level 2 shows that the remembered mode was really used, not just displayed.
    QCOMPARE(tree().Item(2).Level(), 2);
}

void TestFolders::addOnFileReference()
{
    AppFixture app;
    newCatalog({"Docs"});
    tree().AddChild(1, "a.txt", file("/nowhere/a.txt"));
    MainForm->Outline->expandAll();
    select(&tree().Item(2));
    // No dialog is expected. Should one come, the watch closes it and its name makes the check
    // below fail, instead of the test blocking.
    ModalWatch watch([](QDialog*) {});
    AppFixture::trigger("IDM_Add");
    // Leaves time for about three ticks of the watch's 10 ms timer.
    QTest::qWait(30);
    QVERIFY(watch.opened.isEmpty());
    const auto shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Cannot add to the file!"));
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QCOMPARE(shown[0].icon, MsgIcon::Warning);
    QCOMPARE(tree().ItemCount(), 2);
    QVERIFY(!Modified);
}

void TestFolders::addWithEmptyName()
{
    AppFixture app;
    newCatalog({"Docs"});
    // An empty name is accepted: the folder is added and counts as a change.
    addFolder(false, QString());
    QCOMPARE(tree().ItemCount(), 2);
    QVERIFY(tree().Item(2).Text().empty());
    QVERIFY(Modified);
}

void TestFolders::addBelowDeepestLevel()
{
    AppFixture app;
    newCatalog();
    // Parent i is the item added in the round before, so this builds a single chain in which item
    // n sits at level n. The last one is at MaxLevel, where no child can follow.
    for (std::int32_t i = 0; i < CatalogTree::MaxLevel; ++i)
        tree().AddChild(i, "deep", folder());
    MainForm->Outline->expandAll();
    select(&tree().Item(CatalogTree::MaxLevel));
    addFolder(true, QStringLiteral("too deep"));
    QCOMPARE(tree().ItemCount(), CatalogTree::MaxLevel);
    QCOMPARE(AppFixture::takeMessages(), QStringList{QStringLiteral("Maximum outline depth exceeded.")});
    // The dialog closed; nothing changed, so there is nothing to save.
    QVERIFY(!AddForm->isVisible());
    QVERIFY(!Modified);
}

void TestFolders::fieldsStopAt255Bytes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const QString e = QStringLiteral("\u00e9");       // two bytes
    const QString clef = QStringLiteral("\U0001D11E"); // four bytes, two UTF-16 units
    // One byte a character, so the limit is reached exactly.
    QTest::newRow("ascii") << QString(300, QLatin1Char('a')) << QString(255, QLatin1Char('a'));
    // 127 characters take 254 bytes; the next would need bytes 255 and 256 and is refused whole.
    QTest::newRow("two-byte") << e.repeated(200) << e.repeated(127);
    // 127 two-byte characters leave one byte: one more one-byte character fits.
    QTest::newRow("one byte left") << e.repeated(127) + e + QStringLiteral("z") << e.repeated(127) + QStringLiteral("z");
    // 63 characters take 252 bytes. Three bytes stay free, too few for the next character of four.
    QTest::newRow("four-byte") << clef.repeated(70) << clef.repeated(63);
}

void TestFolders::fieldsStopAt255Bytes()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    AppFixture app;
    // The forms exist without being shown, so their fields can be sent key events directly.
    ShortEdit* fields[] = {AddForm->NameEdit, AddForm->DescrEdit, EditForm->NameEdit, EditForm->DescrEdit,
                           FileForm->DescrEdit};
    for (ShortEdit* edit : fields) {
        edit->clear();
        type(edit, typed);
        QCOMPARE(edit->text(), kept);
        QVERIFY(edit->isModified());
        QVERIFY(edit->text().toUtf8().size() <= 255);
    }

    // A paste takes what still fits, after the characters already there.
    ShortEdit* edit = AddForm->NameEdit;
    // QLineEdit::setText also resets the modified flag, so the flag seen after the paste comes
    // from the paste.
    edit->setText(QStringLiteral("ab"));
    QVERIFY(!edit->isModified());
    QGuiApplication::clipboard()->setText(typed);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(edit->isModified());
    const QByteArray pasted = edit->text().toUtf8();
    QVERIFY(pasted.startsWith("ab"));
    QVERIFY(pasted.size() <= 255);
    // The longest character in the rows has four bytes, so at most three may stay unused. With the
    // four-byte row, "ab" and 63 characters make 254.
    QVERIFY(pasted.size() > 255 - 4); // no room left for another character of the text
    // A paste keeps an unbroken beginning of the text. Typing differs: there a character that does
    // not fit is dropped and a shorter one after it can still get in.
    QVERIFY(typed.startsWith(edit->text().mid(2)));
    // Backspace still works at the limit.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(edit->text().toUtf8().size() < pasted.size());
}

void TestFolders::typedNameIsStoredWhole()
{
    AppFixture app;
    newCatalog();
    const QString e = QStringLiteral("\u00e9");
    addFolder(false, e.repeated(200), QString(300, QLatin1Char('d')));
    // What the field showed is what is stored: nothing cut afterwards.
    const CatalogNode& n = tree().Item(1);
    // 127 characters of two bytes are 254 bytes; cutting the stored bytes at 255 instead would
    // have left half a character at the end.
    QCOMPARE(text(n), e.repeated(127));
    QCOMPARE(n.Data()->Descr.size(), std::size_t(255));
}

void TestFolders::propertiesUnedited()
{
    AppFixture app;
    newCatalog();
    tree().AddChild(0, "Docs", folder("My documents"));
    select(&tree().Item(1));
    onDialog<TEditForm>("IDM_Edit", [](TEditForm* f) {
        QCOMPARE(f->NameEdit->text(), QStringLiteral("Docs"));
        QCOMPARE(f->DescrEdit->text(), QStringLiteral("My documents"));
        QVERIFY(!f->NameEdit->isModified());
        QVERIFY(!f->DescrEdit->isModified());
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    QCOMPARE(text(tree().Item(1)), QStringLiteral("Docs"));
    QCOMPARE(tree().Item(1).Data()->Descr.view(), "My documents");
    // Ok alone is no change: with both fields unedited the catalog must not ask to be saved.
    QVERIFY(!Modified);

    // A dialog filled afresh clears the flags an earlier showing left set.
    onDialog<TEditForm>("IDM_Edit", [](TEditForm* f) {
        QTest::keyClicks(f->NameEdit, QStringLiteral("x"));
        QTest::mouseClick(f->CancelBitBtn, Qt::LeftButton);
    });
    QCOMPARE(text(tree().Item(1)), QStringLiteral("Docs"));
    onDialog<TEditForm>("IDM_Edit", [](TEditForm* f) { QTest::mouseClick(f->OkBitBtn, Qt::LeftButton); });
    QVERIFY(!Modified);
}

void TestFolders::propertiesEdited_data()
{
    QTest::addColumn<QString>("nameKeys"); // typed at the end of the name; '<' is Backspace
    QTest::addColumn<QString>("descrKeys");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("modified");
    QTest::newRow("rename") << "s" << "" << "Docs\\Letterss" << "old" << true;
    QTest::newRow("describe") << "" << " too" << "Docs\\Letters" << "old too" << true;
    // Typing a character and deleting it again leaves the same bytes: nothing to save.
    QTest::newRow("typed and undone") << "x<" << "" << "Docs\\Letters" << "old" << false;
}

void TestFolders::propertiesEdited()
{
    QFETCH(QString, nameKeys);
    QFETCH(QString, descrKeys);
    QFETCH(QString, path);
    QFETCH(QString, memo);
    QFETCH(bool, modified);
    AppFixture app;
    newCatalog({"Docs"});
    tree().AddChild(1, "Letters", folder("old"));
    MainForm->Outline->expandAll();
    select(&tree().Item(2));
    auto typeKeys = [](QLineEdit* edit, const QString& keys) {
        // Moves the cursor to the end without selecting, since a selection would be replaced by
        // the first key.
        edit->end(false);
        for (QChar c : keys) {
            if (c == QLatin1Char('<'))
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(c));
        }
    };
    onDialog<TEditForm>("IDM_Edit", [&](TEditForm* f) {
        typeKeys(f->NameEdit, nameKeys);
        typeKeys(f->DescrEdit, descrKeys);
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    QCOMPARE(MainForm->PathPanel->text(), path);
    QCOMPARE(MainForm->DMemo->toPlainText(), memo);
    // The outline shows only the last part of the path, for example "Letterss" out of
    // "Docs\Letterss".
    QCOMPARE(MainForm->Outline->model()->data(MainForm->IndexOf(&tree().Item(2))).toString(), path.section('\\', -1));
    QCOMPARE(Modified, modified);
}

void TestFolders::propertiesKeepBytesThatAreNotUtf8()
{
    AppFixture app;
    newCatalog();
    // "été" and "Ärger" as a catalog made on Windows holds them.
    tree().AddChild(0, "\xE9t\xE9", folder("\xC4rger"));
    select(&tree().Item(1));
    onDialog<TEditForm>("IDM_Edit", [](TEditForm* f) {
        QCOMPARE(f->NameEdit->text(), QStringLiteral("\u00e9t\u00e9"));
        QTest::keyClick(f->DescrEdit, Qt::Key_End); // the field opens at its start
        // Only the description is edited. The name stays untouched, so that the two can be
        // compared after Ok.
        QTest::keyClicks(f->DescrEdit, QStringLiteral("!"));
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    // An unedited field is not written back: the name keeps its single-byte E9 instead of becoming
    // C3 A9.
    QCOMPARE(tree().Item(1).Text().view(), "\xE9t\xE9");
    // An edited field is stored whole as UTF-8, so the old byte C4 becomes C3 84 although only "!"
    // was typed.
    QCOMPARE(tree().Item(1).Data()->Descr.view(), "\xC3\x84rger!");
}

void TestFolders::propertiesRefuseTooLongWindowsText()
{
    AppFixture app;
    newCatalog();
    // 200 bytes on Windows, 400 as UTF-8.
    const std::string windows(200, '\xE9');
    tree().AddChild(0, windows, folder());
    select(&tree().Item(1));
    onDialog<TEditForm>("IDM_Edit", [](TEditForm* f) {
        // The limit holds for typing and pasting, not for text the dialog is filled with, so a
        // field can start out too long.
        QVERIFY(!f->NameEdit->fits());
        f->NameEdit->end(false);
        // Makes the field an edited one, which has to be stored as UTF-8. The 199 characters left
        // still need 398 bytes.
        QTest::keyClick(f->NameEdit, Qt::Key_Backspace);
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
        QVERIFY(f->isVisible()); // refused, not cut
        QCOMPARE(AppFixture::takeMessages(),
                 QStringList{QStringLiteral("The text is longer than 255 bytes. Please shorten it.")});
        // Removes 100 of the 199 characters; the remaining 99 take 198 bytes and fit.
        f->NameEdit->setSelection(0, 100);
        QTest::keyClick(f->NameEdit, Qt::Key_Delete);
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
        QVERIFY(!f->isVisible());
    });
    QCOMPARE(text(tree().Item(1)), QStringLiteral("\u00e9").repeated(99));
    QVERIFY(Modified);
}

void TestFolders::propertiesOfFileReference_data()
{
    QTest::addColumn<QString>("entry"); // made in the working directory
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << "file" << true;
    QTest::newRow("deleted") << "" << false;
    // Something with that name is there, but a directory does not count as the file.
    QTest::newRow("directory") << "dir" << false;
}

void TestFolders::propertiesOfFileReference()
{
    QFETCH(QString, entry);
    QFETCH(bool, exists);
    AppFixture app;
    newCatalog({"Docs"});
    const QString path = app.path(QStringLiteral("target"));
    if (entry == QLatin1String("file"))
        app.writeFile(QStringLiteral("target"), "x");
    else if (entry == QLatin1String("dir"))
        QVERIFY(QDir(app.dir()).mkdir(QStringLiteral("target")));
    tree().AddChild(1, "target", file(QFile::encodeName(path).toStdString()));
    MainForm->Outline->expandAll();
    select(&tree().Item(2));

    // A missing file's properties do not open: a box says so, and nothing changes.
    QString date, size;
    // The labels are copied while the dialog is open, into variables declared before the watch so
    // that its callback can refer to them.
    ModalWatch watch([&](QDialog*) {
        date = FileForm->DLabel->text();
        size = FileForm->SLabel->text();
        FileForm->DescrEdit->setText(QStringLiteral("still wanted"));
        // Has to follow setText, which clears the flag. Without the flag the text would look
        // unedited, as it is not typed here.
        FileForm->DescrEdit->setModified(true);
        FileForm->OkBitBtn->click();
    });
    AppFixture::trigger("IDM_Edit");
    if (exists) {
        QTRY_COMPARE(watch.opened, FileForm->objectName());
        QVERIFY(MsgBoxScript::shown().isEmpty());
        QVERIFY(!date.isEmpty());
        // The file was written with the single byte "x".
        QCOMPARE(size, QStringLiteral("1"));
        QCOMPARE(tree().Item(2).Data()->Descr.view(), "still wanted");
        QVERIFY(Modified);
    } else {
        QCOMPARE(watch.opened, QString());
        const auto shown = MsgBoxScript::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("File not found."));
        QCOMPARE(shown[0].caption, QStringLiteral("Attention"));
        QCOMPARE(shown[0].icon, MsgIcon::Warning);
        QCOMPARE(shown[0].buttons, MsgButtons::Ok);
        QCOMPARE(tree().Item(2).Data()->Descr.view(), "");
        QVERIFY(!Modified);
    }
}

void TestFolders::deleteAsks_data()
{
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    const QString forFolder = QStringLiteral("Are you sure to delete this folder?");
    const QString forFile = QStringLiteral("Are you sure to delete this file?");
    QTest::newRow("folder, no") << false << false << forFolder;
    QTest::newRow("folder, yes") << false << true << forFolder;
    QTest::newRow("file, no") << true << false << forFile;
    QTest::newRow("file, yes") << true << true << forFile;
}

void TestFolders::deleteAsks()
{
    QFETCH(bool, isFile);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    AppFixture app;
    newCatalog({"Docs"});
    tree().AddChild(0, "Letters", isFile ? file("/nowhere/Letters") : folder());
    select(&tree().Item(2));
    // With no answer set the question counts as answered No, which the "no" rows rely on.
    if (yes)
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_Delete");
    const auto shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, question);
    QCOMPARE(shown[0].caption, QStringLiteral("Deleting Letters"));
    QCOMPARE(shown[0].icon, MsgIcon::Question);
    QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
    QCOMPARE(shown[0].defaultAnswer, MsgAnswer::No);
    QCOMPARE(tree().ItemCount(), yes ? 1 : 2);
    QCOMPARE(Modified, yes);
    // "Letters" has no sibling behind it, so after the deletion the one before it, "Docs", becomes
    // current.
    QCOMPARE(MainForm->PathPanel->text(), yes ? QStringLiteral("Docs") : QStringLiteral("Letters"));
}

void TestFolders::deleteCaptionCutOnCharacter()
{
    AppFixture app;
    newCatalog();
    // "Deleting " takes 9 bytes; 123 two-byte characters fill 246 more exactly, the 124th would not fit.
    const QString e = QStringLiteral("\u00e9");
    tree().AddChild(0, e.repeated(124).toStdString(), folder());
    select(&tree().Item(1));
    AppFixture::trigger("IDM_Delete");
    // value(0) gives an empty entry when no box was shown, so that case fails the comparison
    // instead of reading past the end of the list.
    QCOMPARE(MsgBoxScript::shown().value(0).caption, QStringLiteral("Deleting ") + e.repeated(123));
}

void TestFolders::deleteBranchAndNextCurrent_data()
{
    // Docs > (Letters > 2004, Bills), Music > Old, Video; one of them is deleted.
    QTest::addColumn<QString>("victim");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("nextCurrent");
    // The four are Docs, Letters, 2004 and Bills: a folder goes with everything below it.
    QTest::newRow("branch, next sibling") << "Docs" << 4 << "Music";
    QTest::newRow("last child, previous sibling") << "Docs\\Bills" << 1 << "Docs\\Letters";
    QTest::newRow("only child, parent") << "Music\\Old" << 1 << "Music";
    // The previous sibling is chosen, not the row just above, which would be "Music\Old".
    QTest::newRow("last top-level") << "Video" << 1 << "Music";
}

void TestFolders::deleteBranchAndNextCurrent()
{
    QFETCH(QString, victim);
    QFETCH(int, removed);
    QFETCH(QString, nextCurrent);
    AppFixture app;
    newCatalog({"Docs", "Music", "Video"});
    tree().AddChild(1, "Letters", folder());
    tree().AddChild(2, "2004", folder());
    tree().AddChild(1, "Bills", folder());
    // Each insertion shifts the numbers behind it. By now the order is Docs 1, Letters 2, 2004 3,
    // Bills 4, Music 5, Video 6, so parent 5 is Music.
    tree().AddChild(5, "Old", folder());
    MainForm->Outline->expandAll();
    CatalogNode* target = nullptr;
    for (CatalogNode* n = tree().First(); n; n = tree().Next(n))
        if (QString::fromStdString(tree().FullPath(*n)) == victim)
            target = n;
    // Stops on a row whose path matches no item, before the null pointer is used.
    QVERIFY(target);
    select(target);
    const std::int32_t before = tree().ItemCount();
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_Delete");
    QCOMPARE(tree().ItemCount(), before - removed);
    QCOMPARE(MainForm->PathPanel->text(), nextCurrent);
    QCOMPARE(QString::fromStdString(tree().FullPath(*tree().Current())), nextCurrent);
    // The tree and the view each keep a current item, and both must have moved to the same one.
    QCOMPARE(MainForm->Outline->currentIndex(), MainForm->IndexOf(tree().Current()));
    QVERIFY(Modified);
    if (victim == QLatin1String("Music\\Old"))
        QVERIFY(!tree().Current()->Expanded()); // a parent that lost its last child is collapsed
}

void TestFolders::everyRouteReachesTheCommand_data()
{
    // How each route shows it arrived: Add opens its dialog, Delete asks, Properties
    // opens a folder's dialog, and for a file reference (missing here) says so.
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("key"); // with Ctrl, 0 for an action
    QTest::addColumn<bool>("onFile");
    QTest::addColumn<QString>("arrived");
    QTest::newRow("IDM_Add") << "IDM_Add" << 0 << false << "AddForm";
    QTest::newRow("AddSpeedItem") << "AddSpeedItem" << 0 << false << "AddForm";
    QTest::newRow("Ctrl+A") << "" << int(Qt::Key_A) << false << "AddForm";
    QTest::newRow("IDM_Delete") << "IDM_Delete" << 0 << false << "Are you sure to delete this folder?";
    QTest::newRow("IDM_PDelete") << "IDM_PDelete" << 0 << false << "Are you sure to delete this folder?";
    QTest::newRow("IDM_FDelete") << "IDM_FDelete" << 0 << true << "Are you sure to delete this file?";
    QTest::newRow("DeleteSpeedItem") << "DeleteSpeedItem" << 0 << false << "Are you sure to delete this folder?";
    QTest::newRow("Ctrl+D") << "" << int(Qt::Key_D) << true << "Are you sure to delete this file?";
    QTest::newRow("IDM_Edit") << "IDM_Edit" << 0 << false << "EditForm";
    QTest::newRow("IDM_PEdit") << "IDM_PEdit" << 0 << false << "EditForm";
    QTest::newRow("IDM_FProp") << "IDM_FProp" << 0 << true << "File not found.";
    QTest::newRow("PropsSpeedItem") << "PropsSpeedItem" << 0 << true << "File not found.";
    QTest::newRow("Ctrl+P") << "" << int(Qt::Key_P) << false << "EditForm";
    QTest::newRow("Ctrl+P, file") << "" << int(Qt::Key_P) << true << "File not found.";
}

void TestFolders::everyRouteReachesTheCommand()
{
    QFETCH(QString, route);
    QFETCH(int, key);
    QFETCH(bool, onFile);
    QFETCH(QString, arrived);
    AppFixture app;
    newCatalog({"Docs"});
    if (onFile) {
        tree().AddChild(0, "gone.txt", file("/nowhere/gone.txt"));
        select(&tree().Item(2));
    }
    // The dialog is only identified and then closed by the watch, so nothing is added or edited.
    ModalWatch watch([](QDialog*) {});
    if (key != 0) {
        // Shortcuts work only in the active window, and activation may take a few turns of the
        // event loop.
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        MainForm->Outline->setFocus();
        QTest::keyClick(MainForm->Outline, Qt::Key(key), Qt::ControlModifier);
    } else {
        AppFixture::trigger(route.toLatin1().constData());
    }
    // Waits for either sign of arrival, since a route need not have finished by the time the key
    // or trigger call returns.
    QTRY_VERIFY(!watch.opened.isEmpty() || !MsgBoxScript::shown().isEmpty());
    const QString seen = watch.opened.isEmpty() ? MsgBoxScript::shown()[0].text : watch.opened;
    QCOMPARE(seen, arrived);
    QCOMPARE(tree().ItemCount(), onFile ? 2 : 1); // Delete was answered No
}

// Qt's own checks of a model, run on every change the window makes to the tree.
void TestFolders::outlineModelStaysSound()
{
    AppFixture app;
    // Attached before the first change, so it follows every insertion and removal below. In this
    // mode a broken model rule is reported as a failure of the running test.
    QAbstractItemModelTester tester(MainForm->Outline->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TOutline* view = MainForm->Outline;

    AppFixture::trigger("IDM_New");
    addFolder(false, QStringLiteral("Inbox"));
    addFolder(true, QStringLiteral("Letters"));
    view->expandAll();
    select(&tree().Item(2));
    addFolder(true, QStringLiteral("2004"));
    // "Letters" is still current, as adding does not move the selection, so "Bills" becomes its
    // sibling under "Inbox".
    addFolder(false, QStringLiteral("Bills"));
    select(&tree().Item(1));
    addFolder(false, QStringLiteral("Music"));
    select(&tree().Item(1));
    // Two by now: "Letters" and "Bills".
    const int before = tree().Item(1).ChildCount();

    // Files dropped on the selected folder, with two that are refused.
    const std::string dir = QFile::encodeName(app.dir()).toStdString();
    for (const char* name : {"a.txt", "b.txt"})
        QFile(QFile::decodeName(QByteArray::fromStdString(dir + '/' + name))).open(QIODevice::WriteOnly);
    const QByteArray url = QUrl::fromLocalFile(app.dir()).toEncoded();
    auto* mime = new QMimeData;
    // Four addresses, one to a line. The third decodes to a name containing a null character and
    // the fourth has a name of 300 bytes; these are the two that must be refused.
    mime->setData(QStringLiteral("text/uri-list"), url + "/a.txt\r\n" + url + "/b.txt\r\n" + url +
                                                       "/c%00.txt\r\n" + url + "/" + QByteArray(300, 'x') + "\r\n");
    // Drag and drop events do not own their data. Declared before the events, the owner is
    // destroyed after them.
    const std::unique_ptr<QMimeData> owner(mime);
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    // A drop is preceded by an enter event, as in a real drag, so that the view can accept the
    // data first.
    QDragEnterEvent enter({5, 5}, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDropEvent drop({5, 5}, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    // Lets work that the drop put off until later happen before the children are counted.
    QCoreApplication::processEvents();
    QCOMPARE(tree().Item(1).ChildCount(), before + 2);

    // Expanding and collapsing by the keys, the whole branch too.
    view->setFocus();
    for (Qt::Key k : {Qt::Key_Minus, Qt::Key_Plus, Qt::Key_Asterisk, Qt::Key_Return, Qt::Key_Return, Qt::Key_Down,
                      Qt::Key_Minus, Qt::Key_Up})
        QTest::keyClick(view, k);
    // The state after the keys does not matter; from here on everything is collapsed and expanded
    // again under the model's checks.
    view->collapseAll();
    view->expandAll();

    // Deleting a leaf, then a branch.
    const int items = tree().ItemCount();
    // The last item in display order cannot have children, so it is a leaf whatever was added
    // above. Here it is "Music".
    select(&tree().Item(items));
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_Delete");
    QCOMPARE(tree().ItemCount(), items - 1);
    // "Letters", which holds "2004": two items go at once.
    CatalogNode* branch = &tree().Item(2);
    QVERIFY(branch->ChildCount() > 0);
    select(branch);
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_Delete");
    const int kept = tree().ItemCount();
    // One leaf and a branch of at least two items are gone, so at least three fewer than before.
    // Here 7 items become 4.
    QVERIFY(kept < items - 2);

    // Written before the tree is emptied, to have a catalog of known size to open at the end.
    QVERIFY(WriteCatalog(tree(), dir + "/cat.qly").ok());
    MsgBoxScript::setNextAnswer(MsgAnswer::No); // not saved
    AppFixture::trigger("IDM_New");
    QCOMPARE(tree().ItemCount(), 0);
    addFolder(false, QStringLiteral("New"));
    // Prevents a question about saving, which would come before the Open dialog. Opening then
    // replaces a tree that still has a row, so the model has to handle removal as well as filling.
    Modified = false;
    onDialog<TOpenForm>("IDM_Open", [](TOpenForm* f) {
        f->FileListBox->setCurrentRow(0);
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    QCOMPARE(tree().ItemCount(), kept);
    view->expandAll();
}

// The class is declared in this source file, so the code moc generates for it has to be included
// here for the slots to be found.
QLY_GUI_TEST_MAIN(TestFolders)
#include "tst_folders.moc"
