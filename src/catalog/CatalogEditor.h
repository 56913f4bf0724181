#pragma once
// The one way the catalog is changed. Each edit changes the tree, tells the
// listener once, and returns the step that takes it back and does it again.
// Steps name items by ItemRef and keep what they take out of the tree as
// detached branches, so neither an undo nor a redo copies a branch.
#include "catalog/CatalogTree.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// An edit that cannot be made; nothing has changed. what() is the message for the user.
class EditRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class EditKind { Add, Edit, Delete, Drop, Move, Copy, Relink };

struct CatalogChange {
    EditKind kind;
    enum class Way { Do, Undo, Redo } way;
    // The item the change is about, to be made current; nullptr: the tree's
    // own current item (after the item itself went, or when a relink changed many).
    CatalogNode* touched;
};

class CatalogListener {
public:
    virtual ~CatalogListener() = default;
    virtual void catalogChanged(const CatalogChange& change) = 0;
};

// “text” in the step names, cut to a length a menu can show.
std::string QuotedName(std::string_view text);

class EditStep {
public:
    virtual ~EditStep() = default;
    EditKind Kind() const noexcept { return m_kind; }
    // "Delete “Letters”": the verb and the item's text in quotes, or the verb alone ("Drop 3 files").
    std::string Name() const { return m_subject.empty() ? m_verb : m_verb + " " + QuotedName(m_subject); }
    const std::string& Verb() const noexcept { return m_verb; }
    const std::string& Subject() const noexcept { return m_subject; } // the item's text as stored
    // How many files a drop put in or a relink changed (0 for other steps), for
    // a name in the user's language.
    virtual int Files() const noexcept { return 0; }
    // Items this step keeps out of the tree now, for the history's memory bound.
    virtual std::int32_t HeldItems() const noexcept { return 0; }

protected:
    friend class CatalogEditor;
    EditStep(EditKind kind, std::string verb, std::string subject)
        : m_kind(kind), m_verb(std::move(verb)), m_subject(std::move(subject))
    {
    }
    virtual CatalogNode* undo(CatalogTree& tree) = 0;
    virtual CatalogNode* redo(CatalogTree& tree) = 0;

private:
    EditKind m_kind;
    std::string m_verb, m_subject;
};

class CatalogEditor {
public:
    explicit CatalogEditor(CatalogTree& tree) : m_tree(tree) {}
    void SetListener(CatalogListener* listener) noexcept { m_listener = listener; }
    CatalogTree& Tree() noexcept { return m_tree; }

    // A folder as the last child of at (asChild) or of at's parent; at may be the root.
    std::unique_ptr<EditStep> AddFolder(CatalogNode& at, bool asChild, ShortString name, ShortString descr);
    // Either may be left out; nullptr when neither changes a byte.
    std::unique_ptr<EditStep> Change(CatalogNode& node, std::optional<ShortString> name,
                                     std::optional<ShortString> descr);
    std::unique_ptr<EditStep> Delete(CatalogNode& node);
    // Every item of nodes with its branch, as one step named verb; an item
    // inside another's branch goes with that one. nullptr for none.
    std::unique_ptr<EditStep> DeleteMany(const std::vector<CatalogNode*>& nodes, std::string verb);
    // Files behind the last child of folder, as one step.
    std::unique_ptr<EditStep> Drop(CatalogNode& folder, std::vector<CatalogTree::NewItem> items);
    // node with its branch to row of parent, row counted after node has
    // left its place; nullptr when that is where it is.
    std::unique_ptr<EditStep> Move(CatalogNode& node, CatalogNode& parent, int row);
    // A copy of node's branch, descriptions and expanded states included, at row of parent.
    std::unique_ptr<EditStep> Copy(CatalogNode& node, CatalogNode& parent, int row);

    // New paths for file references, and for each a new text if it is given, as one step.
    struct NewPath {
        CatalogNode* node;
        std::string path; // whole, so that one too long is refused, not cut
        std::optional<ShortString> text;
    };
    // Throws EditRefused (nothing changed) for a path the catalog cannot keep;
    // nullptr when no byte changes.
    std::unique_ptr<EditStep> Relink(std::vector<NewPath> items);
    // Many files whose new paths were made ahead, off the window thread:
    // each item that is still a file reference with the path from gets path,
    // the others are left as they are. path must be made from a whole path
    // that StorablePath accepts; one empty or holding a zero byte refuses the
    // step. from is read only while the step is made.
    struct MovedPath {
        ItemRef item;
        ShortString path;
        std::string_view from;
        CatalogNode* node = nullptr; // the editor's: set by Check, kept by the step
    };
    std::unique_ptr<EditStep> Relink(std::vector<MovedPath> items);
    // The same with items that Check has gone over, all of them, while
    // Changes() was checkedAt and the same tree was in place: then only the
    // paths are swapped, as a caller may check a million a slice at a time
    // between events. With another count they are checked again here.
    std::unique_ptr<EditStep> Relink(std::vector<MovedPath> items, std::uint64_t checkedAt);
    // Reads only: for items [first, last) sets node to the item when it is
    // still a file reference with the path from and path differs, else to
    // nullptr. Throws EditRefused for a path the catalog cannot keep.
    void Check(std::vector<MovedPath>& items, std::size_t first, std::size_t last) const;
    // Counts every change told, done, undone or redone.
    std::uint64_t Changes() const noexcept { return m_changes; }

    void Undo(EditStep& step);
    void Redo(EditStep& step);

    // The refusals of Move and Copy, so that a caller can ask before it offers a place.
    // Empty when node may go under parent.
    std::string WhyNot(const CatalogNode& node, const CatalogNode& parent, bool copying) const;

    // Texts of the messages.
    static constexpr const char* IntoOwnBranch =
        QT_TRANSLATE_NOOP("Catalog", "A folder cannot be moved into its own branch.");
    static constexpr const char* IntoFile = QT_TRANSLATE_NOOP("Catalog", "Files cannot hold other items.");
    static constexpr const char* PathTooLong =
        QT_TRANSLATE_NOOP("Catalog", "A path longer than 255 bytes, or one holding a zero byte, cannot be kept.");
    static constexpr const char* TooDeep =
        QT_TRANSLATE_NOOP("Catalog", "There it would be deeper than the catalog's limit of 256 levels.");

private:
    void tell(EditKind kind, CatalogChange::Way way, CatalogNode* touched);
    CatalogTree& m_tree;
    CatalogListener* m_listener = nullptr;
    std::uint64_t m_changes = 0;
};
