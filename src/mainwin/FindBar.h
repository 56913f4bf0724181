#pragma once
// The find bar below the tree: a search of names, descriptions and paths as
// the user types, run on a thread of its own over the catalog's search
// snapshot, the next and previous match, and "Show only matches".
#include "app/OffThread.h"
#include "catalog/CatalogSearch.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <QModelIndex>

#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class TMainForm;

class TFindBar;

// Draws the tree's rows with the parts of their names that the find bar's
// search matched highlighted, as the model's rows tell them.
class TFindHighlight : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TFindBar : public QWidget {
    Q_OBJECT
public:
    explicit TFindBar(TMainForm& main, QWidget* parent = nullptr);
    ~TFindBar() override;

    // Controls, named as their objectName.
    QLineEdit* FindEdit = nullptr;
    QLabel* FindCount = nullptr;
    // Which texts of the current match hold the words, and the file's path when it is one.
    QLabel* FindWhere = nullptr;
    QLabel* FindNote = nullptr;
    QToolButton* FindPrevious = nullptr;
    QToolButton* FindNext = nullptr;
    QCheckBox* FindFilter = nullptr;
    QToolButton* FindClose = nullptr;

    // Shows the bar with the focus in its field (text, when given, replaces the field's).
    void Open(const QString& text = {});
    // Hides the bar, clears the search and gives the focus to the tree.
    void Close();
    // Makes the next (previous) match current; false when there is none.
    bool Step(bool forward);
    // A new or another catalog: the search and its snapshot are gone.
    void Reset();
    // The current item is always a shown one: before node becomes current,
    // a filter that hides it ends.
    void Reveal(const CatalogNode& node);
    // Follows a change of the catalog, and searches again.
    void catalogChanged(const CatalogChange& change);
    // The current item changed: where it stands among the matches, and what of it matched.
    void currentChanged();

    const SearchQuery& Query() const { return m_query; }
    const ItemSet& Matches() const { return m_matches; }
    std::size_t MatchCount() const { return m_matches.Count(); }
    // True while a search runs or waits for the snapshot.
    bool Searching() const { return m_pending; }
    // True also while the view has yet to show the current item of a filter turned on or off.
    bool Busy() const;
    bool SnapshotBuilt() const { return m_search.Built(); }
    // True while "Show only matches" hides items.
    bool Filtering() const { return m_filtering; }
    // Lets the searches still running end (tests, benchmarks).
    void WaitForSearch();

signals:
    // The query or its matches changed: the tree redraws its highlights.
    void matchesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited(const QString& text);
    void search();
    void buildSlice();
    void results(std::vector<SearchHit> hits);
    void showCount();
    void showWhere(const CatalogNode* current);
    // The matches, or their absence, go to the tree's highlights.
    void matchesDelivered();
    // "Show only matches": on with the matches of the query, or off. The
    // items it shows are gathered in slices, then shown at once.
    void applyFilter();
    void gatherSlice();
    void showGathered();
    void removeFilter();
    // The view's rows of the filtered tree all open, the current item shown
    // once they are (now, or after the view's next layout). The rows open a
    // few at a time, so that the view never lays out a million in one go.
    void expandShown(bool selectNow = true);
    void openSlice();
    // Keeps node's expanded state of before the filter, to put back when it ends.
    void remember(const CatalogNode& node, bool expandedBefore);
    // After the view has laid out the rows of a filter turned on or off: the
    // current item selected and scrolled to (or, with a step pending, the next match).
    void followLater();
    void follow();

    TMainForm& m_main;
    CatalogSearch m_search;
    SearchQuery m_query;
    ItemSet m_matches;
    QTimer* m_builder = nullptr;
    LatestOffThread m_searchJob{this};
    // Searches started, so that a follow knows whether a newer one came since.
    std::uint64_t m_searches = 0;
    bool m_pending = false;
    bool m_jumpOnResults = false;
    bool m_filtering = false;
    ItemSet m_shown;
    std::vector<CatalogNode*> m_matchList;
    // The matches in the tree's order, for next and previous without a walk;
    // made when first asked for, and only while the list names items that
    // are all still in the tree where they were.
    const std::vector<CatalogNode*>* orderedMatches();
    std::vector<CatalogNode*> m_ordered;
    enum class Order { Unknown, Ordered, Unorderable, Stale } m_order = Order::Unknown;
    // The filter being gathered: its set, its items in order, the matches done.
    QTimer* m_gather = nullptr;
    ItemSet m_nextShown;
    std::vector<CatalogNode*> m_nextNodes;
    std::size_t m_gathered = 0;
    enum class GatherStep { Items, Rows, Show } m_gatherStep = GatherStep::Items;
    // The filter's rows still to open: each parent's row and its next child's row.
    QTimer* m_opener = nullptr;
    std::vector<std::pair<QModelIndex, int>> m_toOpen;
    bool m_selectWhenOpen = false;
    bool m_openAtOnce = false;
    // The items whose expanded state changed while filtered, with their state before.
    std::vector<std::pair<ItemRef, bool>> m_expandedBefore;
    ItemSet m_remembered;
    std::vector<ItemRef> m_keep; // items made while filtered, shown though they do not match
    QTimer* m_follow = nullptr;
    QTimer* m_applyLater = nullptr;
    bool m_stepOnFollow = false;
    std::uint64_t m_followSearch = 0;
};
