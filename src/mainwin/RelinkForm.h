#pragma once
// Relink folder: new places for every file reference of a folder's branch
// that lies under an old folder (a disk mounted somewhere else, a folder
// moved), with a count of what would change before anything does.
#include "catalog/CatalogTree.h"
#include "shell/FileCheck.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TMainForm;

class TRelinkForm : public QDialog {
    Q_OBJECT
public:
    TRelinkForm(TMainForm& main, CatalogNode& folder);
    ~TRelinkForm() override;

    QLineEdit* FromEdit = nullptr;
    QLineEdit* ToEdit = nullptr;
    QPushButton* BrowseBtn = nullptr;
    QLabel* PreviewLabel = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

    // Counts again what the two folders would change (else it waits for typing to pause).
    void UpdatePreview();
    void OkBitBtnClick();
    void BrowseBtnClick();

private:
    struct Count {
        std::size_t changed = 0, tooLong = 0;
    };
    Count count() const;
    // The branch is read a slice at a time, so that a big one does not hold the window.
    void gatherSlice();
    void gathered();

    TMainForm& m_main;
    ItemRef m_folder;
    // The branch's references as they were when the dialog opened.
    std::vector<ItemRef> m_items;
    PathSnapshot m_paths;
    std::vector<std::uint32_t> m_missing; // of m_paths
    std::string m_common; // the folder of all read so far
    // The walk over the branch; the dialog is modal and closes when the
    // catalog is replaced, so the tree stays as it is meanwhile.
    CatalogNode* m_cursor = nullptr;
    std::int32_t m_left = 0;
    bool m_fromTyped = false;
    QTimer* m_gather = nullptr;
    QTimer* m_typing = nullptr;
};
