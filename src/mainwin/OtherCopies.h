#pragma once
// The other running copies of the program, each with a window of its own.
// Each copy answers on a local socket in the user's runtime directory, named
// by its process id, which is what the lock of its catalog names; and it
// keeps its window's place in a file beside the socket, so that a new window
// is not put exactly over an older one.
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>

class QLocalServer;
class QWidget;

class CopyLine : public QObject {
    Q_OBJECT
public:
    // Listens for the other copies on behalf of window; placeChanged runs
    // once the window's size or place has settled after a change.
    CopyLine(QWidget* window, std::function<void()> placeChanged);
    ~CopyLine() override;

    // Before the window first shows: moves it off the places where the other
    // copies' windows stand, a step down and to the right at a time.
    void PlaceApart();
    // Asks the copy with process id pid to bring its window to the front;
    // true when it was told. Waits for no answer.
    static bool BringForward(qint64 pid);

    // Where the socket of the copy pid listens, and where its window's place is kept.
    static QString SocketName(qint64 pid);
    static QString PlaceFileName(qint64 pid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer();
    void keepPlace();
    void front();

    QWidget* m_window;
    std::function<void()> m_placeChanged;
    QLocalServer* m_server = nullptr;
    QTimer m_settle;
};
