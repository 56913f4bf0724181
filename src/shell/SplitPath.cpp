/*
 * Cuts icon locations and file paths into their parts by text alone. SplitPath relies on
 * readWholeNumber for the index and falls back to 0 when that refuses; SplitFilePath stands apart
 * and cannot fail, leaving absent parts empty.
 */
#include "shell/SplitPath.h"

#include <cstddef>
#include <limits>

namespace {

constexpr std::size_t MaxLocation = 255;

// Signed decimal text in 32 bits with leading blanks; false for anything else,
// trailing blanks included.
bool readWholeNumber(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Catches empty text, blanks alone and a sign without digits.
    if (i == text.size())
        return false;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        // Checked after each digit, so the 64-bit value cannot overflow. One above the maximum
        // passes for now, because -2147483648 needs it; the positive 2147483648 is refused below.
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

IconLocation SplitPath(std::string_view location)
{
    // Cutting comes first, so a comma after byte 255 is not seen and the index stays 0.
    location = location.substr(0, MaxLocation);
    const auto comma = location.find(',');
    if (comma == std::string_view::npos)
        return {std::string(location), 0};

    IconLocation result{std::string(location.substr(0, comma)), 0};
    const std::string_view indexText = location.substr(comma + 1);
    std::int32_t value = 0;
    // For example 65535 becomes -1, 70000 becomes 4464 and -3 stays -3.
    if (indexText != "%1" && readWholeNumber(indexText, value))
        result.index = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
    return result;
}

FilePathParts SplitFilePath(std::string_view path)
{
    FilePathParts parts;
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    parts.folder = std::string(path.substr(0, nameStart));
    parts.name = std::string(path.substr(nameStart));
    // Searching the name alone keeps a folder's dot out: "/a.d/readme" has no extension,
    // "x.tar.gz" gives ".gz", and ".profile" is all extension.
    const auto dot = parts.name.rfind('.');
    if (dot != std::string::npos)
        parts.extension = parts.name.substr(dot);
    return parts;
}
