// Files dropped from a file manager on the catalog tree.
#include "mainwin/Main.h"

#include "app/MsgBox.h"
#include "catalog/CatalogDocument.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "shell/DropFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <optional>
#include <string>
#include <vector>

namespace {
// Whether the drag now over the tree carries local files. Every drag over it
// starts with an entry, where this is found out; the moves that follow reuse
// it, as each look at the names of another program's drag is a round trip to it.
bool g_dragCarriesFiles = false;
} // namespace

QString TMainForm::TooLongMessage(const std::vector<std::string>& paths, bool relinking)
{
    return (relinking ? tr("Not relinked, because the path is longer than 255 bytes:\n%1")
                      : tr("Not added, because the path is longer than 255 bytes:\n%1"))
        .arg(PathList(paths));
}

void TMainForm::MyHandle(QEvent* msg, bool& handled)
{
    handled = false;
    // An item dragged within the tree is the view's to place.
    if (msg->type() == QEvent::DragEnter || msg->type() == QEvent::DragMove || msg->type() == QEvent::Drop)
        if (OutlineItems->draggedItem(static_cast<QDropEvent*>(msg)->mimeData()))
            return;
    // Files from other programs go to the selected item, wherever the pointer
    // is; so no row under the pointer is marked as where they would land.
    switch (msg->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(msg);
        if (msg->type() == QEvent::DragEnter)
            g_dragCarriesFiles = CarriesLocalFiles(e->mimeData());
        const std::optional<Qt::DropAction> act = ReferenceAction(e->possibleActions());
        if (AcceptsDrops() && act && g_dragCarriesFiles) {
            e->setDropAction(*act);
            e->accept();
        } else {
            e->ignore();
        }
        handled = true;
        return;
    }
    case QEvent::Drop: break;
    default: return;
    }

    auto* drop = static_cast<QDropEvent*>(msg);
    handled = true;
    const std::optional<Qt::DropAction> act = ReferenceAction(drop->possibleActions());
    if (!AcceptsDrops() || !act) {
        drop->ignore();
        return;
    }

    // The messages wait until the drop is over: a file manager waits for the
    // drop's answer and would hang behind a modal box.
    struct Note {
        QString text;
        QString caption;
    };
    QVector<Note> notes;
    const auto tellLater = [this](QVector<Note> shown) {
        if (shown.isEmpty())
            return;
        QMetaObject::invokeMethod(
            this,
            [shown] {
                for (const Note& n : shown)
                    ShowMessage(n.text, n.caption, MsgIcon::Warning);
            },
            Qt::QueuedConnection);
    };
    const QString error = tr("Error");
    const QString attention = tr("Attention");

    const std::int32_t target = Tree.SelectedIndex();
    if (target == 0) {
        drop->ignore();
        tellLater({{tr("Select a folder to drop the files into."), attention}});
        return;
    }
    CurData = Tree.Item(target).Data();
    if (CurData && CurData->IsFile != 0) {
        drop->ignore();
        tellLater({{tr("Cannot drop to the file!"), error}});
        return;
    }

    const DropOutcome dropped = DropFiles(*Document, Tree.Item(target),
                                          drop->mimeData() ? drop->mimeData()->urls() : QList<QUrl>());
    // A refusal (a folder at the deepest level) is told once the drop is over.
    if (!dropped.refused.isEmpty())
        QMetaObject::invokeMethod(this, [why = dropped.refused] { ShowErrorBox(why); }, Qt::QueuedConnection);

    drop->setDropAction(*act);
    drop->accept();
    if (!dropped.tooLong.empty())
        notes.push_back({TooLongMessage(dropped.tooLong, false), error});
    if (!dropped.withZero.empty())
        notes.push_back({tr("Not added, because the path holds a zero byte:\n%1").arg(PathList(dropped.withZero)), error});
    if (dropped.notLocal > 0)
        notes.push_back({tr("Only files of this computer can be added; %n of the dropped items was left out.",
                            nullptr, dropped.notLocal),
                         attention});
    tellLater(notes);
}
