#pragma once
// The one place where stored bytes meet QString.
#include <QString>

#include <string>
#include <string_view>

// Valid UTF-8 is read as UTF-8; anything else as Windows-1252 (catalogs made on Windows).
QString ToQString(std::string_view bytes);
// UTF-8, cut on a character boundary to at most max bytes.
std::string FromQString(const QString& text, std::size_t max = 255);
// The stored bytes while text still shows them unchanged (a Windows-1252
// text, or one that UTF-8 would make longer than max); else FromQString(text, max).
std::string StoredUnlessEdited(const QString& text, const std::string& stored, std::size_t max = 255);
// Bytes of a file name as the file system takes them.
std::string PathBytes(const QString& path);
QString PathString(std::string_view bytes);

// A text of the Qt-free code, marked there with QT_TRANSLATE_NOOP("Catalog", ...),
// in the user's language; a text it does not know stays as it is.
QString CoreText(std::string_view text);
