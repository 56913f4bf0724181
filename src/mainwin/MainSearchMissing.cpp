// Tools, Search for missing files: the missing references handed to the
// search dialog, which relinks through the document.
#include "mainwin/Main.h"

#include "catalog/CatalogDocument.h"
#include "mainwin/MissingMarks.h"
#include "shell/SearchMissingForm.h"

#include <QAction>
#include <QMenu>

void TMainForm::buildSearchMissing()
{
    addAction(nullptr, "IDM_SearchMissing", tr("Searc&h for missing files\u2026"), &TMainForm::IDM_SearchMissingClick);
}

void TMainForm::IDM_SearchMissingClick()
{
    std::vector<SearchMissingForm::MissingFile> missing;
    const std::vector<CatalogNode*> nodes = Marks->allMissing();
    missing.reserve(nodes.size());
    for (CatalogNode* n : nodes)
        missing.push_back({Tree.Ref(*n), n->Data()->Path.str()});
    if (missing.empty())
        return;
    auto* form = new SearchMissingForm(*Document, std::move(missing), this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (form->exec() == QDialog::Accepted)
        OutlineClick();
}
