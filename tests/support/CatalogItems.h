#pragma once
// The main window's catalog as the window tests build it: folder and file
// items, found by their text and made current as a click on their row does.
#include "catalog/TNodeData.h"
#include "mainwin/Main.h"

#include <string>
#include <string_view>

inline CatalogTree& tree() { return MainForm->Tree; }

inline TNodeData folder(const char* descr = "") { return TNodeData{descr, 0, ""}; }
inline TNodeData file(const std::string& path, const char* descr = "") { return TNodeData{descr, 1, path}; }

// The first item with this text in outline order; null when there is none.
inline CatalogNode* byName(std::string_view text)
{
    for (CatalogNode* n = tree().First(); n; n = tree().Next(n))
        if (n->Text() == text)
            return n;
    return nullptr;
}

inline void select(CatalogNode* node)
{
    MainForm->SelectNode(node);
    MainForm->OutlineClick();
}
