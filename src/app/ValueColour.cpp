#include "app/ValueColour.h"

#include "app/ReadableColour.h"

#include <QEvent>
#include <QWidget>

namespace {

constexpr Rgb Navy{0, 0, 128};
// The least contrast WCAG asks of body text.
constexpr double MinContrast = 4.5;

class ValueColourKeeper : public QObject {
public:
    ValueColourKeeper(QWidget* widget, QPalette::ColorRole textRole) : QObject(widget), m_role(textRole)
    {
        apply(widget);
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application palette change reaches the widget as a change of its
        // own palette once the new one is resolved.
        if (event->type() == QEvent::PaletteChange)
            apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* w) const
    {
        // Text on a text area is drawn on Base; a label's on what lies behind it.
        const QPalette::ColorRole background = m_role == QPalette::Text ? QPalette::Base : w->backgroundRole();
        const QPalette current = w->palette();
        // Only the text role is the widget's own; the rest follows its parent
        // and the application.
        QPalette own;
        bool changed = false;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor c = ValueColour(current.color(g, background));
            own.setColor(g, m_role, c);
            changed = changed || current.color(g, m_role) != c;
        }
        // Setting the palette sends another PaletteChange; it then finds nothing to do.
        if (changed)
            w->setPalette(own);
    }

    QPalette::ColorRole m_role;
};

} // namespace

QColor ValueColour(const QColor& background)
{
    const QColor bg = background.toRgb();
    const Rgb c = ReadableColour(Navy, Rgb{static_cast<std::uint8_t>(bg.red()), static_cast<std::uint8_t>(bg.green()),
                                           static_cast<std::uint8_t>(bg.blue())},
                                 MinContrast);
    return QColor(c.r, c.g, c.b);
}

void ShowAsValue(QWidget* widget, QPalette::ColorRole textRole) { new ValueColourKeeper(widget, textRole); }
