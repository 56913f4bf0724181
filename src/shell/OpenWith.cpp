/*
 * Shows a modal list of applications for one file and starts the one picked. ChooseAndOpen gets
 * the entries from Shell(), runs the dialog and hands the chosen id back to Shell() with the path.
 * Inside the dialog the list's current row is the whole state: the constructor, the search field
 * and the arrow keys move it, and chosenId reads it. The Open button follows chosenId through
 * updateOk, so it is enabled just while a visible, selected application row exists.
 */
#include "shell/OpenWith.h"

#include "catalog/QtText.h"
#include "shell/SplitPath.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int IdRole = Qt::UserRole;
constexpr int SearchRole = Qt::UserRole + 1; // what the search field looks in

// The dividing line is given no item flags, so testing for selectable tells it from an
// application; null also gives false.
bool isApp(const QListWidgetItem* item) { return item && (item->flags() & Qt::ItemIsSelectable); }

// Every word typed appears in the name or the program's file name, in any case.
bool matches(const QString& haystack, const QStringList& words)
{
    // With no words this is true for every row, so clearing the search field brings the full list
    // back.
    return std::all_of(words.begin(), words.end(),
                       [&](const QString& w) { return haystack.contains(w, Qt::CaseInsensitive); });
}

} // namespace

// Expects the recommended entries first, as applicationsFor delivers them. The rows are filled
// before the signals are connected, since updateOk uses OkButton, which does not exist until
// later.
OpenWithDialog::OpenWithDialog(const std::vector<AppEntry>& apps, const QString& fileName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OpenWithDialog"));
    setWindowTitle(tr("Open with"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto* prompt = new QLabel(tr("Choose the program to open \"%1\" with:").arg(fileName), this);
    prompt->setObjectName(QStringLiteral("PromptLabel"));
    // A file name may hold text such as "<b>"; as plain text it is shown literally instead of
    // being rendered as markup.
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);

    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(tr("Search programs"));
    SearchEdit->setAccessibleName(tr("Search programs"));
    prompt->setBuddy(AppList);
    SearchEdit->setClearButtonEnabled(true);
    SearchEdit->installEventFilter(this);

    AppList = new QListWidget(this);
    AppList->setObjectName(QStringLiteral("AppList"));
    AppList->setSelectionMode(QAbstractItemView::SingleSelection);
    AppList->setAccessibleName(tr("Programs"));
    QListWidgetItem* firstRecommended = nullptr;
    for (const AppEntry& app : apps) {
        // A line between the type's own applications and all the others.
        if (!app.forType && !m_others && firstRecommended) {
            // Added at most once, and not at all when every entry is recommended or none is, so it
            // always has recommended rows above it.
            m_others = new QListWidgetItem(tr("Other programs"), AppList);
            m_others->setFlags(Qt::NoItemFlags);
        }
        auto* item = new QListWidgetItem(app.icon, app.name, AppList);
        item->setData(IdRole, app.id);
        // The line break keeps a typed word from matching across the end of the name and the start
        // of the file name.
        item->setData(SearchRole, app.name + QLatin1Char('\n') + QFileInfo(app.executable).fileName());
        item->setToolTip(app.executable);
        if (app.forType && !firstRecommended)
            firstRecommended = item;
    }
    // Only a program meant for this type is a safe guess; otherwise the user picks.
    if (firstRecommended)
        AppList->setCurrentItem(firstRecommended);
    else
        AppList->setCurrentRow(-1);

    OkButton = new QPushButton(tr("&Open"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(tr("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(AppList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (isApp(item))
            accept();
    });
    // Both signals are needed, as chosenId depends on the current row and on its selection, and
    // one can change without the other.
    connect(AppList, &QListWidget::itemSelectionChanged, this, &OpenWithDialog::updateOk);
    connect(AppList, &QListWidget::currentItemChanged, this, &OpenWithDialog::updateOk);
    connect(SearchEdit, &QLineEdit::textChanged, this, &OpenWithDialog::SearchEditChange);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(SearchEdit);
    layout->addWidget(AppList);
    layout->addLayout(buttons);
    setTabOrder(SearchEdit, AppList);
    setTabOrder(AppList, OkButton);
    setTabOrder(OkButton, CancelButton);
    SearchEdit->setFocus();
    // The preselection above happened before the signals were connected, so the button gets its
    // first state here.
    updateOk();
    resize(360, 400);
}

QString OpenWithDialog::chosenId() const
{
    const QListWidgetItem* item = AppList->currentItem();
    // A row stays current after the search hides it or the user deselects it, so being current is
    // not enough to count as chosen.
    return isApp(item) && item->isSelected() && !item->isHidden() ? item->data(IdRole).toString() : QString();
}

void OpenWithDialog::updateOk() { OkButton->setEnabled(!chosenId().isEmpty()); }

QListWidgetItem* OpenWithDialog::firstShownApp() const
{
    for (int i = 0; i < AppList->count(); ++i)
        if (QListWidgetItem* item = AppList->item(i); isApp(item) && !item->isHidden())
            return item;
    return nullptr;
}

void OpenWithDialog::SearchEditChange(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool recommendedShown = false;
    bool othersShown = false;
    bool pastLine = false;
    for (int i = 0; i < AppList->count(); ++i) {
        QListWidgetItem* item = AppList->item(i);
        // The line is not matched against the words; it only marks where the recommended rows end,
        // and its own visibility is settled after the loop.
        if (item == m_others) {
            pastLine = true;
            continue;
        }
        const bool shown = matches(item->data(SearchRole).toString(), words);
        item->setHidden(!shown);
        (pastLine ? othersShown : recommendedShown) |= shown;
    }
    if (m_others)
        m_others->setHidden(!(recommendedShown && othersShown));
    // Typing narrows the choice to what is shown: the first match is taken
    // when the chosen one is no longer among them.
    QListWidgetItem* current = AppList->currentItem();
    if (!isApp(current) || current->isHidden() || !current->isSelected()) {
        // With an empty search nothing is picked for the user: a missing choice stays missing,
        // while a valid one is left alone by the test above.
        QListWidgetItem* first = words.isEmpty() ? nullptr : firstShownApp();
        if (first) {
            AppList->setCurrentItem(first);
        } else {
            // Clears the current row as well as the selection, so Open cannot act on a program
            // that is no longer shown.
            AppList->setCurrentItem(nullptr);
            AppList->clearSelection();
        }
    }
    if (QListWidgetItem* shown = AppList->currentItem())
        AppList->scrollToItem(shown);
    // Hiding or showing a row changes what chosenId returns without a selection signal, hence the
    // explicit call.
    updateOk();
}

bool OpenWithDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Down (or Page Down) from the search field goes on into the list.
    if (watched == SearchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // When the search matches nothing, the key goes to the base class and the focus stays in
        // the field.
        if ((key == Qt::Key_Down || key == Qt::Key_PageDown) && firstShownApp()) {
            const QListWidgetItem* current = AppList->currentItem();
            if (!isApp(current) || current->isHidden() || !current->isSelected())
                AppList->setCurrentItem(firstShownApp());
            AppList->setFocus(Qt::TabFocusReason);
            // The key is consumed here, so this press only enters the list and does not also move
            // down a row.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns silently when there are no applications or the user cancels. The dialog gets only the
// name for display; launchWith receives the original path bytes, so a name that is not valid UTF-8
// still reaches the program intact.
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
