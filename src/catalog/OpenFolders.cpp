/*
 * Turns the open folders of a catalog tree into bytes and back. Encoding walks the tree depth
 * first and writes index, text length and text for open items that have children; decoding looks
 * each record up in the given tree and keeps those whose text still matches.
 */
#include "catalog/OpenFolders.h"

#include <cstdint>

namespace {
constexpr std::string_view Header = "Quillery open folders 1\n";

void putIndex(std::string& out, std::uint32_t v)
{
    // Lowest byte first on any machine, as DecodeOpenFolders reads it: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
} // namespace

std::string EncodeOpenFolders(CatalogTree& tree, std::size_t maxBytes)
{
    std::string out(Header);
    // Only the shown rows are walked: below a closed folder nothing is open that shows.
    std::vector<const CatalogNode*> stack;
    const CatalogNode& root = tree.Root();
    // Pushed last to first, so that the first child is popped first.
    for (int r = root.ChildCount() - 1; r >= 0; --r)
        stack.push_back(root.Child(r));
    while (!stack.empty()) {
        const CatalogNode* n = stack.back();
        stack.pop_back();
        if (!n->Expanded() || n->ChildCount() == 0)
            continue;
        const std::string_view text = n->Text().view();
        // Four index bytes and one length byte precede the text. Stopping here leaves no record
        // cut in half.
        if (out.size() + 5 + text.size() > maxBytes)
            break;
        putIndex(out, static_cast<std::uint32_t>(tree.Index(*n)));
        out.push_back(static_cast<char>(text.size()));
        out.append(text);
        for (int r = n->ChildCount() - 1; r >= 0; --r)
            stack.push_back(n->Child(r));
    }
    return out;
}

std::vector<CatalogNode*> DecodeOpenFolders(CatalogTree& tree, std::string_view bytes)
{
    std::vector<CatalogNode*> out;
    if (bytes.substr(0, Header.size()) != Header)
        return out;
    const std::int32_t count = tree.ItemCount();
    for (std::size_t at = Header.size(); at + 5 <= bytes.size();) {
        std::uint32_t index = 0;
        for (int i = 0; i < 4; ++i)
            index |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        const std::size_t length = static_cast<unsigned char>(bytes[at + 4]);
        at += 5;
        if (at + length > bytes.size())
            break; // cut short
        const std::string_view text = bytes.substr(at, length);
        at += length;
        // Checked before Item is called, as the tree may have shrunk since; one bad record does
        // not end the reading.
        if (index == 0 || index > static_cast<std::uint32_t>(count))
            continue;
        CatalogNode& n = tree.Item(static_cast<std::int32_t>(index));
        if (n.Text().view() == text && n.ChildCount() > 0)
            out.push_back(&n);
    }
    return out;
}
