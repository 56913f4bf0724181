#pragma once
// Search for missing files: a folder the user picks is searched for files of
// the missing references' names, and the ones the user keeps are relinked to
// what was found, as one step of the history.
#include "catalog/CatalogTree.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class CatalogDocument;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class SearchMissingForm : public QDialog {
    Q_OBJECT
public:
    struct MissingFile {
        ItemRef item;
        std::string path;
    };
    SearchMissingForm(CatalogDocument& document, std::vector<MissingFile> missing, QWidget* parent);
    ~SearchMissingForm() override;

    QLineEdit* folderEdit = nullptr;
    QPushButton* browseButton = nullptr;
    QCheckBox* otherDisksBox = nullptr;
    QPushButton* searchButton = nullptr;
    QTreeWidget* resultsView = nullptr;
    QLabel* summaryLabel = nullptr;
    QPushButton* relinkButton = nullptr;
    QPushButton* closeButton = nullptr;

    // Walks the folder in folderEdit off the window thread, with progress and
    // Cancel, then shows what it found.
    void search();
    // The checked references to their chosen files, as one step; closes the dialog.
    void relink();
    void browse();
    // Rows of the results are still being shown.
    bool filling() const;

    // A missing reference and the files that may be it, best first.
    struct Offer {
        std::string path;
        std::int64_t size = -1; // -1: could not be read
        std::int64_t modifiedSecs = 0;
    };
    struct Found {
        std::uint32_t missing; // index in the missing list
        std::vector<Offer> offers;
        std::size_t count = 0; // all the files of the name, of which offers are the best
        bool exact = true;
    };

private:
    void fillSlice();
    void choose(QTreeWidgetItem* row, int offer);
    void itemChanged(QTreeWidgetItem* item, int column);
    void updateButtons();

    CatalogDocument& m_document;
    std::vector<MissingFile> m_missing;
    std::vector<Found> m_found;
    std::vector<int> m_chosen; // by row of m_found
    std::size_t m_shown = 0;
    QTimer* m_filler = nullptr;
    bool m_choosing = false;
};
