// Files dropped from a file manager on the catalog tree.
#include "mainwin/Main.h"

#include "app/MsgBox.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "shell/ShellServices.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace {
// A comment line of a uri-list comes out of QMimeData as a URL of its own.
bool isComment(const QUrl& url) { return url.isEmpty() || url.toString().startsWith(QLatin1Char('#')); }

// The path bytes of a URL that names a file of this machine. QUrl::toLocalFile
// would turn a name that is not UTF-8 into another one, and make a host
// ("localhost" included) part of the path, so the encoded path is decoded here.
std::optional<std::string> localPath(const QUrl& url)
{
    if (url.scheme() != QLatin1String("file"))
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt; // a share on another machine has no path here
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.startsWith('/'))
        return std::nullopt;
    return bytes.toStdString();
}

// Whether the drag now over the tree carries local files. Every drag over it
// starts with an entry, where this is found out; the moves that follow reuse
// it, as each look at the names of another program's drag is a round trip to it.
bool g_dragCarriesFiles = false;

bool carriesLocalFiles(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls())
        if (localPath(url))
            return true;
    return false;
}

// A catalog keeps references only: a link, or else a copy, never a move,
// which would let the file manager delete the source.
std::optional<Qt::DropAction> referenceAction(Qt::DropActions offered)
{
    if (offered & Qt::LinkAction)
        return Qt::LinkAction;
    if (offered & Qt::CopyAction)
        return Qt::CopyAction;
    return std::nullopt;
}

QString listOf(const std::vector<std::string>& paths)
{
    constexpr std::size_t Shown = 10;
    QStringList lines;
    for (std::size_t k = 0; k < paths.size() && k < Shown; ++k)
        lines << PathString(paths[k]);
    if (paths.size() > Shown)
        lines << QCoreApplication::translate("TMainForm", "... and %1 more").arg(paths.size() - Shown);
    return lines.join(QLatin1Char('\n'));
}
} // namespace

QString TMainForm::TooLongMessage(const std::vector<std::string>& paths, bool relinking)
{
    return (relinking ? tr("Not relinked, because the path is longer than 255 bytes:\n%1")
                      : tr("Not added, because the path is longer than 255 bytes:\n%1"))
        .arg(listOf(paths));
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
            g_dragCarriesFiles = carriesLocalFiles(e->mimeData());
        const std::optional<Qt::DropAction> act = referenceAction(e->possibleActions());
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
    const std::optional<Qt::DropAction> act = referenceAction(drop->possibleActions());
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

    std::vector<CatalogTree::NewItem> items;
    std::vector<std::string> tooLong;
    std::vector<std::string> withZero;
    int notLocal = 0;
    const QList<QUrl> urls = drop->mimeData() ? drop->mimeData()->urls() : QList<QUrl>();
    items.reserve(static_cast<std::size_t>(urls.size()));
    for (const QUrl& url : urls) {
        if (isComment(url))
            continue;
        std::optional<std::string> path = localPath(url);
        if (!path) {
            ++notLocal;
            continue;
        }
        // A cut path would name another file; so would every later use of a
        // path holding a zero byte (%00), which ends there.
        if (path->size() > ShortString::MaxLength) {
            tooLong.push_back(std::move(*path));
            continue;
        }
        if (path->find('\0') != std::string::npos) {
            withZero.push_back(std::move(*path));
            continue;
        }
        CatalogTree::NewItem item;
        item.text = ShortString(ShownName(*path));
        item.data.IsFile = 1;
        item.data.Path = ShortString(*path);
        items.push_back(std::move(item));
    }
    // One step for the whole drop, so the view takes it in one insert; a
    // refusal (a folder at the deepest level) is told once the drop is over.
    try {
        Record(Editor.Drop(Tree.Item(target), std::move(items)));
    } catch (const EditRefused& refused) {
        const QString why = CoreText(refused.what());
        QMetaObject::invokeMethod(this, [why] { ShowErrorBox(why); }, Qt::QueuedConnection);
    }

    drop->setDropAction(*act);
    drop->accept();
    if (!tooLong.empty())
        notes.push_back({TooLongMessage(tooLong, false), error});
    if (!withZero.empty()) {
        for (std::string& path : withZero)
            for (std::size_t at = path.find('\0'); at != std::string::npos; at = path.find('\0', at))
                path.replace(at, 1, "%00");
        notes.push_back({tr("Not added, because the path holds a zero byte:\n%1").arg(listOf(withZero)), error});
    }
    if (notLocal > 0)
        notes.push_back(
            {tr("Only files of this computer can be added; %n of the dropped items was left out.", nullptr, notLocal),
             attention});
    tellLater(notes);
}
