/*
 * Builds widgets that dialogs have in common, each owned by the form passed in, so callers get
 * plain pointers they must not use after the form is gone.
 */
#include "catalog/FormParts.h"

#include "app/Application.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QLabel* MakeFormImage(QDialog* form, const char* name, QStyle::StandardPixmap picture)
{
    auto* image = new QLabel(form);
    image->setObjectName(QString::fromLatin1(name));
    // The icon may yield a smaller pixmap than asked for; the fixed size keeps the layout the
    // same.
    image->setPixmap(form->style()->standardIcon(picture).pixmap(32, 32));
    image->setFixedSize(32, 32);
    return image;
}

OkCancelButtons AddOkCancel(QDialog* form, QGridLayout* grid, int row, int columns, std::function<void()> onOk,
                            std::function<void()> onCancel)
{
    QStyle* style = form->style();
    auto* ok = new QPushButton(style->standardIcon(QStyle::SP_DialogOkButton),
                               QCoreApplication::translate("Form", "O&k"), form);
    ok->setObjectName(QStringLiteral("OkBitBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(style->standardIcon(QStyle::SP_DialogCancelButton),
                                   QCoreApplication::translate("Form", "&Cancel"), form);
    cancel->setObjectName(QStringLiteral("CancelBitBtn"));
    // The callbacks are moved into the connections, so they outlive this call; with form as the
    // context, they are dropped when it is destroyed.
    QObject::connect(ok, &QPushButton::clicked, form, [onOk = std::move(onOk)] { Guarded(onOk); });
    QObject::connect(cancel, &QPushButton::clicked, form, [onCancel = std::move(onCancel)] { Guarded(onCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The row spans all the given columns, so the stretch before the buttons can push them to the
    // right edge.
    grid->addLayout(buttons, row, 0, 1, columns);
    return {ok, cancel};
}
