#include "shell/OpenWith.h"

#include "catalog/QtText.h"
#include "shell/SplitPath.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

OpenWithDialog::OpenWithDialog(const std::vector<AppEntry>& apps, const QString& fileName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OpenWithDialog"));
    setWindowTitle(QStringLiteral("Open with"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto* prompt = new QLabel(QStringLiteral("Choose the program to open \"%1\" with:").arg(fileName), this);
    prompt->setObjectName(QStringLiteral("PromptLabel"));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);

    AppList = new QListWidget(this);
    AppList->setObjectName(QStringLiteral("AppList"));
    bool others = false;
    for (const AppEntry& app : apps) {
        // A line between the type's own applications and all the others.
        if (!app.forType && !others && AppList->count() > 0) {
            auto* line = new QListWidgetItem(QStringLiteral("Other programs"), AppList);
            line->setFlags(Qt::NoItemFlags);
        }
        others = others || !app.forType;
        auto* item = new QListWidgetItem(app.icon, app.name, AppList);
        item->setData(Qt::UserRole, app.id);
        item->setToolTip(app.executable);
    }
    if (AppList->count() > 0)
        AppList->setCurrentRow(0);

    OkButton = new QPushButton(QStringLiteral("&Open"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(AppList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item->flags() & Qt::ItemIsSelectable)
            accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(AppList);
    layout->addLayout(buttons);
    resize(360, 400);
}

QString OpenWithDialog::chosenId() const
{
    const QListWidgetItem* item = AppList->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void ChooseAndOpen(const std::string& path, QWidget* parent)
{
    const std::vector<AppEntry> apps = Shell().applicationsFor(path);
    if (apps.empty())
        return;
    OpenWithDialog dialog(apps, ToQString(SplitFilePath(path).name), parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString id = dialog.chosenId();
    // A program that does not start is not reported, as with the default action.
    if (!id.isEmpty())
        Shell().launchWith(id, path);
}
