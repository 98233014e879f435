/*
 * Turns a search text into a tree of operator nodes and uses it, with the item flags and an
 * optional set of items, to decide which source rows the proxy shows. ApplyFilter drives a pass:
 * it parses the typed text, remembers the open rows, drops old decisions, refilters, then opens or
 * closes rows. While refiltering, Qt asks filterAcceptsRow, which goes through AcceptsItem and
 * ChildRule down the source rows; their verdicts land in acceptCache and serve later questions
 * about the same row. The proxy's reads settle the source first, so both sides agree on the row
 * numbers.
 */
#include "inspector/PropertyTreeFilterProxyModel.h"

#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/CursorUtilities.h"
#include "inspector/PropertyTree.h"

#include <QCollator>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::ui::common {

// A parsed search expression: the normalised text read once per filter pass instead of once
// per row.
namespace {

// One step of a parsed expression. Children are indexes into the node vector rather than pointers,
// because the vector reallocates while Parse appends to it; -1 means no child. Empty stands for
// "()", and Never for a group followed by something that is not an operator, as in "((A)(B))".
struct Node {
    enum Kind { Empty, Words, Either, Both, Under, Without, Never };
    Kind kind = Empty;
    QStringList words;
    int left = -1;
    int right = -1;
};

} // namespace

namespace {

// The filter's decisions of one pass, by row: an open-addressed table whose slots are reused
// from pass to pass, so a decision allocates nothing once the table has grown to the tree.
class DecisionTable {
public:
    // A null key marks a free slot. A pointer returned by Find holds only until the next Store,
    // which may move the slots into a larger table.
    struct Decision {
        const TreeItem* key = nullptr;
        std::weak_ptr<TreeItem> item;
        bool accepted = false;
    };

    /// The decision kept for the row at `key`, or null.
    const Decision* Find(const TreeItem* key) const
    {
        // A table that was never stored to has no slots, and the mask in Slot needs at least one.
        if (m_used == 0)
            return nullptr;
        // Linear probing with wrap-around. It ends because Store keeps at least half of the slots
        // free, and a free slot proves the key absent because entries are never removed singly, so
        // no probe run gets a hole.
        for (std::size_t at = Slot(key);; at = (at + 1) & (m_slots.size() - 1)) {
            const Decision& slot = m_slots[at];
            if (slot.key == key)
                return &slot;
            if (!slot.key)
                return nullptr;
        }
    }
    void Store(const std::shared_ptr<TreeItem>& item, bool accepted)
    {
        // Keeps the table at most half full: with 64 slots, a store that finds 32 in use doubles
        // it to 128. The first store sees 1 * 2 > 0 and creates the table.
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        Decision& slot = Place(m_slots, item.get());
        // A key already present is overwritten without counting again. That happens when a
        // provisional rejection becomes an acceptance, and when a new row sits at a freed row's
        // address.
        if (!slot.key) {
            slot.key = item.get();
            ++m_used;
        }
        slot.item = item;
        slot.accepted = accepted;
    }
    void clear()
    {
        if (m_used == 0)
            return;
        // The slots stay allocated for the next pass; only the weak references are let go, so
        // freed rows do not keep their control blocks.
        for (Decision& slot : m_slots) {
            if (slot.key) {
                slot.key = nullptr;
                slot.item.reset();
            }
        }
        m_used = 0;
    }

private:
    std::size_t Slot(const TreeItem* key) const
    {
        // Rows are allocated apart: the low bits of an address say little.
        const auto bits = reinterpret_cast<std::uintptr_t>(key);
        // The multiplication runs before the right shift, so the index comes from higher bits of
        // the product, which depend on more of the address. The mask replaces a modulo and is
        // right only while the slot count is a power of two.
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (m_slots.size() - 1);
    }
    Decision& Place(std::vector<Decision>& table, const TreeItem* key) const
    {
        for (std::size_t at = Slot(key);; at = (at + 1) & (table.size() - 1)) {
            Decision& slot = table[at];
            if (!slot.key || slot.key == key)
                return slot;
        }
    }
    void Grow()
    {
        // Sizes run 64, 128, 256 and so on, which keeps the power of two that Slot's mask relies
        // on.
        std::vector<Decision> old(std::max<std::size_t>(64, m_slots.size() * 2));
        // The swap has to come before the reinsertion: Slot masks with the size of m_slots, so
        // entries placed earlier would land where Find does not look.
        old.swap(m_slots);
        for (Decision& decision : old) {
            if (decision.key)
                Place(m_slots, decision.key) = std::move(decision);
        }
    }

    std::vector<Decision> m_slots;
    std::size_t m_used = 0;
};

} // namespace

struct PropertyTreeFilterProxyModel::Private {

    // Strong references: the rows stay alive until the set is emptied, which happens at a source
    // reset or when the next search starts.
    std::unordered_set<std::shared_ptr<TreeItem>> expandedBeforeSearch;
    QPointer<PropertyTree> tree;
    QPointer<QLineEdit> searchEdit;
    QTimer* searchTimer = nullptr;
    // The text of the last pass. ApplyFilter compares it with typedText to see whether the rows
    // opened for the old text must be closed.
    QString appliedText;
    // Follows the search box at once, while nodes changes only in ApplyFilter. Between the first
    // keystroke and the pass, a row is therefore still evaluated against the old expression, for
    // which Empty accepts it.
    QString typedText;
    bool hideTreeWhileFiltering = true;
    QString expression;
    // Ordered by owner rather than by address, so an entry keeps its place in the set after its
    // item is gone.
    std::set<std::weak_ptr<TreeItem>, std::owner_less<std::weak_ptr<TreeItem>>> filterItems;
    bool applying = false;
    // Set while the tree a pass hid is shown again: its layout decides the rows the pass left
    // undecided, reading their strings from the pass's cache (nothing changes in between).
    bool showing = false;
    // Keyed by the row's address; the weak reference tells a live row from a new one that took
    // a freed row's place.
    DecisionTable acceptCache;
    // Rows accepted for a child's sake rather than their own, gathered by ChildRule during a pass
    // and opened by ExpandMatches at its end.
    std::unordered_set<std::shared_ptr<TreeItem>> matchesToExpand;
    // Rows opened by ExpandMatches. Some may have been open already; when the search ends they are
    // closed with the others and reopened from expandedBeforeSearch.
    std::unordered_set<std::shared_ptr<TreeItem>> expandedBySearch;
    // Set while rows are being expanded or collapsed. Index mapping in that time can filter
    // further rows, and ChildRule must not add to the set that is being walked.
    bool restoring = false;
    // The source row at which the search for inherited words stops; taken anew from the tree in
    // each pass.
    QPersistentModelIndex sourceRootIndex;
    QPointer<PropertyTreeItemModel> treeSource;
    int searchDelay = 500;
    // Kept apart from the set being empty: an active filter with no items rejects rows, an
    // inactive one does not look at the set.
    bool filterItemsActive = false;
    bool searchWasActive = false;
    bool filterItemsExpand = false;

    std::vector<Node> nodes;
    // Index of the root in nodes. The two change together: wherever nodes is cleared, Parse runs
    // again at once, because Evaluate reads nodes[top] without a check.
    int top = -1;
    std::unique_ptr<QCollator> collator;
    // The rows' own search strings, kept during one filter pass only.
    std::unordered_map<const void*, QStringList> strings;
};

namespace {

constexpr int RowFlagHidden = TreeItem::ItemHidden;

// Applied to text that is split no further, where unpaired brackets may be left over: "(A,B)"
// splits into "(A" and "B)".
QString WithoutBrackets(QString text)
{
    text.remove(QLatin1Char('('));
    text.remove(QLatin1Char(')'));
    return text;
}

// A lower number binds more loosely, since the text is split first at the operator with the lowest
// number. 0 means the character is no operator.
int Priority(QChar c)
{
    switch (c.unicode()) {
    case ',': return 1;
    case '-': return 2;
    case '+': return 3;
    case ':': return 4;
    default: return 0;
    }
}

// Splits at the loosest operator and brackets both sides recursively. "A + B, C" splits at the
// comma first and becomes "(((A)+(B)),(C))". A missing operand becomes "()", so "A," gives
// "((A),())".
QString Build(const QString& text, int depth)
{
    if (text.isEmpty())
        return QStringLiteral("()");
    // At the depth limit the rest is not split, so operators left in it are searched for as
    // ordinary characters.
    const int at =
        depth < PropertyTreeFilterProxyModel::MaximumDepth ? PropertyTreeFilterProxyModel::FindSplitOperator(text) : -1;
    // Trimming after the brackets are gone turns text of spaces alone into "()", which then counts
    // as an empty expression.
    if (at < 0)
        return QLatin1Char('(') + WithoutBrackets(text).trimmed() + QLatin1Char(')');
    const QString left = text.left(at).trimmed();
    const QString right = text.mid(at + 1).trimmed();
    return QLatin1Char('(') + Build(left, depth + 1) + text.at(at) + Build(right, depth + 1) + QLatin1Char(')');
}

// Reads a normalised expression the way a row is matched against it: the outer brackets
// stripped, then either one group, an operator between two groups, or a list of words.
int Parse(std::vector<Node>& nodes, const QString& expression, int depth)
{
    const QString remainder = expression.mid(1, expression.size() - 2);
    Node node;
    if (remainder.isEmpty()) {
        nodes.push_back(node);
        return static_cast<int>(nodes.size()) - 1;
    }
    // Normalised text nests no deeper than its operators; anything deeper is read as words.
    const bool tooDeep = depth > 4 * PropertyTreeFilterProxyModel::MaximumDepth;
    // Becomes the position after the first balanced group, 0 if there are no brackets, -1 if the
    // brackets never balance. For "((A)+(B))" the remainder is "(A)+(B)", end is 3 and the
    // character there is '+'.
    int end = 0;
    if (!tooDeep && (remainder.contains(QLatin1Char('(')) || remainder.contains(QLatin1Char(')')))) {
        end = -1;
        int count = 0;
        for (int i = 0; i < remainder.size(); ++i) {
            if (remainder.at(i) == QLatin1Char('('))
                ++count;
            else if (remainder.at(i) == QLatin1Char(')'))
                --count;
            if (count == 0) {
                end = i + 1;
                break;
            }
        }
    }
    // The remainder is one group in another pair of brackets, as in "((A))": only the inner group
    // counts, and no node is made for the outer pair.
    if (end == remainder.size())
        return Parse(nodes, remainder, depth + 1);
    // The lower bound asks for at least a pair of brackets before the operator, the upper one for
    // a character at end to read.
    if (end >= 2 && end <= remainder.size() - 1) {
        switch (remainder.at(end).unicode()) {
        case ',': node.kind = Node::Either; break;
        case '+': node.kind = Node::Both; break;
        case ':': node.kind = Node::Under; break;
        case '-': node.kind = Node::Without; break;
        default: node.kind = Node::Never; break;
        }
        if (node.kind != Node::Never) {
            node.left = Parse(nodes, remainder.left(end), depth + 1);
            node.right = Parse(nodes, remainder.mid(end + 1), depth + 1);
        }
        // Appended only after both operands: node is a local copy, so the reallocations caused by
        // the recursive calls cannot leave it dangling.
        nodes.push_back(node);
        return static_cast<int>(nodes.size()) - 1;
    }
    node.kind = Node::Words;
    // Two spaces in a row give an empty word, which does no harm: every string contains it.
    node.words = remainder.split(QLatin1Char(' '));
    nodes.push_back(node);
    return static_cast<int>(nodes.size()) - 1;
}

} // namespace

PropertyTreeFilterProxyModel::PropertyTreeFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
    , d(std::make_unique<Private>())
{
    d->searchTimer = new QTimer(this);
    d->searchTimer->setSingleShot(true);
    d->searchTimer->setInterval(d->searchDelay);
    // Gives nodes an Empty root from the start, so that d->top is a valid index before the first
    // pass.
    d->top = Parse(d->nodes, QStringLiteral("()"), 0);
}

PropertyTreeFilterProxyModel::~PropertyTreeFilterProxyModel() = default;

void PropertyTreeFilterProxyModel::SetTree(PropertyTree* tree) { d->tree = tree; }

QTimer* PropertyTreeFilterProxyModel::SearchTimer() const { return d->searchTimer; }

int PropertyTreeFilterProxyModel::SearchDelay() const { return d->searchDelay; }

void PropertyTreeFilterProxyModel::SetSearchDelay(int milliseconds)
{
    d->searchDelay = milliseconds;
    d->searchTimer->setInterval(milliseconds);
}

QString PropertyTreeFilterProxyModel::BuildExpression(const QString& text) { return Build(text, 0); }

int PropertyTreeFilterProxyModel::FindSplitOperator(const QString& text)
{
    int depth = 0;
    int best = -1;
    int bestDepth = 0;
    int bestPriority = 0;
    // Runs from right to left, so a closing bracket raises the depth and an opening one lowers it.
    // An unpaired '(' leaves the depth at 0.
    for (int i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(')')) {
            ++depth;
        } else if (c == QLatin1Char('(')) {
            if (depth > 0)
                --depth;
        } else if (const int priority = Priority(c)) {
            // Bracket depth counts before priority: "(A,B)+C" splits at '+' although ',' binds
            // more loosely. Strict comparisons keep the rightmost of equal operators, so "A-B-C"
            // splits at the second '-' and reads as (A-B)-C. A '-' inside a word is an operator
            // too.
            if (best < 0 || depth < bestDepth || (depth == bestDepth && priority < bestPriority)) {
                best = i;
                bestDepth = depth;
                bestPriority = priority;
            }
        }
    }
    return best;
}

namespace {

// Where a row's search strings come from; during a filter pass each row's own strings are read
// once and reused for its descendants, which inherit them.
struct Strings {
    const QAbstractItemModel* model = nullptr;
    QModelIndex top;
    int role = Qt::UserRole;
    std::unordered_map<const void*, QStringList>* cache = nullptr;
    // The plain item model answers the search role with the row's label and search terms: they
    // are read from the row without building a list.
    bool direct = false;

    // Needs a cache. The returned reference stays valid while further rows are added, because an
    // unordered_map does not move its elements when it rehashes.
    const QStringList& Of(const QModelIndex& index) const
    {
        const auto hit = cache->find(index.internalPointer());
        if (hit != cache->end())
            return hit->second;
        return cache->emplace(index.internalPointer(), model->data(index, role).toStringList()).first->second;
    }
};

// One row's strings: its label and search terms, or a list read from the model.
struct RowStrings {
    const QString* label = nullptr;
    const QStringList* list = nullptr;

    bool Contains(const QString& word) const
    {
        if (label && label->contains(word, Qt::CaseInsensitive))
            return true;
        for (const QString& text : *list) {
            if (text.contains(word, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
    bool IsEmpty() const { return !label && list->isEmpty(); }
};

// Every word occurs, ignoring case, in the strings of the row or of one of its ancestors below the
// tree's root; a row without any strings matches nothing.
bool WordsMatch(const Strings& strings, const QModelIndex& index, const QStringList& words)
{
    // The row's strings, then each ancestor's, gathered once for all the words.
    std::vector<QStringList> owned;
    QVarLengthArray<RowStrings, 8> chain;
    for (QModelIndex at = index; at.isValid() && at != strings.top; at = at.parent()) {
        if (strings.direct) {
            const auto* row = static_cast<const TreeItem*>(at.internalPointer());
            chain.append(RowStrings{&row->Label(), &row->SearchTerms()});
        } else if (strings.cache) {
            chain.append(RowStrings{nullptr, &strings.Of(at)});
        } else {
            owned.push_back(strings.model->data(at, strings.role).toStringList());
        }
    }
    for (const QStringList& list : owned)
        chain.append(RowStrings{nullptr, &list});
    // Also true for an empty chain, which is what the tree's root row itself gives, so the root
    // matches no words.
    if (std::all_of(chain.begin(), chain.end(), [](const RowStrings& row) { return row.IsEmpty(); }))
        return false;
    // The words may come from different levels: "wheel left" finds a row "Left" under a row
    // "Wheel".
    for (const QString& word : words) {
        if (std::none_of(chain.begin(), chain.end(), [&word](const RowStrings& row) { return row.Contains(word); }))
            return false;
    }
    return true;
}

bool IsPlainItemModel(const QAbstractItemModel* model, int role)
{
    // The exact type is compared, so a subclass, which might answer the search role differently,
    // is still asked through data().
    return model && role == PropertyTreeItemModel::SearchRole && typeid(*model) == typeid(PropertyTreeItemModel);
}

// emptyResult is what an empty expression yields. Operators pass true for their left side and
// false for their right, so "A," finds what A finds, "-B" finds all rows without B, and "A+" finds
// nothing.
bool Evaluate(const std::vector<Node>& nodes, int at, const Strings& strings, const QModelIndex& index,
              bool emptyResult)
{
    const Node& node = nodes[static_cast<std::size_t>(at)];
    switch (node.kind) {
    case Node::Empty: return emptyResult;
    case Node::Never: return false;
    case Node::Words: return WordsMatch(strings, index, node.words);
    case Node::Either:
        return Evaluate(nodes, node.left, strings, index, true) || Evaluate(nodes, node.right, strings, index, false);
    case Node::Both:
        return Evaluate(nodes, node.left, strings, index, true) && Evaluate(nodes, node.right, strings, index, false);
    case Node::Under: {
        // The left side is tested on the parent, whose words include those of its own ancestors,
        // so "A:B" also finds a B several levels below an A. A top-level row has no parent and
        // never matches.
        const QModelIndex parent = index.parent();
        return parent.isValid() && Evaluate(nodes, node.left, strings, parent, true)
            && Evaluate(nodes, node.right, strings, index, false);
    }
    case Node::Without:
        // Since words are inherited, a row whose ancestor matches B is excluded as well.
        return Evaluate(nodes, node.left, strings, index, true) && !Evaluate(nodes, node.right, strings, index, false);
    }
    return false;
}

} // namespace

// Parses the expression on each call and expects the bracketed form that BuildExpression gives:
// the first and last characters are dropped unread. The walk up the ancestors stops at the root
// row of the last filter pass.
bool PropertyTreeFilterProxyModel::Matches(const QModelIndex& index, const QString& expression, bool emptyResult) const
{
    if (!sourceModel())
        return false;
    std::vector<Node> nodes;
    const int top = Parse(nodes, expression, 0);
    const Strings strings{sourceModel(), d->sourceRootIndex, filterRole(), nullptr,
                          IsPlainItemModel(sourceModel(), filterRole())};
    return Evaluate(nodes, top, strings, index, emptyResult);
}

void PropertyTreeFilterProxyModel::ClearSearchBox()
{
    if (!d->searchEdit)
        return;
    // Without the blocker, clearing would reach OnSearchTextChanged and start the timer again.
    const QSignalBlocker blocker(d->searchEdit);
    d->searchEdit->clear();
}

QString PropertyTreeFilterProxyModel::TypedSearchText() const { return d->typedText; }

bool PropertyTreeFilterProxyModel::IsApplyingFilter() const { return d->applying; }

void PropertyTreeFilterProxyModel::SetSearchText(QLineEdit* edit)
{
    // Edits of a box that was replaced would otherwise still set the search text.
    if (d->searchEdit)
        disconnect(d->searchEdit, nullptr, this, nullptr);
    d->searchEdit = edit;
    if (edit) {
        const QSignalBlocker blocker(edit);
        connect(edit, &QLineEdit::textChanged, this, &PropertyTreeFilterProxyModel::OnSearchTextChanged);
        edit->setToolTip(
            tr("Search operators:\n\n'A + B' - all results contain A and B.\n'A, B' - all results match A or B.\n'A - "
               "B' - all results contain A and not B.\n'A:B' - all results match B and are a child of A.\n\n Brackets "
               "() can also be used to form more complex searches."));
    }
    ClearSearch();
}

void PropertyTreeFilterProxyModel::OnSearchTextChanged(const QString& text)
{
    d->typedText = text;
    // Starting a running timer restarts it, so a burst of keystrokes leads to one timeout after
    // the last of them.
    d->searchTimer->start(d->searchDelay);
}

void PropertyTreeFilterProxyModel::ClearSearch()
{
    ClearSearchBox();
    d->searchTimer->stop();
    d->appliedText.clear();
    d->typedText.clear();
    d->expression.clear();
    d->nodes.clear();
    d->top = Parse(d->nodes, QStringLiteral("()"), 0);
    d->acceptCache.clear();
    d->matchesToExpand.clear();
    d->expandedBySearch.clear();
    d->filterItems.clear();
    d->filterItemsActive = false;
    SettleSource();
    // Comes last, because it makes the proxy filter again and the rows must then meet the cleared
    // state. expandedBeforeSearch is not touched, so a later pass without a search can still
    // reopen those rows.
    invalidate();
}

// An empty set is still a filter: it matches no item by itself, which leaves only a tree's root
// item in root-item mode.
void PropertyTreeFilterProxyModel::SetFilterIDs(const std::set<std::shared_ptr<TreeItem>>& items, bool expandMatches)
{
    d->filterItems.clear();
    for (const std::shared_ptr<TreeItem>& item : items)
        d->filterItems.insert(item);
    d->filterItemsActive = true;
    d->filterItemsExpand = expandMatches;
    ApplyFilter();
}

// A typed search stays in force; only the item set is dropped before the new pass.
void PropertyTreeFilterProxyModel::ClearFilterIDs()
{
    d->filterItems.clear();
    d->filterItemsActive = false;
    ApplyFilter();
}

void PropertyTreeFilterProxyModel::ClearAcceptCache() { d->acceptCache.clear(); }

// Does nothing for a source that is not a PropertyTreeItemModel, for which treeSource is null.
void PropertyTreeFilterProxyModel::SettleSource() const
{
    PropertyTreeItemModel* source = d->treeSource.data();
    if (source && source->HasUnreportedChanges())
        source->Settle();
}

// This and the overrides down to mapFromSource share one pattern: settle, then call the base
// class. The base class keeps mappings by source row number, so it must hear of changed rows
// before it answers from them.
QModelIndex PropertyTreeFilterProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    SettleSource();
    return QSortFilterProxyModel::index(row, column, parent);
}

QModelIndex PropertyTreeFilterProxyModel::parent(const QModelIndex& child) const
{
    SettleSource();
    return QSortFilterProxyModel::parent(child);
}

QModelIndex PropertyTreeFilterProxyModel::sibling(int row, int column, const QModelIndex& index) const
{
    SettleSource();
    return QSortFilterProxyModel::sibling(row, column, index);
}

int PropertyTreeFilterProxyModel::rowCount(const QModelIndex& parent) const
{
    SettleSource();
    return QSortFilterProxyModel::rowCount(parent);
}

int PropertyTreeFilterProxyModel::columnCount(const QModelIndex& parent) const
{
    SettleSource();
    return QSortFilterProxyModel::columnCount(parent);
}

bool PropertyTreeFilterProxyModel::hasChildren(const QModelIndex& parent) const
{
    SettleSource();
    // A view asks this of every row it lays out, collapsed or not, and after each layout change
    // the proxy keeps no row's mapping: without a search or an item filter (whose verdicts the
    // mapped rows of a pass stand for) it is answered from the first accepted child, without
    // mapping (and so filtering) all the children of rows that stay closed.
    const QAbstractItemModel* model = sourceModel();
    if (!model)
        return false;
    if (!d->typedText.isEmpty() || d->filterItemsActive || d->applying)
        return QSortFilterProxyModel::hasChildren(parent);
    const QModelIndex sourceParent = QSortFilterProxyModel::mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return false;
    if (!model->hasChildren(sourceParent))
        return false;
    // Children not fetched yet cannot be filtered, so the row counts as having some until they are
    // there.
    if (model->canFetchMore(sourceParent))
        return true;
    if (model->columnCount(sourceParent) == 0)
        return false;
    const int count = model->rowCount(sourceParent);
    for (int row = 0; row < count; ++row) {
        // Stops at the first accepted child. The verdicts go into acceptCache, so opening the row
        // later does not decide these children again.
        if (filterAcceptsRow(row, sourceParent))
            return true;
    }
    return false;
}

QVariant PropertyTreeFilterProxyModel::data(const QModelIndex& index, int role) const
{
    SettleSource();
    return QSortFilterProxyModel::data(index, role);
}

bool PropertyTreeFilterProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    SettleSource();
    return QSortFilterProxyModel::setData(index, value, role);
}

Qt::ItemFlags PropertyTreeFilterProxyModel::flags(const QModelIndex& index) const
{
    SettleSource();
    return QSortFilterProxyModel::flags(index);
}

QModelIndex PropertyTreeFilterProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    SettleSource();
    return QSortFilterProxyModel::mapToSource(proxyIndex);
}

QModelIndex PropertyTreeFilterProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    SettleSource();
    return QSortFilterProxyModel::mapFromSource(sourceIndex);
}

void PropertyTreeFilterProxyModel::setSourceModel(QAbstractItemModel* model)
{
    d->treeSource = qobject_cast<PropertyTreeItemModel*>(model);
    if (QAbstractItemModel* old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    if (model)
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                &PropertyTreeFilterProxyModel::OnSourceModelAboutToBeReset);
    // The old search and its decisions go before the base class takes the new model, so that no
    // row of it is judged by them.
    ClearSearchBox();
    d->searchTimer->stop();
    d->acceptCache.clear();
    d->appliedText.clear();
    d->typedText.clear();
    d->expression.clear();
    d->nodes.clear();
    d->top = Parse(d->nodes, QStringLiteral("()"), 0);
    QSortFilterProxyModel::setSourceModel(model);
}

// Drops the search together with the sets that hold rows by strong reference, which would keep the
// old rows alive past the reset. The item filter of SetFilterIDs stays active; its weak references
// keep no row alive.
void PropertyTreeFilterProxyModel::OnSourceModelAboutToBeReset()
{
    ClearSearchBox();
    d->appliedText.clear();
    d->typedText.clear();
    d->expression.clear();
    d->nodes.clear();
    d->top = Parse(d->nodes, QStringLiteral("()"), 0);
    d->expandedBeforeSearch.clear();
    d->acceptCache.clear();
    d->matchesToExpand.clear();
    d->expandedBySearch.clear();
}

bool PropertyTreeFilterProxyModel::IsRootItemMode() const
{
    return d->tree && (d->tree->Options() & PropertyTree::OptionRootItem);
}

namespace {

std::shared_ptr<TreeItem> ItemAt(const QPointer<PropertyTree>& tree, const QModelIndex& sourceIndex)
{
    if (tree)
        return tree->ItemFromIndex(sourceIndex);
    if (!sourceIndex.isValid())
        return nullptr;
    // Takes the internal pointer as a TreeItem, so without a tree the source's indexes must carry
    // one, and the item must be owned by a shared_ptr.
    return static_cast<TreeItem*>(sourceIndex.internalPointer())->shared_from_this();
}

} // namespace

void PropertyTreeFilterProxyModel::StoreFilterResult(const std::shared_ptr<TreeItem>& item, bool accepted) const
{
    d->acceptCache.Store(item, accepted);
    // Each mode has its own bit, so a verdict given in root-item mode leaves the other mode's bit
    // as it was.
    const uint32_t bit = IsRootItemMode() ? TreeItem::StateAcceptedInTimeline : TreeItem::StateAcceptedInTree;
    item->SetStateFlags(bit, accepted);
}

bool PropertyTreeFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* model = sourceModel();
    if (!model)
        return false;
    // Needs a single real filter column: Qt's value of -1 for all columns makes no valid index,
    // and the row would be rejected.
    const QModelIndex index = model->index(sourceRow, filterKeyColumn(), sourceParent);
    if (!index.isValid())
        return false;
    const std::shared_ptr<TreeItem> item = ItemAt(d->tree, index);
    if (!item)
        return false;
    if (IsRootItemMode()) {
        const std::shared_ptr<TreeItem> root = d->tree->RootItem();
        if (!root)
            return false;
        // The root is accepted before its flags or the search are looked at, so it stays even when
        // nothing below it matches.
        if (item == root)
            return true;
        if (TreeItem::TopLevelItem(item) != root)
            return false;
    }
    return AcceptsItem(item, index);
}

// Accepts a row that failed on its own if one of its children is accepted. AcceptsItem and this
// method call each other down the tree, so a match at any depth keeps the whole path to it, unless
// a hidden row lies between.
bool PropertyTreeFilterProxyModel::ChildRule(const std::shared_ptr<TreeItem>& item, const QModelIndex& index) const
{
    const QAbstractItemModel* model = sourceModel();
    const int count = model->rowCount(index);
    for (int row = 0; row < count; ++row) {
        const QModelIndex child = model->index(row, filterKeyColumn(), index);
        const std::shared_ptr<TreeItem> childItem = ItemAt(d->tree, child);
        if (childItem && AcceptsItem(childItem, child)) {
            StoreFilterResult(item, true);
            // Only a pass gathers rows to open, and not while rows are being expanded or
            // collapsed, since the set may be under iteration then.
            if (d->applying && !d->restoring)
                d->matchesToExpand.insert(item);
            return true;
        }
    }
    // No store is needed here: AcceptsItem recorded the rejection before calling.
    return false;
}

bool PropertyTreeFilterProxyModel::AcceptsItem(const std::shared_ptr<TreeItem>& item, const QModelIndex& index) const
{
    const auto* cached = d->acceptCache.Find(item.get());
    // The address alone is not enough: if the decided row was freed and a new one took its place,
    // lock() gives null and the row is decided afresh.
    if (cached && cached->item.lock() == item)
        return cached->accepted;
    // Recorded as rejected first, so each early return below leaves a valid verdict and state bit.
    // From here on the cached pointer must not be used, as storing may move the slots.
    StoreFilterResult(item, false);

    const int flags = item->ItemFlags();
    const int treeBit = IsRootItemMode() ? TreeItem::ItemInTimeline : TreeItem::ItemInTree;
    // Returns without asking the children, so a hidden row hides all rows below it even if they
    // match.
    if ((flags & RowFlagHidden) || !(flags & treeBit) || !item->IsVisible())
        return false;

    const bool inFilterItems = d->filterItems.count(item) > 0;
    if (!d->typedText.isEmpty()) {
        const Strings strings{sourceModel(), d->sourceRootIndex, filterRole(),
                              d->applying || d->showing ? &d->strings : nullptr};
        if (!Evaluate(d->nodes, d->top, strings, index, true))
            return ChildRule(item, index);
        // With both filters active, a row must match the text and be in the set to be accepted by
        // itself.
        if (d->filterItemsActive && !inFilterItems)
            return ChildRule(item, index);
    } else if (!d->filterItemsActive) {
        // With no filter active, such a row shows only if a child does. It is not queued for
        // expansion, unlike in ChildRule.
        if (flags & TreeItem::ItemNeedsShownChild) {
            const QAbstractItemModel* model = sourceModel();
            const int count = model->rowCount(index);
            for (int row = 0; row < count; ++row) {
                const QModelIndex child = model->index(row, filterKeyColumn(), index);
                const std::shared_ptr<TreeItem> childItem = ItemAt(d->tree, child);
                if (childItem && AcceptsItem(childItem, child)) {
                    StoreFilterResult(item, true);
                    return true;
                }
            }
            return false;
        }
    } else if (!inFilterItems) {
        return ChildRule(item, index);
    }
    StoreFilterResult(item, true);
    return true;
}

void PropertyTreeFilterProxyModel::SaveExpandedItems(const QModelIndex& proxyParent)
{
    if (!d->tree)
        return;
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    // The walk goes through the source rows: a row without source rows under it has nothing to
    // expand or visit, and is told so without filtering its rows (asking the filter whether a
    // row has rows filters them all, and a tree's every row would be filtered for nothing).
    std::vector<QModelIndex> pending{mapToSource(proxyParent)};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        // Rows are pushed last to first, so the first one is taken from the stack first.
        for (int row = source->rowCount(parent) - 1; row >= 0; --row) {
            const QModelIndex child = source->index(row, 0, parent);
            if (!source->hasChildren(child))
                continue;
            // A row the filter hides has no proxy index; it is skipped together with all rows
            // below it.
            const QModelIndex shown = mapFromSource(child);
            if (!shown.isValid())
                continue;
            if (d->tree->isExpanded(shown)) {
                if (const std::shared_ptr<TreeItem> item = d->tree->ItemFromIndex(shown))
                    d->expandedBeforeSearch.insert(item);
            }
            // Pushed whether open or not, so open rows inside a closed one are remembered too.
            pending.push_back(child);
        }
    }
}

namespace {

QModelIndex ProxyIndexOf(const PropertyTreeFilterProxyModel& proxy, const std::shared_ptr<TreeItem>& item)
{
    const auto* model = qobject_cast<const PropertyTreeItemModel*>(proxy.sourceModel());
    if (!model)
        return QModelIndex();
    return proxy.mapFromSource(model->IndexFromItem(item));
}

} // namespace

void PropertyTreeFilterProxyModel::ExpandMatches() { SetSearchExpansion(d->matchesToExpand, true); }

void PropertyTreeFilterProxyModel::CollapseFilterExpandedItems() { SetSearchExpansion(d->expandedBySearch, false); }

void PropertyTreeFilterProxyModel::SetSearchExpansion(const std::unordered_set<std::shared_ptr<TreeItem>>& items,
                                                      bool expand)
{
    if (!d->tree)
        return;
    const bool wasRestoring = std::exchange(d->restoring, true);
    const uint32_t bit = IsRootItemMode() ? TreeItem::StateExpandedInTimeline : TreeItem::StateExpanded;
    std::vector<QModelIndex> rows;
    rows.reserve(items.size());
    for (const std::shared_ptr<TreeItem>& item : items) {
        const QModelIndex at = ProxyIndexOf(*this, item);
        // Rows hidden by the filter have no index to expand, and the tree's root is not drawn as a
        // row of its own.
        if (!at.isValid() || at == d->tree->rootIndex())
            continue;
        item->SetStateFlags(bit, expand);
        rows.push_back(at);
        // Changes a different set from the one being walked: ExpandMatches passes matchesToExpand,
        // and the collapsing call has expand false.
        if (expand)
            d->expandedBySearch.insert(item);
    }
    d->tree->SetRowsExpanded(rows, expand);
    d->restoring = wasRestoring;
}

void PropertyTreeFilterProxyModel::SetHideTreeWhileFiltering(bool hide) { d->hideTreeWhileFiltering = hide; }

void PropertyTreeFilterProxyModel::ApplyFilter()
{
    SettleSource();
    const kivo::CursorUtilities::AutoRevertCursor waiting(Qt::WaitCursor);
    emit FilterWasSet();

    // Guarded pointers, because the signals and the visibility change below run other code that
    // may delete the tree.
    const QPointer<PropertyTree> tree = d->tree;
    QPointer<QWidget> viewport = tree ? tree->viewport() : nullptr;
    const bool treeUpdates = tree && tree->updatesEnabled();
    const bool viewportUpdates = viewport && viewport->updatesEnabled();
    // A tree that was not shown stays hidden afterwards.
    const bool treeShown = tree && !tree->isHidden() && d->hideTreeWhileFiltering;
    if (treeUpdates)
        tree->setUpdatesEnabled(false);
    if (viewportUpdates)
        viewport->setUpdatesEnabled(false);
    if (treeShown)
        tree->setVisible(false);

    d->expression = BuildExpression(d->typedText);
    d->nodes.clear();
    d->top = Parse(d->nodes, d->expression, 0);
    // The old value is put back at the end rather than false, so a pass started inside another
    // does not end the outer one's state.
    const bool wasApplying = std::exchange(d->applying, true);
    // The keys are bare addresses, so strings kept from an earlier pass could be taken for those
    // of a new row.
    d->strings.clear();

    // A set of items counts as a search only if its matches are to be expanded; otherwise it
    // filters and leaves the expansion alone.
    const bool active = !d->typedText.isEmpty() || (d->filterItemsActive && d->filterItemsExpand);
    if (active) {
        // Only the first pass of a search saves the open rows, and it does so before refiltering,
        // which would hide some of them. Going from "ab" to "abc" keeps the first snapshot instead
        // of saving what the search itself opened.
        if (!d->searchWasActive) {
            d->expandedBeforeSearch.clear();
            if (tree)
                SaveExpandedItems(tree->rootIndex());
        } else if (d->appliedText != d->typedText) {
            // Also before refiltering: rows the new text hides would have no proxy index left and
            // could not be closed.
            CollapseFilterExpandedItems();
            d->matchesToExpand.clear();
            d->expandedBySearch.clear();
        }
    }
    d->searchWasActive = active;
    d->appliedText = d->typedText;
    // Must precede invalidateFilter, or the rows would get their verdicts from the last pass.
    d->acceptCache.clear();
    d->sourceRootIndex = tree ? mapToSource(tree->rootIndex()) : QModelIndex();

    invalidateFilter();

    if (!active) {
        // Closing comes before reopening, so a row that was open before and was also opened by the
        // search ends up open.
        CollapseFilterExpandedItems();
        d->matchesToExpand.clear();
        d->expandedBySearch.clear();
        if (tree) {
            std::vector<QModelIndex> rows;
            for (const std::shared_ptr<TreeItem>& item : d->expandedBeforeSearch) {
                const QModelIndex at = ProxyIndexOf(*this, item);
                if (at.isValid())
                    rows.push_back(at);
            }
            tree->SetRowsExpanded(rows, true);
        }
    } else {
        ExpandMatches();
    }

    d->applying = wasApplying;
    if (treeShown && tree) {
        // The pass is over, so ChildRule gathers no more rows, yet the layout may still ask about
        // undecided ones; this flag lets them go on using the cached strings.
        const bool wasShowing = std::exchange(d->showing, true);
        tree->setVisible(true);
        d->showing = wasShowing;
    }
    if (!d->applying && !d->showing)
        d->strings.clear();
    emit FilterWasApplied();
    // Updates come back only where this pass turned them off, and after FilterWasApplied, so
    // changes its receivers make are painted together with the new rows.
    if (viewportUpdates && viewport)
        viewport->setUpdatesEnabled(true);
    if (treeUpdates && tree)
        tree->setUpdatesEnabled(true);
}

// Keeps group 1 at the top and group 2 at the bottom in both sort orders. For descending order Qt
// swaps the arguments, so the answers for these groups depend on the order to cancel the swap.
// With left in group 1 and right in group 0 the result is true when ascending and false when
// descending, and group 1 comes first either way.
bool PropertyTreeFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant leftText = left.data(sortRole());
    const QVariant rightText = right.data(sortRole());
    // A source that gives no sort text is left to the base class's comparison, without groups.
    if (!leftText.isValid() || !rightText.isValid())
        return QSortFilterProxyModel::lessThan(left, right);
    const int leftGroup = left.data(SortGroupRole).toInt();
    const int rightGroup = right.data(SortGroupRole).toInt();
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    if (leftGroup == rightGroup) {
        // Built at the first comparison and then kept, so a later change of the default locale
        // does not affect this proxy.
        if (!d->collator) {
            // The C locale's collation compares code points and ignores numeric mode; 'Layer 2'
            // must still sort before 'Layer 10' there.
            const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
            d->collator = std::make_unique<QCollator>(locale);
            d->collator->setNumericMode(true);
        }
        return d->collator->compare(leftText.toString(), rightText.toString()) < 0;
    }
    if (leftGroup == 1)
        return ascending;
    if (leftGroup == 2)
        return !ascending;
    if (rightGroup == 2)
        return ascending;
    if (rightGroup == 1)
        return !ascending;
    // Reached only when the groups differ and neither is 1 or 2, such as 0 and 3.
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace kesp::ui::common
