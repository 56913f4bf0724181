#pragma once
#include "app/Form.h"

#include <QDateTime>
#include <QLocale>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class ShortEdit;

class TFileForm : public TForm {
    Q_OBJECT
public:
    explicit TFileForm(QWidget* parent = nullptr);

    QFrame* PropPanel = nullptr;
    QLabel* AppImage = nullptr;
    QLabel* AppLabel = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* NameLabel = nullptr;
    QLabel* NLabel = nullptr;
    QLabel* PathLabel = nullptr;
    QLabel* PLabel = nullptr;
    QLabel* DateLabel = nullptr;
    QLabel* DLabel = nullptr;
    QLabel* SizeLabel = nullptr;
    QLabel* SLabel = nullptr;
    QLabel* DefaultImage = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* OpenAppImage = nullptr;
    QLabel* OpenAppLabel = nullptr;
    QFrame* CPanel = nullptr;
    QLabel* Label1 = nullptr;
    ShortEdit* DescrEdit = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

    void OkBitBtnClick();
    void CancelBitBtnClick();

protected:
    void FormActivate() override;
};

extern TFileForm* FileForm;

// A file's date as the dialog shows it: the short date, then, unless the time
// is exactly midnight, the long time without its time zone.
QString FileDateText(const QDateTime& when, const QLocale& locale = QLocale::system());
// A long time format with its time-zone fields and the blanks before them taken out.
QString WithoutTimeZone(const QString& timeFormat);
