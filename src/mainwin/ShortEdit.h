#pragma once
// A line edit whose text always fits a stored short string (255 bytes of
// UTF-8): it stops taking characters at that point, so nothing typed is cut
// later without the user seeing it.
#include <QLineEdit>

#include <initializer_list>

class ShortEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int MaxBytes = 255;

    explicit ShortEdit(QWidget* parent = nullptr);

    // True while the text fits; a text set by the program (a long name read
    // from a catalog made on Windows) may not until the user shortens it.
    bool fits() const;

    // Refuses an edited text that does not fit: says so, gives the edit the
    // focus and returns false. An unedited one is kept as it was stored.
    static bool allFit(std::initializer_list<ShortEdit*> edits, QWidget* owner);

protected:
    // A pasted text takes as many characters as still fit.
    void keyPressEvent(QKeyEvent* event) override;
};
