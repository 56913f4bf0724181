/*
 * Declares the About dialog: its constructor fills the widget pointers, and activation supplies
 * the text that is not kept between construction and showing.
 */
#pragma once
#include "app/Form.h"

class QFrame;
class QLabel;
class QPushButton;

class TAboutForm : public TForm {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr; // the version
    // The notice line; empty until FormActivate sets it.
    QLabel* Label3 = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* LicBitBtn = nullptr;

    void OkBitBtnClick();
    void LicBitBtnClick();

protected:
    void FormActivate() override;
};

extern TAboutForm* AboutForm;
