#pragma once
// The open-with chooser: the applications that can open a file, those
// registered for its type first, then all others.
#include "shell/ShellServices.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class OpenWithDialog : public QDialog {
    Q_OBJECT
public:
    OpenWithDialog(const std::vector<AppEntry>& apps, const QString& fileName, QWidget* parent = nullptr);

    // The chosen application's id; empty when none is chosen.
    QString chosenId() const;

    QListWidget* AppList = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

// Lets the user choose an application for the file and starts it with the file.
void ChooseAndOpen(const std::string& path, QWidget* parent);
