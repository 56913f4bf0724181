#include "mainwin/FindBar.h"

#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "shell/Filef.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QTextLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {
// Calls f on every expanded item whose ancestors are all expanded; f returns
// whether to go into its children. A collapsed item holds no expanded one.
template <class F> void forEachOpen(CatalogTree& tree, F&& f)
{
    std::vector<CatalogNode*> todo{&tree.Root()};
    while (!todo.empty()) {
        CatalogNode* n = todo.back();
        todo.pop_back();
        for (int r = n->ChildCount() - 1; r >= 0; --r)
            if (CatalogNode* c = n->Child(r); c->Expanded() && f(c))
                todo.push_back(c);
    }
}

// Items folded per slice of the snapshot's build on the window thread (a few ms).
constexpr std::size_t BuildSlice = 5000;
// The window thread's share of a slice of the filter's work, and the rows
// the view lays out in one slice.
constexpr qint64 SliceMs = 12;
constexpr int OpenSliceRows = 50000;
} // namespace

void TFindHighlight::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariantList spans = index.data(OutlineModel::MatchSpansRole).toList();
    if (spans.empty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QString text = opt.text;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The matched parts in the palette's highlight colours; on a selected row,
    // which has those already, they are underlined instead.
    const bool selected = opt.state & QStyle::State_Selected;
    QList<QTextLayout::FormatRange> formats;
    for (const QVariant& span : spans) {
        const QPoint s = span.toPoint();
        QTextLayout::FormatRange r;
        r.start = s.x();
        r.length = s.y() - s.x();
        if (selected) {
            r.format.setFontUnderline(true);
        } else {
            r.format.setBackground(opt.palette.brush(QPalette::Highlight));
            r.format.setForeground(opt.palette.brush(QPalette::HighlightedText));
        }
        formats << r;
    }
    QTextLayout layout(text, opt.font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QPointF at(textRect.left() + margin, textRect.top() + (textRect.height() - line.height()) / 2);
    painter->save();
    painter->setClipRect(textRect);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, at, formats);
    painter->restore();
}

TFindBar::TFindBar(TMainForm& main, QWidget* parent) : QWidget(parent), m_main(main), m_search(main.Tree)
{
    setObjectName(QStringLiteral("FindBar"));
    setAccessibleName(tr("Find bar"));
    // Items that go or move leave the match list out of date until the next
    // results: their places in it, or they themselves, are no longer true.
    auto stale = [this] {
        m_ordered.clear();
        m_order = Order::Stale;
    };
    connect(m_main.OutlineItems, &OutlineModel::branchesAboutToGo, this, stale);
    connect(m_main.OutlineItems, &OutlineModel::branchAboutToMove, this, stale);
    connect(m_main.OutlineItems, &OutlineModel::treeAboutToReset, this, stale);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);

    FindClose = new QToolButton(this);
    FindClose->setObjectName(QStringLiteral("FindClose"));
    FindClose->setAutoRaise(true);
    FindClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    FindClose->setToolTip(tr("Close the find bar"));
    FindClose->setAccessibleName(tr("Close the find bar"));
    layout->addWidget(FindClose);

    auto* label = new QLabel(tr("Fi&nd:"), this);
    layout->addWidget(label);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setClearButtonEnabled(true);
    FindEdit->setPlaceholderText(tr("Names, descriptions and paths"));
    label->setBuddy(FindEdit);
    FindEdit->setAccessibleName(tr("Find"));
    FindEdit->setAccessibleDescription(tr("Finds the words typed in names, descriptions and paths"));
    // The field's own clear button has no text of its own.
    for (QToolButton* clear : FindEdit->findChildren<QToolButton*>())
        clear->setAccessibleName(tr("Clear"));
    FindEdit->installEventFilter(this);
    layout->addWidget(FindEdit, 1);

    FindPrevious = new QToolButton(this);
    FindPrevious->setObjectName(QStringLiteral("FindPrevious"));
    FindPrevious->setArrowType(Qt::UpArrow);
    FindPrevious->setAutoRaise(true);
    FindPrevious->setToolTip(tr("Previous match (Shift+F3)"));
    FindPrevious->setAccessibleName(tr("Previous match"));
    layout->addWidget(FindPrevious);
    FindNext = new QToolButton(this);
    FindNext->setObjectName(QStringLiteral("FindNext"));
    FindNext->setArrowType(Qt::DownArrow);
    FindNext->setAutoRaise(true);
    FindNext->setToolTip(tr("Next match (F3)"));
    FindNext->setAccessibleName(tr("Next match"));
    layout->addWidget(FindNext);

    FindCount = new QLabel(this);
    FindCount->setObjectName(QStringLiteral("FindCount"));
    FindCount->setAccessibleDescription(tr("How many items match"));
    layout->addWidget(FindCount);
    FindWhere = new FitLabel(FitLabel::Fit::ElideMiddle, QString(), this);
    FindWhere->setObjectName(QStringLiteral("FindWhere"));
    FindWhere->setAccessibleDescription(tr("What of the current item matched"));
    layout->addWidget(FindWhere, 1);
    FindNote = new QLabel(this);
    FindNote->setObjectName(QStringLiteral("FindNote"));
    FindNote->setAccessibleDescription(tr("What the search has to say"));
    layout->addWidget(FindNote);
    FindFilter = new QCheckBox(tr("Show only &matches"), this);
    FindFilter->setObjectName(QStringLiteral("FindFilter"));
    FindFilter->setAccessibleDescription(tr("Hides the items that do not match"));
    layout->addWidget(FindFilter);
    connect(FindFilter, &QCheckBox::toggled, this, [this] { applyFilter(); });
    connect(m_main.OutlineItems, &OutlineModel::filteredReset, this, [this] { expandShown(); });
    // A folder opened or closed while filtered gets its state of before back when the filter ends.
    connect(m_main.OutlineItems, &OutlineModel::treeExpandedChanged, this, [this](CatalogNode* n) {
        if (m_filtering)
            remember(*n, !n->Expanded());
    });
    m_follow = new QTimer(this);
    m_follow->setSingleShot(true);
    m_follow->setInterval(0);
    connect(m_follow, &QTimer::timeout, this, [this] { follow(); });
    m_applyLater = new QTimer(this);
    m_applyLater->setSingleShot(true);
    m_applyLater->setInterval(0);
    connect(m_applyLater, &QTimer::timeout, this, [this] { applyFilter(); });
    m_gather = new QTimer(this);
    m_gather->setInterval(0);
    connect(m_gather, &QTimer::timeout, this, [this] { gatherSlice(); });
    m_opener = new QTimer(this);
    m_opener->setInterval(0);
    connect(m_opener, &QTimer::timeout, this, [this] { openSlice(); });

    m_builder = new QTimer(this);
    m_builder->setInterval(0);
    connect(m_builder, &QTimer::timeout, this, [this] { buildSlice(); });
    connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString& t) { textEdited(t); });
    connect(FindNext, &QToolButton::clicked, this, [this] { Step(true); });
    connect(FindPrevious, &QToolButton::clicked, this, [this] { Step(false); });
    connect(FindClose, &QToolButton::clicked, this, [this] { Close(); });
    showCount();
    hide();
}

TFindBar::~TFindBar() = default;

void TFindBar::Open(const QString& text)
{
    show();
    if (!text.isNull())
        FindEdit->setText(text);
    FindEdit->setFocus(Qt::ShortcutFocusReason);
    FindEdit->selectAll();
    if (!m_search.Built())
        m_builder->start();
}

void TFindBar::Close()
{
    FindEdit->clear();
    removeFilter();
    // The tree taking the focus without a current row would make its first
    // row current: the row goes back to it first.
    if (m_follow->isActive()) {
        m_follow->stop();
        follow();
    }
    hide();
    m_main.Outline->setFocus(Qt::OtherFocusReason);
}

void TFindBar::Reset()
{
    m_searchJob.Drop();
    m_builder->stop();
    m_follow->stop();
    m_applyLater->stop();
    m_gather->stop();
    m_main.OutlineItems->clearStaged();
    m_opener->stop();
    m_toOpen.clear();
    m_stepOnFollow = false;
    m_search.Reset();
    m_matches.Clear();
    m_matchList.clear();
    m_ordered.clear();
    m_order = Order::Unknown;
    if (m_filtering) {
        // The items are gone: nothing to restore.
        m_filtering = false;
        m_expandedBefore.clear();
        m_remembered.Clear();
        m_keep.clear();
        m_main.OutlineItems->setFilter(nullptr);
        m_shown.Clear();
    }
    const QSignalBlocker block(FindEdit);
    FindEdit->clear();
    m_query = {};
    m_pending = false;
    showCount();
    matchesDelivered();
    if (isVisible())
        m_builder->start();
}

void TFindBar::Reveal(const CatalogNode& node)
{
    if (m_filtering && !m_shown.Contains(m_main.Tree, node))
        FindFilter->setChecked(false);
}

void TFindBar::catalogChanged(const CatalogChange& change)
{
    m_search.Follow(change);
    // The current item is always a shown one: a new item shows; a step
    // undone or redone on a hidden item ends the filter first. A step that
    // names no item leaves the tree's current one, which may have taken the
    // place of an item that went.
    CatalogTree& tree = m_main.Tree;
    CatalogNode* now = change.touched ? change.touched : tree.ItemCount() > 0 ? tree.Current() : nullptr;
    if (m_filtering && now && !m_shown.Contains(tree, *now)) {
        if (change.way == CatalogChange::Way::Do) {
            m_keep.push_back(tree.Ref(*now));
            std::vector<CatalogNode*> added;
            AddWithAncestors(tree, *now, m_shown, &added);
            m_main.OutlineItems->showAlso(added);
            expandShown();
        } else {
            FindFilter->setChecked(false);
        }
    }
    if (!m_search.Built() && isVisible())
        m_builder->start();
    if (!m_query.empty())
        search();
}

void TFindBar::textEdited(const QString& text)
{
    m_query = SearchQuery::Parse(FromQString(text, SIZE_MAX));
    m_jumpOnResults = true;
    search();
}

void TFindBar::search()
{
    // A newer search makes the one in flight pointless.
    m_searchJob.Drop();
    ++m_searches;
    m_applyLater->stop();
    m_gather->stop(); // its matches are of the text before, or of the tree before
    m_main.OutlineItems->clearStaged();
    m_stepOnFollow = false;
    FindNote->clear();
    if (m_query.empty()) {
        m_pending = false;
        m_matches.Clear();
        m_matchList.clear();
        m_ordered.clear();
        m_order = Order::Unknown;
        removeFilter();
        showCount();
        matchesDelivered();
        return;
    }
    m_pending = true;
    if (!m_search.Built()) {
        m_builder->start(); // the search starts once the snapshot is complete
        showCount();
        return;
    }
    m_searchJob.Start(
        [query = m_query, chunks = m_search.Chunks()](const CancelToken& token) {
            std::vector<SearchHit> hits;
            SearchChunksFor(chunks, query, hits, token.flag());
            return hits;
        },
        [this](std::vector<SearchHit> hits) { results(std::move(hits)); });
}

void TFindBar::buildSlice()
{
    if (!m_search.BuildStep(BuildSlice))
        return;
    m_builder->stop();
    if (m_pending)
        search();
}

void TFindBar::results(std::vector<SearchHit> hits)
{
    m_pending = false;
    m_matches.Clear();
    m_matchList = m_search.Resolve(hits);
    for (CatalogNode* n : m_matchList)
        m_matches.Insert(m_main.Tree, *n);
    m_ordered.clear();
    m_order = Order::Unknown;
    showCount();
    matchesDelivered();
    const bool jump = std::exchange(m_jumpOnResults, false);
    if (FindFilter->isChecked()) {
        // The filter's new rows in an event of their own, and, as the user
        // types, the first match from the current item on made current once
        // the view has laid them out.
        m_stepOnFollow = jump;
        m_applyLater->start();
        return;
    }
    removeFilter();
    // As the user types, the first match from the current item on becomes current.
    CatalogNode* current = m_main.Tree.ItemCount() ? m_main.Tree.Current() : nullptr;
    if (jump && (!current || !m_matches.Contains(m_main.Tree, *current)))
        Step(true);
}

void TFindBar::matchesDelivered()
{
    m_main.OutlineItems->setMatches(&m_matches, m_query);
    emit matchesChanged();
}

void TFindBar::showCount()
{
    const bool none = !m_query.empty() && !m_pending && m_matches.Count() == 0;
    CatalogTree& tree = m_main.Tree;
    CatalogNode* current = tree.ItemCount() > 0 ? tree.Current() : nullptr;
    if (m_pending || !current || !m_matches.Contains(tree, *current))
        current = nullptr;
    // Where the current match stands, when the matches can be put in the tree's order.
    const std::vector<CatalogNode*>* ordered = current ? orderedMatches() : nullptr;
    qint64 rank = 0;
    if (ordered)
        rank = std::lower_bound(ordered->begin(), ordered->end(), current, CatalogTree::DepthFirstLess()) -
               ordered->begin() + 1;
    const QLocale locale;
    if (m_query.empty())
        FindCount->clear();
    else if (m_pending)
        FindCount->setText(tr("Searching…"));
    else if (none)
        FindCount->setText(tr("No match"));
    else if (ordered)
        FindCount->setText(tr("%1 of %2").arg(locale.toString(rank), locale.toString(qint64(m_matches.Count()))));
    else
        FindCount->setText(tr("%Ln match(es)", nullptr, static_cast<int>(m_matches.Count())));
    showWhere(current);
    // The field is marked as a find bar marks a text that is not there.
    FindEdit->setProperty("noMatch", none);
    QPalette p = FindEdit->palette();
    if (none) {
        const bool dark = palette().color(QPalette::Base).lightness() < 128;
        p.setColor(QPalette::Base, dark ? QColor(0x70, 0x20, 0x20) : QColor(0xff, 0xd0, 0xd0));
        p.setColor(QPalette::Text, dark ? QColor(Qt::white) : QColor(Qt::black));
    } else {
        p = palette();
    }
    FindEdit->setPalette(p);
    FindPrevious->setEnabled(m_matches.Count() > 0);
    FindNext->setEnabled(m_matches.Count() > 0);
}

void TFindBar::showWhere(const CatalogNode* current)
{
    if (!current) {
        FindWhere->clear();
        return;
    }
    const MatchPlaces places = WhereMatched(*current, m_query);
    QStringList where;
    if (places.name)
        where << tr("In the name");
    if (places.descr)
        where << tr("In the description");
    if (places.path)
        where << tr("In the path: %1").arg(PathString(current->Data()->Path.view()));
    FindWhere->setText(where.join(QStringLiteral(" \u00b7 ")));
}

void TFindBar::currentChanged()
{
    if (!m_query.empty())
        showCount();
}

bool TFindBar::Step(bool forward)
{
    CatalogTree& tree = m_main.Tree;
    CatalogNode* from = tree.ItemCount() ? tree.Current() : nullptr;
    bool wrapped = false;
    // A match close by is found by a short walk; one far away in the matches
    // put in order, or, where they cannot be, by the whole walk.
    constexpr std::int64_t NearItems = 2048;
    CatalogNode* to = StepMatch(tree, from, m_matches, forward, wrapped, NearItems);
    if (!to && m_matches.Count() > 0 && tree.ItemCount() > NearItems) {
        const std::vector<CatalogNode*>* ordered = orderedMatches();
        to = ordered ? StepOrdered(*ordered, from, forward, wrapped)
                     : StepMatch(tree, from, m_matches, forward, wrapped);
    }
    FindNote->setText(!wrapped ? QString() : forward ? tr("Continued from the top") : tr("Continued from the bottom"));
    if (!to)
        return false;
    // Its branch opens, so that it can be seen and stays current.
    std::vector<CatalogNode*> above;
    for (CatalogNode* p = to->Parent(); p && !p->IsRoot(); p = p->Parent())
        above.push_back(p);
    for (auto p = above.rbegin(); p != above.rend(); ++p)
        if (!(*p)->Expanded())
            tree.SetExpanded(**p, true);
    m_main.SelectNode(to);
    m_main.Outline->scrollTo(m_main.IndexOf(to));
    m_main.OutlineClick();
    return true;
}

const std::vector<CatalogNode*>* TFindBar::orderedMatches()
{
    // Runs beyond this many (items moved or changed since the snapshot) would
    // cost more to merge than the walk over the tree that they save.
    constexpr std::size_t MaxRuns = 64;
    if (m_order == Order::Unknown) {
        m_ordered = m_matchList;
        // A few matches are sorted when they lie in too many runs to merge.
        constexpr std::size_t SortMost = 20000;
        bool ordered = OrderByTree(m_ordered, MaxRuns);
        if (!ordered && m_ordered.size() <= SortMost) {
            std::sort(m_ordered.begin(), m_ordered.end(), CatalogTree::DepthFirstLess());
            ordered = true;
        }
        m_order = ordered ? Order::Ordered : Order::Unorderable;
        if (m_order != Order::Ordered)
            m_ordered.clear();
    }
    return m_order == Order::Ordered ? &m_ordered : nullptr;
}

void TFindBar::applyFilter()
{
    if (!FindFilter->isChecked() || m_query.empty()) {
        removeFilter();
        return;
    }
    if (m_pending)
        return; // the filter follows once the matches are in
    // The set the view shows stays as it is until the new one is complete.
    m_main.OutlineItems->clearStaged();
    m_nextShown.Clear();
    m_nextNodes.clear();
    m_gathered = 0;
    m_gatherStep = GatherStep::Items;
    // A few matches are shown at once, many in slices.
    if (m_matchList.size() <= std::size_t(OpenSliceRows)) {
        gatherSlice();
        showGathered();
    } else {
        m_gather->start();
    }
}

void TFindBar::gatherSlice()
{
    CatalogTree& tree = m_main.Tree;
    const bool sliced = m_gather->isActive();
    QElapsedTimer clock;
    clock.start();
    switch (m_gatherStep) {
    case GatherStep::Items:
        while (m_gathered < m_matchList.size()) {
            AddWithAncestors(tree, *m_matchList[m_gathered++], m_nextShown, &m_nextNodes);
            if (sliced && m_gathered % 4096 == 0 && clock.elapsed() >= SliceMs)
                return;
        }
        if (tree.ItemCount() > 0)
            AddWithAncestors(tree, *tree.Current(), m_nextShown, &m_nextNodes);
        for (ItemRef r : m_keep)
            if (CatalogNode* n = tree.Find(r))
                AddWithAncestors(tree, *n, m_nextShown, &m_nextNodes);
        m_gatherStep = GatherStep::Rows;
        break;
    case GatherStep::Rows:
        // The model's rows laid out ahead, so that its reset only takes them.
        if (m_main.OutlineItems->stageRows(m_nextNodes, SliceMs))
            m_gatherStep = GatherStep::Show;
        break;
    case GatherStep::Show:
        // In an event of its own, after the last slice.
        m_gather->stop();
        showGathered();
        break;
    }
}

void TFindBar::showGathered()
{
    CatalogTree& tree = m_main.Tree;
    if (!m_filtering) {
        m_expandedBefore.clear();
        m_remembered.Clear();
        m_filtering = true;
    }
    std::vector<CatalogNode*>& nodes = m_nextNodes;
    // The folders that hold shown items open, told to the view with the
    // reset instead of item by item. The sets trade places, so that both
    // keep their room: no allocation for each keystroke.
    m_opener->stop();
    m_toOpen.clear();
    m_main.OutlineItems->setFilter(&m_shown, &nodes, [&] {
        std::swap(m_shown, m_nextShown);
        for (const CatalogNode* n : nodes)
            if (CatalogNode* p = n->Parent(); !p->IsRoot() && !p->Expanded()) {
                remember(*p, false);
                tree.SetOwnExpanded(*p, true);
            }
    });
    m_nextShown.Clear();
    nodes.clear();
    expandShown(false);
}

void TFindBar::removeFilter()
{
    m_gather->stop();
    m_main.OutlineItems->clearStaged();
    if (!m_filtering)
        return;
    m_filtering = false;
    m_opener->stop();
    m_toOpen.clear();
    CatalogTree& tree = m_main.Tree;
    CatalogNode* current = tree.ItemCount() ? tree.Current() : nullptr;
    // The folders as they were before the filter, and those above the
    // current item open; each one by itself, not its whole branch.
    m_main.OutlineItems->setFilter(nullptr, nullptr, [&] {
        for (const auto& [ref, expanded] : m_expandedBefore)
            if (CatalogNode* n = tree.Find(ref))
                tree.SetOwnExpanded(*n, expanded);
        if (current)
            for (CatalogNode* p = current->Parent(); p && !p->IsRoot(); p = p->Parent())
                tree.SetOwnExpanded(*p, true);
    });
    m_shown.Clear();
    m_expandedBefore.clear();
    m_remembered.Clear();
    m_keep.clear();
    // The reset view knows no open rows: give it the tree's. Until its next
    // layout the view only notes them.
    forEachOpen(tree, [&](CatalogNode* n) {
        m_main.Outline->expand(m_main.IndexOf(n));
        return true;
    });
    if (current) {
        tree.SetCurrent(current);
        followLater();
    }
}

void TFindBar::remember(const CatalogNode& node, bool expandedBefore)
{
    if (m_remembered.Insert(m_main.Tree, node))
        m_expandedBefore.emplace_back(m_main.Tree.Ref(node), expandedBefore);
}

void TFindBar::expandShown(bool selectNow)
{
    if (!m_filtering)
        return;
    m_toOpen.assign(1, {QModelIndex(), 0});
    m_selectWhenOpen = selectNow;
    // A few rows the view lays out at once, in its next layout; many are
    // opened in slices, in the order of the tree, so that each parent's row
    // is laid out before its children's and the view only adds the rows of
    // each one it opens.
    m_openAtOnce = m_shown.Count() <= OpenSliceRows;
    if (m_openAtOnce)
        openSlice();
    else
        m_opener->start();
}

void TFindBar::openSlice()
{
    OutlineModel& model = *m_main.OutlineItems;
    CatalogTree& tree = m_main.Tree;
    QElapsedTimer clock;
    clock.start();
    // What the view still holds back, a few rows at most: opened rows go into its layout one by one.
    if (!m_openAtOnce)
        m_main.Outline->layOutNow();
    int rows = 0;
    int steps = 0;
    while (!m_toOpen.empty()) {
        if (!m_openAtOnce && (rows >= OpenSliceRows || (++steps % 256 == 0 && clock.elapsed() >= SliceMs)))
            return;
        auto& [parent, next] = m_toOpen.back();
        if (next >= model.rowCount(parent)) {
            m_toOpen.pop_back();
            continue;
        }
        const QModelIndex at = model.index(next++, 0, parent);
        const int children = model.rowCount(at);
        if (children == 0)
            continue;
        // Opening it in the tree opens its row too; an open one only needs its row.
        if (CatalogNode* n = model.node(at); !n->Expanded()) {
            remember(*n, false);
            tree.SetExpanded(*n, true);
        } else {
            m_main.Outline->expand(at);
        }
        rows += children;
        m_toOpen.emplace_back(at, 0);
    }
    m_opener->stop();
    if (!m_selectWhenOpen) {
        followLater();
    } else if (tree.ItemCount() > 0) {
        m_main.SelectNode(tree.Current());
        m_main.Outline->scrollTo(m_main.IndexOf(tree.Current()));
    }
}

void TFindBar::followLater()
{
    m_followSearch = m_searches;
    // A timer, not a queued call: the view's own layout comes first, and
    // what else waits on the window thread gets its turn between the two.
    m_follow->start();
}

void TFindBar::follow()
{
    const bool step = m_stepOnFollow && m_followSearch == m_searches;
    m_stepOnFollow = false;
    CatalogTree& tree = m_main.Tree;
    if (tree.ItemCount() == 0)
        return;
    if (step && !m_matches.Contains(tree, *tree.Current()) && Step(true))
        return;
    m_main.SelectNode(tree.Current());
    m_main.Outline->scrollTo(m_main.IndexOf(tree.Current()));
}

bool TFindBar::Busy() const
{
    return m_pending || m_applyLater->isActive() || m_gather->isActive() || m_opener->isActive()
           || m_follow->isActive();
}

void TFindBar::WaitForSearch()
{
    while (Busy()) {
        if (m_builder->isActive())
            buildSlice();
        m_searchJob.Wait();
        if (!m_pending && m_applyLater->isActive()) {
            m_applyLater->stop();
            applyFilter();
        }
        while (m_gather->isActive())
            gatherSlice();
        while (m_opener->isActive())
            openSlice();
        if (!m_pending && m_follow->isActive()) {
            m_follow->stop();
            follow();
        }
    }
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FindEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            Close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Step(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
