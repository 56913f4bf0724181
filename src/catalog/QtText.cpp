#include "catalog/QtText.h"

#include "catalog/ShortString.h"

#include <QFile>

namespace {
bool validUtf8(std::string_view s)
{
    return utf8CutLength(s, s.size()) == s.size() && [&] {
        // utf8CutLength passes broken bytes one by one; check every lead byte is well formed.
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
            if (len == 0 || i + len > s.size())
                return false;
            for (std::size_t k = 1; k < len; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                    return false;
            i += len;
        }
        return true;
    }();
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

QString ToQString(std::string_view bytes)
{
    if (validUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out.append(QChar(c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : char16_t(c)));
    }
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
    return text == ToQString(stored) ? stored : FromQString(text, max);
}

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString PathString(std::string_view bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
