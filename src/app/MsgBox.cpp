/*
 * Shows a modal message box and turns the pressed button into a MsgAnswer, unless a test script or
 * the end of the session answers in its place. The error box builds its text and caption, then
 * takes the same path, so scripting covers it too. Switch, queued answers and record are shared by
 * the whole file: a test fills the queue before a call and reads the record after it.
 */
#include "app/MsgBox.h"

#include "app/Application.h"
#include "app/SessionEnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QQueue>

#include <cstdio>

namespace {
bool g_scripted = false;
QQueue<MsgAnswer> g_answers;
QVector<MsgBoxScript::Shown> g_shown;

} // namespace

MsgAnswer ShowMessage(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
                      MsgAnswer defaultAnswer, QWidget* owner)
{
    // Tested before the session's end, so a script gets its record and answer even then. A queued
    // answer is not matched against the buttons: a queued Yes comes back from an Ok box too.
    if (g_scripted) {
        g_shown.push_back({text, caption, icon, buttons, defaultAnswer});
        return g_answers.isEmpty() ? defaultAnswer : g_answers.dequeue();
    }
    // Nobody is there to answer: the text goes to the log, and a question is
    // answered as not asked, so that the command changes nothing.
    if (SessionEnding()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        // A YesNo caller must go on only on Yes: testing for No alone would take this Cancel as
        // consent.
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
    }
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    // File names in a message are never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    }
    // A screen reader says what the picture shows.
    if (auto* picture = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
        switch (icon) {
        case MsgIcon::None: break;
        case MsgIcon::Information: picture->setAccessibleName(QCoreApplication::translate("MsgBox", "Information")); break;
        case MsgIcon::Warning: picture->setAccessibleName(QCoreApplication::translate("MsgBox", "Warning")); break;
        case MsgIcon::Question: picture->setAccessibleName(QCoreApplication::translate("MsgBox", "Question")); break;
        case MsgIcon::Stop: picture->setAccessibleName(QCoreApplication::translate("MsgBox", "Error")); break;
        }
    }
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // The parameter's own default, Ok, is no button here, so everything but No selects Yes.
        box.setDefaultButton(defaultAnswer == MsgAnswer::No ? QMessageBox::No : QMessageBox::Yes);
        // Every Yes/No question asks whether to go on, so Esc and the close box stop.
        box.setEscapeButton(QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(defaultAnswer == MsgAnswer::No       ? QMessageBox::No
                             : defaultAnswer == MsgAnswer::Cancel ? QMessageBox::Cancel
                                                                  : QMessageBox::Yes);
        // Esc and the close box answer Cancel.
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    const int r = box.exec();
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    // Whatever is neither Yes nor No counts as Cancel.
    return r == QMessageBox::Yes ? MsgAnswer::Yes : r == QMessageBox::No ? MsgAnswer::No : MsgAnswer::Cancel;
}

void ShowErrorBox(const QString& message, const QString& unattended)
{
    // Without an unattended text the call goes on to ShowMessage, which logs the message itself.
    if (SessionEnding() && !g_scripted && !unattended.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(ApplicationTitle().toLower()), qPrintable(unattended));
        return;
    }
    // Callers pass the message without its full stop: "Out of memory" is shown as "Out of
    // memory.". The caption keeps at most 63 UTF-16 units.
    ShowMessage(message + QLatin1Char('.'), ApplicationTitle().left(63), MsgIcon::Stop);
}

namespace MsgBoxScript {
// Switching leaves queue and record as they are; clear() empties both between tests.
void setScripted(bool on) { g_scripted = on; }
bool scripted() { return g_scripted; }
void setNextAnswer(MsgAnswer answer) { g_answers.enqueue(answer); }
// Refers to the live list, so clearing empties it for the holder too.
const QVector<Shown>& shown() { return g_shown; }
void clearShown() { g_shown.clear(); }
void clear()
{
    g_shown.clear();
    g_answers.clear();
}
} // namespace MsgBoxScript
