#pragma once
// Base of every dialog: created once at start-up, shown modally and hidden
// again, filled by FormActivate each time it is shown.
#include <QDialog>

class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    int ShowModal();
    // Runs once when the program ends, before the window is deleted.
    virtual void FormDestroy() {}

protected:
    virtual void FormActivate() {}
    void showEvent(QShowEvent* event) override;
    // Keeps the dialog at its laid-out size and centres it on the screen.
    void fixSize();
};
