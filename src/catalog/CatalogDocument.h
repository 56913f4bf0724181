#pragma once
// One open catalog: its tree, the one way it is changed and the history of
// those changes, from which its unsaved-changes state follows. Whoever shows
// or follows the catalog connects to its signals; no window is needed.
#include "catalog/CatalogEditor.h"
#include "catalog/CatalogTree.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class QUndoStack;

class CatalogDocument : public QObject, private CatalogListener {
    Q_OBJECT
public:
    explicit CatalogDocument(QObject* parent = nullptr);
    ~CatalogDocument() override;

    CatalogTree& tree() noexcept { return m_tree; }
    CatalogEditor& editor() noexcept { return m_editor; }
    QUndoStack* history() const noexcept { return m_history; }

    // Keeps a change made through editor() as a step to undo (nullptr: nothing changed).
    void record(std::unique_ptr<EditStep> step);
    // The catalog as it is now is the one on disk.
    void markSaved();
    // The catalog as it is now is not the one on disk (a recovered copy), whatever is undone.
    void markUnsaved();
    // A new or another catalog: no step of the old one can be undone.
    void forgetHistory();
    // Changes not saved, as the history says.
    bool isModified() const;

    // Names the document (CurrentFile) and says whether it has a file of its
    // own: one it was read from or saved to. An untitled catalog has none,
    // even when it was saved under the name "Untitled.qly".
    void setName(const std::string& name, bool hasFile);
    bool hasFile() const noexcept { return m_hasFile; }

    // The history holds at most this many items taken out of the tree (about
    // 48 bytes each, plus the texts they own); past it only the newest step stays.
    std::int64_t historyItemBound = 2'000'000;

signals:
    // Each change the editor made, undid or redid, once.
    void itemsChanged(const CatalogChange& change);
    void modifiedChanged(bool modified);

private:
    void catalogChanged(const CatalogChange& change) override;
    void syncModified();

    CatalogTree m_tree;
    CatalogEditor m_editor{m_tree};
    QUndoStack* m_history = nullptr;
    bool m_modified = false;
    bool m_hasFile = false;
};
