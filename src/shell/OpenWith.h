#pragma once
// The open-with chooser: the applications that can be given a file, those
// recommended for its type first, then the others, with a search field that
// narrows the list.
#include "shell/ShellServices.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class OpenWithDialog : public QDialog {
    Q_OBJECT
public:
    OpenWithDialog(const std::vector<AppEntry>& apps, const QString& fileName, QWidget* parent = nullptr);

    // The chosen application's id; empty when none is chosen.
    QString chosenId() const;

    QLineEdit* SearchEdit = nullptr;
    QListWidget* AppList = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SearchEditChange(const QString& text);
    void updateOk();
    QListWidgetItem* firstShownApp() const;

    QListWidgetItem* m_others = nullptr; // the line above the other programs
};

// Lets the user choose an application for the file and starts it with the file.
void ChooseAndOpen(const std::string& path, QWidget* parent);
