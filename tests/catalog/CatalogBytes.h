#pragma once
// Catalog files built by hand, field by field, and a readable dump of a tree,
// for the tests of the reader and the writer.
#include "catalog/CatalogTree.h"

#include <QByteArray>
#include <QStringList>
#include <QtEndian>

#include <vector>

struct Rec {
    int level;
    QByteArray name;
    int isFile = 0;
    QByteArray path = {};
    QByteArray descr = {};
};
using Recs = std::vector<Rec>;

inline QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(static_cast<quint16>(v), b.data());
    return b;
}

inline QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// A string of maximum 255: length byte, text, zeros up to 256 bytes.
inline QByteArray field(const QByteArray& text)
{
    QByteArray f(1, static_cast<char>(text.size()));
    f += text;
    f += QByteArray(256 - f.size(), '\0');
    return f;
}

inline QByteArray catalogHeader(qint32 count, const QByteArray& signature = "Virtual Folders File", int lengthByte = 20,
                                int version = 10)
{
    QByteArray h(1, static_cast<char>(lengthByte));
    h += signature.left(20).leftJustified(20, '\0');
    h += static_cast<char>(version);
    h += le32(count);
    return h;
}

inline QByteArray catalogRecord(const Rec& r)
{
    return field(r.name) + le16(r.level) + static_cast<char>(r.isFile) + field(r.path) + field(r.descr);
}

inline QByteArray catalogFile(const Recs& recs)
{
    QByteArray b = catalogHeader(static_cast<qint32>(recs.size()));
    for (const Rec& r : recs)
        b += catalogRecord(r);
    return b;
}

// Builds a tree from records whose levels never jump (as the writer makes them).
inline void buildTree(CatalogTree& tree, const Recs& recs)
{
    std::vector<std::int32_t> lastAt(CatalogTree::MaxLevel + 1, 0);
    for (const Rec& r : recs) {
        const TNodeData data{ShortString(r.descr.toStdString()), static_cast<std::uint8_t>(r.isFile),
                             ShortString(r.path.toStdString())};
        lastAt[static_cast<std::size_t>(r.level)] =
            tree.AddChild(lastAt[static_cast<std::size_t>(r.level - 1)], r.name.toStdString(), data);
    }
}

inline QString dumpNode(CatalogNode& n)
{
    const TNodeData* d = n.Data();
    auto q = [](std::string_view s) { return QString::fromLatin1(QByteArray(s.data(), static_cast<qsizetype>(s.size())).toHex()); };
    return QStringLiteral("%1 %2 %3 %4 %5%6")
        .arg(n.Level())
        .arg(q(n.Text().view()), d ? QString::number(d->IsFile) : QStringLiteral("-"), d ? q(d->Path.view()) : QString(),
             d ? q(d->Descr.view()) : QString(), n.Expanded() ? QStringLiteral(" +") : QString());
}

// One line a item, in index order: level, texts in hex, IsFile, "+" when expanded.
inline QStringList dumpTree(CatalogTree& tree)
{
    QStringList out;
    for (CatalogNode* n = tree.First(); n; n = tree.Next(n))
        out << dumpNode(*n);
    return out;
}

// What reading recs should give: the same items, nested as their levels say
// (after any jump already rebuilt), every branch collapsed.
inline QStringList dumpRecs(const Recs& recs)
{
    CatalogTree t;
    buildTree(t, recs);
    return dumpTree(t);
}
