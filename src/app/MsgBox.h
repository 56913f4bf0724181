#pragma once
// Every message box of the program goes through ShowMessage, so that the texts
// stay exact and tests can script the answers and read what was shown.
#include <QString>
#include <QVector>

class QWidget;

enum class MsgIcon { None, Information, Warning, Question, Stop };
// Esc and the close box answer No in YesNo and Cancel in YesNoCancel. While the session ends no box is shown and
// every question is answered Cancel, YesNo ones too.
enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

MsgAnswer ShowMessage(const QString& text, const QString& caption, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::Ok, MsgAnswer defaultAnswer = MsgAnswer::Ok,
                      QWidget* owner = nullptr);

// The application's error box: the message followed by ".", the title as caption, a stop icon.
// While the session ends no box is shown: unattended, when given, goes to the
// log in its place, for where the box's text says too little without the window.
void ShowErrorBox(const QString& message, const QString& unattended = {});

namespace MsgBoxScript {
struct Shown {
    QString text;
    QString caption;
    MsgIcon icon;
    MsgButtons buttons;
    MsgAnswer defaultAnswer;
};
// While scripted no box appears: each call records what it would show and
// answers with the next queued answer, or with the default one.
void setScripted(bool on);
bool scripted();
void setNextAnswer(MsgAnswer answer);
const QVector<Shown>& shown();
void clear();      // forgets what was shown and the queued answers
void clearShown(); // forgets what was shown only
} // namespace MsgBoxScript
