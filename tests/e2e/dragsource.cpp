// A stand-in for the file manager: a small window at the top left corner of
// the screen that starts dragging the file named on its command line as soon
// as the mouse button goes down on it. Ends when the drag ends: exit code 0
// when the drop was taken, 3 when it was refused.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {
class Source : public QLabel {
public:
    explicit Source(const QString& path) : QLabel(QFileInfo(path).fileName()), m_path(path)
    {
        setWindowTitle(QStringLiteral("Drag source"));
        setAlignment(Qt::AlignCenter);
        setFrameStyle(QFrame::Box);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || m_dragging)
            return;
        m_dragging = true;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(m_path)});
        drag->setMimeData(mime);
        // What a file manager offers: copy by default, or a link.
        QPointer<QDrag> alive(drag);
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("%s\n", result == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
        const int code = result == Qt::IgnoreAction ? 3 : 0;
        // The drop returns before the target has fetched the data; the drag
        // object goes once the target says it has finished. Serve it until then.
        if (!alive) {
            QApplication::exit(code);
            return;
        }
        connect(alive.data(), &QObject::destroyed, qApp, [code] { QApplication::exit(code); });
        QTimer::singleShot(10000, qApp, [code] { QApplication::exit(code); });
    }

private:
    QString m_path;
    bool m_dragging = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qly_dragsource file\n");
        return 2;
    }
    Source source(QFileInfo(args[1]).absoluteFilePath());
    source.setGeometry(0, 0, 160, 100);
    source.show();
    return app.exec();
}
