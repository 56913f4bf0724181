#include "mainwin/ShortEdit.h"

#include "app/MsgBox.h"
#include "catalog/QtText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace {
qsizetype utf8Size(const QString& text) { return text.toUtf8().size(); }

// Refusing a change, rather than cutting it here, keeps the line edit's undo
// history and its changed-by-user flag intact. A text that is already too
// long (set by the program) may still be edited: the line edit only undoes
// a change that makes a fitting text stop fitting.
class ByteLimit : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return utf8Size(input) <= ShortEdit::MaxBytes ? Acceptable : Invalid;
    }
};
} // namespace

ShortEdit::ShortEdit(QWidget* parent) : QLineEdit(parent) { setValidator(new ByteLimit(this)); }

bool ShortEdit::fits() const { return utf8Size(text()) <= MaxBytes; }

bool ShortEdit::allFit(std::initializer_list<ShortEdit*> edits, QWidget* owner)
{
    // Only a text from a catalog made on Windows can be too long here: its
    // characters take more bytes in UTF-8 than they did there.
    for (ShortEdit* edit : edits)
        if (edit->isModified() && !edit->fits()) {
            ShowMessage(tr("The text is longer than 255 bytes. Please shorten it."), tr("Error"), MsgIcon::Warning,
                        MsgButtons::Ok, MsgAnswer::Ok, owner);
            edit->setFocus();
            return false;
        }
    return true;
}

void ShortEdit::keyPressEvent(QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Paste) || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QString kept = text();
    if (hasSelectedText())
        kept.remove(selectionStart(), selectedText().size());
    const QString pasted = QGuiApplication::clipboard()->text();
    const std::size_t room = static_cast<std::size_t>(std::max<qsizetype>(0, MaxBytes - utf8Size(kept)));
    const QString part = ToQString(FromQString(pasted, room));
    if (!part.isEmpty())
        insert(part);
    event->accept();
}
