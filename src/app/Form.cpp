/*
 * Runs dialogs modally, refuses to open one once the session is ending, and calls the dialog's own
 * fill step on showing.
 */
#include "app/Form.h"

#include "app/Application.h"
#include "app/SessionEnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

TForm::TForm(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
}

int TForm::ShowModal()
{
    // Nobody would answer it while the session ends.
    if (SessionEnding())
        return QDialog::Rejected;
    return exec();
}

void TForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; filling
    // again then could overwrite what the user has entered.
    if (!event->spontaneous())
        Guarded([this] { FormActivate(); });
}

void TForm::fixSize()
{
    adjustSize();
    setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}
