#include "shell/DropFiles.h"

#include "catalog/CatalogDocument.h"
#include "catalog/QtText.h"
#include "shell/ShellServices.h"

#include <QCoreApplication>
#include <QMimeData>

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
} // namespace

bool CarriesLocalFiles(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls())
        if (localPath(url))
            return true;
    return false;
}

std::optional<Qt::DropAction> ReferenceAction(Qt::DropActions offered)
{
    if (offered & Qt::LinkAction)
        return Qt::LinkAction;
    if (offered & Qt::CopyAction)
        return Qt::CopyAction;
    return std::nullopt;
}

DropOutcome DropFiles(CatalogDocument& document, CatalogNode& folder, const QList<QUrl>& urls)
{
    DropOutcome out;
    std::vector<CatalogTree::NewItem> items;
    items.reserve(static_cast<std::size_t>(urls.size()));
    for (const QUrl& url : urls) {
        if (isComment(url))
            continue;
        std::optional<std::string> path = localPath(url);
        if (!path) {
            ++out.notLocal;
            continue;
        }
        // A cut path would name another file; so would every later use of a
        // path holding a zero byte (%00), which ends there.
        if (path->size() > ShortString::MaxLength) {
            out.tooLong.push_back(std::move(*path));
            continue;
        }
        if (path->find('\0') != std::string::npos) {
            for (std::size_t at = path->find('\0'); at != std::string::npos; at = path->find('\0', at))
                path->replace(at, 1, "%00");
            out.withZero.push_back(std::move(*path));
            continue;
        }
        CatalogTree::NewItem item;
        item.text = ShortString(ShownName(*path));
        item.data.IsFile = 1;
        item.data.Path = ShortString(*path);
        items.push_back(std::move(item));
    }
    // One step for the whole drop, so the view takes it in one insert.
    try {
        document.record(document.editor().Drop(folder, std::move(items)));
    } catch (const EditRefused& refused) {
        out.refused = CoreText(refused.what());
    }
    return out;
}

QString PathList(const std::vector<std::string>& paths)
{
    constexpr std::size_t Shown = 10;
    QStringList lines;
    for (std::size_t k = 0; k < paths.size() && k < Shown; ++k)
        lines << PathString(paths[k]);
    if (paths.size() > Shown)
        lines << QCoreApplication::translate("TMainForm", "... and %1 more").arg(paths.size() - Shown);
    return lines.join(QLatin1Char('\n'));
}
