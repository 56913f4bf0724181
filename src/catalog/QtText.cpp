/*
 * Turns stored bytes into QString and back, with file names going through QFile's own encoding;
 * StoredUnlessEdited decodes the old bytes again to decide whether they can be kept.
 */
#include "catalog/QtText.h"

#include "catalog/ShortString.h"
#include "catalog/TextFold.h"

#include <QCoreApplication>
#include <QFile>

QString ToQString(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    // Each byte becomes one QChar: a lone 0xE9 comes out as é.
    for (char ch : bytes)
        out.append(QChar(char16_t(Cp1252CodePoint(static_cast<unsigned char>(ch)))));
    return out;
}

std::string FromQString(const QString& text, std::size_t max)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view v(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return std::string(v.substr(0, utf8CutLength(v, max)));
}

std::string StoredUnlessEdited(const QString& text, const std::string& stored, std::size_t max)
{
    // Encoding afresh would turn a lone 0xE9 into two bytes, C3 A9, with nothing edited.
    return text == ToQString(stored) ? stored : FromQString(text, max);
}

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString PathString(std::string_view bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString CoreText(std::string_view text)
{
    // translate needs a terminating null, which a view may lack.
    const std::string source(text);
    return QCoreApplication::translate("Catalog", source.c_str());
}
