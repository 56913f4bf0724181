/*
 * Shows the help file in a single window that is kept and reused. A request first looks for the
 * file, then makes the window if there is none, loads the page afresh and brings the window to the
 * front. Inside the window the tool bar drives the browser's history, while typing, the buttons
 * and the Enter key all search through findFrom. The browser's own text cursor is the only record
 * of the current match, so each search starts from what is selected in the page.
 */
#include "settings/HelpViewer.h"

#include "app/MsgBox.h"
#include "mainwin/Main.h"
#include "settings/InstalledFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The help window: the page with Back and Forward above it and, on Ctrl+F, a
// row that finds text in the page.
class HelpFrame : public QWidget {
    // The class has no Q_OBJECT; this gives it a tr() with the context "HelpViewer", the same one
    // the free functions below name in translate().
    Q_DECLARE_TR_FUNCTIONS(HelpViewer)

public:
    explicit HelpFrame(QWidget* parent) : QWidget(parent, Qt::Window)
    {
        setObjectName(QStringLiteral("HelpFrame"));
        auto* bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("HelpBar"));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        browser = new QTextBrowser(this);
        browser->setObjectName(QStringLiteral("HelpWindow"));
        browser->setAccessibleName(tr("Help"));
        // Links whose scheme is neither file nor qrc go to the desktop's handler instead of being
        // loaded as a help page.
        browser->setOpenExternalLinks(true);

        auto command = [&](const char* name, const QString& caption, QStyle::StandardPixmap picture,
                           QKeySequence::StandardKey key, const QKeySequence& usual) {
            auto* a = bar->addAction(style()->standardIcon(picture), caption);
            a->setObjectName(QString::fromLatin1(name));
            const QList<QKeySequence> bound = QKeySequence::keyBindings(key);
            // The platform's own keys win; the usual one serves only where the platform binds
            // none, such as Alt+Left for Back.
            a->setShortcuts(bound.isEmpty() ? QList<QKeySequence>{usual} : bound);
            a->setShortcutContext(Qt::WindowShortcut);
            return a;
        };
        QAction* back = command("HelpBack", tr("&Back"), QStyle::SP_ArrowBack, QKeySequence::Back,
                                QKeySequence(Qt::ALT | Qt::Key_Left));
        QAction* forward = command("HelpForward", tr("&Forward"), QStyle::SP_ArrowForward, QKeySequence::Forward,
                                   QKeySequence(Qt::ALT | Qt::Key_Right));
        QAction* find = command("HelpFind", tr("F&ind…"), QStyle::SP_FileDialogContentsView, QKeySequence::Find,
                                QKeySequence(Qt::CTRL | Qt::Key_F));
        // There is no history yet. From here on the browser's two signals keep the actions in step
        // with it.
        back->setEnabled(false);
        forward->setEnabled(false);
        connect(back, &QAction::triggered, browser, &QTextBrowser::backward);
        connect(forward, &QAction::triggered, browser, &QTextBrowser::forward);
        connect(browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
        connect(browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
        connect(find, &QAction::triggered, this, [this] { showFind(); });

        findRow = new QWidget(this);
        findRow->setObjectName(QStringLiteral("HelpFindRow"));
        auto* label = new QLabel(tr("Find in this page:"), findRow);
        findEdit = new QLineEdit(findRow);
        findEdit->setObjectName(QStringLiteral("HelpFindEdit"));
        findEdit->setClearButtonEnabled(true);
        // The filter sees the keys before the field does, which lets Enter and Esc act on the
        // search row.
        findEdit->installEventFilter(this);
        label->setBuddy(findEdit);
        auto* previous = new QPushButton(tr("&Previous"), findRow);
        previous->setObjectName(QStringLiteral("HelpFindPrevious"));
        auto* next = new QPushButton(tr("&Next"), findRow);
        next->setObjectName(QStringLiteral("HelpFindNext"));
        auto* close = new QPushButton(tr("Close"), findRow);
        close->setObjectName(QStringLiteral("HelpFindClose"));
        findStatus = new QLabel(findRow);
        findStatus->setObjectName(QStringLiteral("HelpFindStatus"));
        auto* row = new QHBoxLayout(findRow);
        row->setContentsMargins(4, 2, 4, 2);
        row->addWidget(label);
        row->addWidget(findEdit, 1);
        row->addWidget(previous);
        row->addWidget(next);
        row->addWidget(findStatus);
        row->addWidget(close);
        findRow->hide();
        // Typed letters look again from where the match found so far begins.
        connect(findEdit, &QLineEdit::textEdited, this, [this] { findFrom(true, false); });
        connect(previous, &QPushButton::clicked, this, [this] { findFrom(false, true); });
        connect(next, &QPushButton::clicked, this, [this] { findFrom(false, false); });
        connect(close, &QPushButton::clicked, this, [this] { hideFind(); });

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        layout->addWidget(browser, 1);
        layout->addWidget(findRow);
        setTabOrder(browser, findEdit);
    }

    QTextBrowser* browser = nullptr;

protected:
    // Enter finds the next match, Shift+Enter the one before, Esc puts the row away.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == findEdit && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Key_Return is the main Enter key, Key_Enter the one on the keypad.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                findFrom(false, key->modifiers() & Qt::ShiftModifier);
                // True ends the event here, so the field never gets this key; keys not handled go
                // on to it as usual.
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                hideFind();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void showFind()
    {
        findRow->show();
        findEdit->setFocus(Qt::ShortcutFocusReason);
        // The text of the last search is kept but selected, so typing replaces it.
        findEdit->selectAll();
    }

    void hideFind()
    {
        findRow->hide();
        // Otherwise an old "Not found" would still stand there when the row is opened again.
        findStatus->clear();
        browser->setFocus();
    }

    // From the start of the current match when again, else past it; at the
    // end of the page the search goes on from its other end.
    void findFrom(bool again, bool backwards)
    {
        findStatus->clear();
        const QString wanted = findEdit->text();
        // A copy taken before the cursor moves, so that a failed search can put the old selection
        // back.
        const QTextCursor shown = browser->textCursor();
        // Searching goes on from the end of a selection, so a longer word would miss its own
        // beginning. With "hel" matched at 10 to 13, typing "p" moves the cursor back to 10, and
        // "help" is found there rather than sought from 13. An emptied field takes the same step
        // just to drop the selection, then returns.
        if (wanted.isEmpty() || again) {
            QTextCursor at = shown;
            at.setPosition(shown.selectionStart());
            browser->setTextCursor(at);
            if (wanted.isEmpty())
                return;
        }
        // No case flag is given, so capitals and small letters match each other.
        const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
        // On success the browser selects the match itself, which makes it the starting point of
        // the next search.
        if (browser->find(wanted, flags))
            return;
        // Second try over the whole page: forwards from the start, backwards from the end. When
        // the current match is the only one, this finds it again, so "Not found" appears only if
        // the page has none.
        QTextCursor wrapped(browser->document());
        wrapped.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
        browser->setTextCursor(wrapped);
        if (!browser->find(wanted, flags)) {
            // Undoes both the wrap and the step back to the start of the match, so correcting a
            // mistyped letter searches from the same place as before.
            browser->setTextCursor(shown);
            findStatus->setText(tr("Not found"));
        }
    }

    QWidget* findRow = nullptr;
    QLineEdit* findEdit = nullptr;
    QLabel* findStatus = nullptr;
};

// Closing only hides the window, as nothing here asks for deletion on close. When the main window
// deletes it as its child, the QPointer turns null by itself and no stale pointer is left.
QPointer<HelpFrame> g_window;

} // namespace

// The languages and the program's directory are asked for on each call; the application object
// must exist by then.
QStringList HelpFileCandidates(const QString& name)
{
    return HelpFileCandidates(name, QCoreApplication::applicationDirPath(),
                              HelpLanguages(QLocale::system().uiLanguages()));
}

QString FindHelpFile(const QString& name) { return FindInstalledFile(HelpFileCandidates(name)); }

void ShowHelpContents(const QString& name)
{
    // Looked up before the window is touched, so a missing file neither makes a window nor changes
    // the page in an open one.
    const QString file = FindHelpFile(name);
    if (file.isEmpty()) {
        ShowMessage(QCoreApplication::translate("HelpViewer", "Cannot find the help file %1").arg(name),
                    QCoreApplication::translate("HelpViewer", "Error"), MsgIcon::Warning);
        return;
    }
    if (!g_window) {
        // A child of the main window, so it goes when the windows go, but a
        // window of its own that stays beside the main window.
        g_window = new HelpFrame(MainForm);
        g_window->resize(640, 560);
    }
    g_window->setWindowTitle(QCoreApplication::translate("HelpViewer", "Quillery Help"));
    QTextBrowser* browser = g_window->browser;
    // The file is read again each time, so that the contents are those of the
    // file found now; the help starts at its contents.
    browser->clearHistory();
    // The browser does not load an address again that it already shows. Passing through an empty
    // one makes the next call a real change, even for the same file.
    browser->setSource(QUrl(), QTextDocument::HtmlResource);
    // The type is stated because a name such as "qly.hlp" does not tell the browser that the
    // content is HTML.
    browser->setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
    // The empty page before it is no place to go back to.
    browser->clearHistory();
    // Has to come after the load, since the anchor is looked up in the page now held.
    browser->scrollToAnchor(QStringLiteral("contents"));
    g_window->show();
    // show() does nothing for a window already visible behind others; these two calls bring it
    // forward and ask for the focus.
    g_window->raise();
    g_window->activateWindow();
}

QTextBrowser* HelpWindow() { return g_window ? g_window->browser : nullptr; }
