#include "catalog/CatalogDocument.h"

#include "catalog/Document.h"
#include "catalog/QtText.h"

#include <QCoreApplication>
#include <QUndoCommand>
#include <QUndoStack>

namespace {
// The history keeps at most this many steps (and historyItemBound items out of the tree).
constexpr int HistorySteps = 100;

// "Delete “Letters”": the item's text is read as every stored text is.
QString stepText(const EditStep& step)
{
    if (step.Subject().empty()) {
        if (const int files = step.Files(); files > 1 && step.Kind() == EditKind::Drop)
            return QCoreApplication::translate("TMainForm", "Drop %n file(s)", nullptr, files);
        else if (files > 1 && step.Kind() == EditKind::Relink)
            return QCoreApplication::translate("TMainForm", "Relink %n file(s)", nullptr, files);
        return CoreText(step.Verb());
    }
    QString what = ToQString(step.Subject());
    constexpr int Shown = 40;
    if (what.size() > Shown)
        what = what.left(Shown) + QChar(0x2026);
    //: An undo step: the command (Delete, Move, Rename...) and the item's name
    return QCoreApplication::translate("TMainForm", "%1 “%2”").arg(CoreText(step.Verb()), what);
}

// One step of the history; the change itself is made before it is pushed.
class EditCommand : public QUndoCommand {
public:
    EditCommand(CatalogEditor& editor, std::unique_ptr<EditStep> step)
        : QUndoCommand(stepText(*step)), m_editor(editor), m_step(std::move(step))
    {
    }
    void undo() override
    {
        if (m_step)
            m_editor.Undo(*m_step);
    }
    void redo() override
    {
        if (m_done) {
            m_done = false;
            return;
        }
        if (m_step)
            m_editor.Redo(*m_step);
    }
    std::int64_t held() const { return m_step ? m_step->HeldItems() : 0; }
    std::unique_ptr<EditStep> take() { return std::move(m_step); }

private:
    CatalogEditor& m_editor;
    std::unique_ptr<EditStep> m_step;
    bool m_done = true;
};
} // namespace

CatalogDocument::CatalogDocument(QObject* parent) : QObject(parent), m_history(new QUndoStack(this))
{
    m_history->setObjectName(QStringLiteral("UndoStack"));
    m_history->setUndoLimit(HistorySteps);
    m_editor.SetListener(this);
    connect(m_history, &QUndoStack::indexChanged, this, &CatalogDocument::syncModified);
    connect(m_history, &QUndoStack::cleanChanged, this, &CatalogDocument::syncModified);
}

CatalogDocument::~CatalogDocument()
{
    // The history goes before the tree, as its steps hold parts of it; its
    // clearing is no change that anyone following the document should hear of.
    m_editor.SetListener(nullptr);
    m_history->disconnect();
    delete m_history;
    m_history = nullptr;
}

void CatalogDocument::catalogChanged(const CatalogChange& change) { emit itemsChanged(change); }

void CatalogDocument::syncModified()
{
    // Every step tells the recovery copy too: a change to keep, or back to the file on disk.
    const bool modified = !m_history->isClean();
    SetModified(modified);
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

bool CatalogDocument::isModified() const { return !m_history->isClean(); }

void CatalogDocument::setName(const std::string& name, bool hasFile)
{
    CurrentFile = name;
    m_hasFile = hasFile;
}

void CatalogDocument::record(std::unique_ptr<EditStep> step)
{
    if (!step)
        return;
    m_history->push(new EditCommand(m_editor, std::move(step)));
    // Bounded by memory as well as by steps: past the bound only the newest step stays.
    std::int64_t held = 0;
    for (int k = 0; k < m_history->count(); ++k)
        held += static_cast<const EditCommand*>(m_history->command(k))->held();
    if (held <= historyItemBound || m_history->count() <= 1)
        return;
    const int newest = m_history->count() - 1;
    const bool cleanBefore = m_history->cleanIndex() == newest;
    std::unique_ptr<EditStep> kept =
        const_cast<EditCommand*>(static_cast<const EditCommand*>(m_history->command(newest)))->take();
    m_history->clear();
    m_history->push(new EditCommand(m_editor, std::move(kept)));
    if (!cleanBefore)
        m_history->resetClean();
    syncModified();
}

void CatalogDocument::markSaved()
{
    m_history->setClean();
    syncModified();
}

void CatalogDocument::markUnsaved()
{
    m_history->resetClean();
    syncModified();
}

void CatalogDocument::forgetHistory()
{
    m_history->clear();
    syncModified();
}
