// Renders an SVG picture into PNG files of the given square sizes, for the
// icon theme. Build tool only: svg2png picture.svg out-dir name size...
// writes out-dir/<size>x<size>/apps/<name>.png.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exits with 2 for bad arguments and 1 for a failed read or write. Sizes are handled in turn, so
// PNGs already written stay when a later size fails.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as args[0], so five entries mean at least one size.
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: svg2png picture.svg out-dir name size...\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "svg2png: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (qsizetype i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size < 1 || size > 4096) {
            std::fprintf(stderr, "svg2png: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels; what the picture leaves uncovered must be
        // cleared first.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is saved.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            svg.render(&p);
        }
        // One arg() fills both %2 places: size 48 gives out-dir/48x48/apps.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        const QString out = dir + QLatin1Char('/') + args[3] + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !image.save(out, "PNG")) {
            std::fprintf(stderr, "svg2png: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
