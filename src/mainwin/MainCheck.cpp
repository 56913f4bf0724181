// The missing-file check in the main window: its commands, the status area
// and when it runs.
#include "mainwin/Main.h"

#include "app/MsgBox.h"
#include "mainwin/FindBar.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "shell/ShellServices.h"

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>
#include <climits>

namespace {
// A check that has run this long shows a progress bar beside its text.
constexpr qint64 LongCheckMs = 500;
} // namespace

// Needs OutlineItems and the Tools menu to exist already, since it dereferences both. From here on
// the marks drive the window by two signals: progressChanged updates the bar and its text,
// marksChanged switches the commands that depend on found marks and then the same text.
void TMainForm::buildCheck()
{
    IDM_Tools->addSeparator()->setObjectName(QStringLiteral("N9"));
    addAction(IDM_Tools, "IDM_CheckFiles", tr("&Check files"), &TMainForm::IDM_CheckFilesClick)
        ->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(IDM_Tools, "IDM_NextMissing", tr("Next &missing"), &TMainForm::IDM_NextMissingClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    addAction(IDM_Tools, "IDM_PrevMissing", tr("Pre&vious missing"), &TMainForm::IDM_PrevMissingClick)
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_M));
    addAction(IDM_Tools, "IDM_RemoveMissing", tr("Rem&ove missing\u2026"), &TMainForm::IDM_RemoveMissingClick);

    Marks = new MissingMarks(Tree, *OutlineItems, this);
    OutlineItems->setMarks(Marks);

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    bar->setAccessibleName(tr("Status bar"));
    MissingPanel = new QLabel(bar);
    MissingPanel->setObjectName(QStringLiteral("MissingPanel"));
    MissingPanel->setTextFormat(Qt::PlainText);
    MissingPanel->setAccessibleDescription(tr("What the check of the files found"));
    CheckProgress = new QProgressBar(bar);
    CheckProgress->setObjectName(QStringLiteral("CheckProgress"));
    CheckProgress->setRange(0, 100);
    CheckProgress->setMaximumWidth(120);
    CheckProgress->setMaximumHeight(14);
    CheckProgress->setTextVisible(false);
    CheckProgress->setAccessibleName(tr("Checking files"));
    CheckProgress->hide();
    bar->addPermanentWidget(CheckProgress);
    bar->addPermanentWidget(MissingPanel);

    // Both progress branches below work on this one timer through the captured pointer, so its
    // state lasts from one signal to the next.
    auto* started = new QElapsedTimer;
    connect(Marks, &QObject::destroyed, this, [started] { delete started; });
    connect(Marks, &MissingMarks::progressChanged, this, [this, started] {
        // An invalid timer means no check is being timed. The first signal of a check starts it
        // and later ones leave it running, so the time counts from that first signal.
        if (!Marks->checking())
            started->invalidate();
        else if (!started->isValid())
            started->start();
        // checking() is tested first because elapsed() means nothing on an invalid timer. A signal
        // after 200 ms leaves the bar hidden; one after 500 ms or more shows it.
        CheckProgress->setVisible(Marks->checking() && started->elapsed() >= LongCheckMs);
        showCheckStatus();
    });
    connect(Marks, &MissingMarks::marksChanged, this, [this] {
        ApplyEnabling(Marks->missing() > 0 ? EnableEvent::MarksFound : EnableEvent::MarksNone);
        showCheckStatus();
    });
    // No marksChanged has arrived yet, so the starting state is set by hand.
    ApplyEnabling(EnableEvent::MarksNone);
    // The window filters its own events, so eventFilter also sees it being activated and
    // deactivated.
    installEventFilter(this);
}

// A running check hides the last result: the count of missing files returns only once checking()
// is false.
void TMainForm::showCheckStatus()
{
    const QLocale locale;
    if (Marks->checking()) {
        const int percent = Marks->percent();
        MissingPanel->setText(tr("Checking files… %1%").arg(percent));
        CheckProgress->setValue(percent);
        return;
    }
    const std::int64_t missing = Marks->missing();
    // With 1 missing of 1 file the short text is used; 1 of 5 takes the general form, where %Ln is
    // the number of files, capped to fit an int, and %1 the missing ones.
    if (missing == 0)
        MissingPanel->clear();
    else if (missing == 1 && Marks->files() == 1)
        MissingPanel->setText(tr("1 file missing"));
    else
        MissingPanel->setText(
            tr("%1 of %Ln file(s) missing", nullptr, static_cast<int>(std::min<std::int64_t>(Marks->files(), INT_MAX)))
                .arg(locale.toString(static_cast<qlonglong>(missing))));
}

void TMainForm::checkOnActivation(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        m_inactiveSince = QDateTime::currentMSecsSinceEpoch();
    } else if (event->type() == QEvent::WindowActivate) {
        // With the default of 30000 ms, an absence of 29999 ms starts nothing. An empty catalog is
        // not checked either.
        if (m_inactiveSince >= 0 && QDateTime::currentMSecsSinceEpoch() - m_inactiveSince >= RecheckAfterMs &&
            Tree.ItemCount() > 0)
            Marks->checkSoon();
        // Back to -1, so another activation without a deactivation before it does not count the
        // same absence again.
        m_inactiveSince = -1;
    }
}

void TMainForm::IDM_CheckFilesClick() { Marks->check(); }

void TMainForm::goToMissing(bool backwards)
{
    CatalogNode* n = Marks->nextMissing(Tree.Current(), backwards);
    if (!n)
        return;
    // The current item is always a shown one.
    FindBar->Reveal(*n);
    // Opens each closed folder above the item, stopping before the root; the item's own expansion
    // is left alone.
    for (CatalogNode* p = n->Parent(); p && !p->IsRoot(); p = p->Parent())
        if (!p->Expanded())
            Tree.SetExpanded(*p, true);
    // SelectNode raises no click event, hence the explicit OutlineClick at the end to refresh what
    // follows the selection.
    SelectNode(n);
    Outline->scrollTo(IndexOf(n));
    OutlineClick();
}

void TMainForm::IDM_RemoveMissingClick()
{
    const std::vector<CatalogNode*> gone = Marks->allMissing();
    if (gone.empty())
        return;
    // The plural form of tr takes an int, so a larger count is capped.
    const int count = static_cast<int>(std::min<std::size_t>(gone.size(), INT_MAX));
    const QString question = tr("Remove %Ln missing file reference(s) from the catalog?", nullptr, count);
    if (ShowMessage(question, tr("Confirm"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No, this) !=
        MsgAnswer::Yes)
        return;
    const QString step = tr("Remove %Ln missing file(s)", nullptr, count);
    // Only the catalog changes, no file on disk.
    Record(Editor.DeleteMany(gone, step.toStdString()));
    // For a newly made change other than a move or copy, catalogChanged returns before its own
    // refresh, so it is done here.
    OutlineClick();
}

void TMainForm::IDM_NextMissingClick() { goToMissing(false); }
void TMainForm::IDM_PrevMissingClick() { goToMissing(true); }
