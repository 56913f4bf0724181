#pragma once
#include "app/Form.h"

#include <QLabel>

class QFrame;
class QGroupBox;
class QPushButton;
class ShortEdit;

// A label of the dialog that never cuts its text off at its edge. On one
// line it leaves out the middle of a text too wide for it, and shows the
// whole text as its tooltip; wrapped, it breaks a word that is wider than a
// line too. text() is always the whole text.
class FitLabel : public QLabel {
    Q_OBJECT
public:
    enum class Fit { ElideMiddle, Wrap };
    FitLabel(Fit fit, const QString& text, QWidget* parent);

    // On one line: what the label shows of its text at its width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_fit == Fit::Wrap; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Fit m_fit;
};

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
