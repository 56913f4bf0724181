#pragma once
// Which folders of a catalog are open, kept per catalog outside its file
// (whose format keeps no expanded state), so that they open again with it.
// Each open item is named by its index and its text: an item that is no
// longer there, or no longer that one, is passed over.
#include "catalog/CatalogTree.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The open items of tree, in index order, as bytes; at most maxBytes of
// them, the first ones in the tree's order.
std::string EncodeOpenFolders(CatalogTree& tree, std::size_t maxBytes);
// The items of tree that bytes names as open and that are still there and
// have children, parents before their children.
std::vector<CatalogNode*> DecodeOpenFolders(CatalogTree& tree, std::string_view bytes);
