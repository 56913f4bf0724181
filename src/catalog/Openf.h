#pragma once
#include "app/Form.h"

#include <string>

class QLabel;
class QListWidget;
class QPushButton;

class TOpenForm : public TForm {
    Q_OBJECT
public:
    explicit TOpenForm(QWidget* parent = nullptr);

    QLabel* OpenImage = nullptr;
    QLabel* SelectLabel = nullptr;
    QListWidget* FileListBox = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;
    QLabel* DirectoryLabel = nullptr;
    QPushButton* BrowseBitBtn = nullptr;

    // The directory the list shows: the one current when the dialog was made.
    QString Directory() const;

    // The reader: the entry selected in the list, or LastFile while AutoOpening
    // is set (the reopening at start-up calls it directly). The open catalog is
    // replaced only by a whole, sound file. True when the file was taken.
    // With nothing selected it says so and leaves the dialog open.
    bool OkBitBtnClick();
    void CancelBitBtnClick();
    // Another folder's catalog, picked in the system's file dialog.
    void BrowseBitBtnClick();
    // Reads the catalog at path and, when it is sound, makes it the open one
    // under the name currentFile. Closes the dialog either way.
    bool OpenFile(const std::string& currentFile, const std::string& path);

protected:
    void FormActivate() override;

private:
    std::string m_directory; // bytes, as the file system has them
};

extern TOpenForm* OpenForm;
