#pragma once
// Relink folder: new places for every file reference of a folder's branch
// that lies under an old folder (a disk mounted somewhere else, a folder
// moved), with a count of what would change before anything does.
#include "app/OffThread.h"
#include "catalog/CatalogTree.h"
#include "shell/FileCheck.h"

#include <QDialog>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QRadioButton;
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
    // Shown once the new folder was looked at and some files are not there.
    QRadioButton* FoundRadioButton = nullptr;
    QRadioButton* AllRadioButton = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

    // Counts again what the two folders would change (else it waits for typing to pause).
    void UpdatePreview();
    void OkBitBtnClick();
    void BrowseBtnClick();

    // A look at the new folder that makes no progress for this long is given
    // up: the folder cannot be looked at, as when its disk is not mounted.
    std::chrono::milliseconds hangBound{2000};

private:
    struct Count {
        std::size_t changed = 0, tooLong = 0;
    };
    Count count() const;
    // What a look at the new folder found of the references that would change.
    struct Look {
        enum class Kind { None, Looking, Found, NotMounted, NoAnswer } kind = Kind::None;
        std::string from, to;
        bool folderThere = true;
        std::vector<std::uint32_t> found; // of m_paths
        std::size_t notFound = 0;
        std::size_t breaking = 0; // not found there, though found where they are now
    };
    void startLook(const std::string& from, const std::string& to);
    void watchLook();
    void showPreview();
    bool onlyFound() const;
    // The branch is read a slice at a time, so that a big one does not hold the window.
    void gatherSlice();
    void gathered();

    TMainForm& m_main;
    ItemRef m_folder;
    // The branch's references as they were when the dialog opened.
    std::vector<ItemRef> m_items;
    // Shared with the look at the new folder, which may outlive the dialog.
    std::shared_ptr<PathSnapshot> m_paths = std::make_shared<PathSnapshot>();
    std::vector<std::uint32_t> m_missing; // of m_paths
    std::string m_common; // the folder of all read so far
    // The walk over the branch; the dialog is modal and closes when the
    // catalog is replaced, so the tree stays as it is meanwhile.
    CatalogNode* m_cursor = nullptr;
    std::int32_t m_left = 0;
    bool m_fromTyped = false;
    QTimer* m_gather = nullptr;
    QTimer* m_typing = nullptr;
    Count m_count;
    Look m_look;
    LatestOffThread m_looking{this, OffThreadPool::Waiting};
    std::shared_ptr<std::atomic<std::int64_t>> m_lookedAt;
    std::int64_t m_lastLookedAt = 0;
    QElapsedTimer m_sinceProgress;
    QTimer* m_lookWatch = nullptr;
};
