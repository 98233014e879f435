#pragma once

#include <QPointer>
#include <QSortFilterProxyModel>

#include <memory>
#include <set>
#include <unordered_set>

class QLineEdit;
class QTimer;

namespace kesp::ui::common {

class PropertyTree;
class TreeItem;

/// Decides which rows of a property tree are shown: rows hidden by their item flags or state,
/// rows outside the tree's root item, rows that do not match the search typed into the panel's
/// search box, and rows outside a chosen set of items. While a search is active it expands the
/// parents of matching rows; when the search ends it collapses them and re-expands what was open
/// before. Sorts with a numeric-aware collation and two pinned groups.
///
/// Search operators: 'A + B' (both), 'A, B' (either), 'A - B' (A and not B), 'A:B' (B under A),
/// brackets to group; spaces separate words that must all occur.
class PropertyTreeFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    /// Roles of the sort text and the sort group the source model may answer.
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int SortGroupRole = Qt::UserRole + 2;
    /// Operators nest at most this deep; deeper text is read as words.
    static constexpr int MaximumDepth = 64;

    explicit PropertyTreeFilterProxyModel(QObject* parent = nullptr);
    ~PropertyTreeFilterProxyModel() override;

    /// The tree that shows this proxy (its options, root item and expansion).
    void SetTree(PropertyTree* tree);
    /// Restarted on every edit of the search box; its timeout should apply the filter.
    QTimer* SearchTimer() const;
    int SearchDelay() const;
    /// How long after the last edit of the search box the filter applies.
    void SetSearchDelay(int milliseconds);

    /// Attaches the panel's search box (null detaches) and clears the search.
    void SetSearchText(QLineEdit* edit);
    /// Clears the search box, texts and sets and refilters, without restoring expansion.
    void ClearSearch();
    /// Shows only the given items (and the rows leading to them); with `expandMatches` their
    /// parents are expanded like for a typed search.
    void SetFilterIDs(const std::set<std::shared_ptr<TreeItem>>& items, bool expandMatches);
    void ClearFilterIDs();
    /// Forgets every decision made since the last filter pass.
    void ClearAcceptCache();
    /// The search text as typed (empty while no search is typed).
    QString TypedSearchText() const;
    /// Whether a filter pass is running now.
    bool IsApplyingFilter() const;
    /// Whether the tree is hidden during a filter pass (the default). A tree that keeps its
    /// window's size fixed can stay shown, with its updates held, and so skip the relayout of
    /// the window that hiding and showing it again costs.
    void SetHideTreeWhileFiltering(bool hide);

    void setSourceModel(QAbstractItemModel* model) override;
    /// Lets a property-tree source report the rows changed in its open batch, so that what is
    /// read next through this proxy matches the source's rows. Every read below does so first.
    void SettleSource() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

    /// The normalised form of a search text: every operator with its two operands bracketed.
    static QString BuildExpression(const QString& text);
    /// The position of the operator at which `text` splits, or -1.
    static int FindSplitOperator(const QString& text);
    /// Whether the source row `index` matches a normalised expression; an empty expression
    /// yields `emptyResult`.
    bool Matches(const QModelIndex& index, const QString& expression, bool emptyResult) const;

    /// Remembers the filter's verdict on the item until the filter is next applied and shows it
    /// in the item's shown-by-filter state (the controls-panel bit in root-item mode, else the
    /// layer-timeline bit).
    void StoreFilterResult(const std::shared_ptr<TreeItem>& item, bool accepted) const;
    /// Closes the rows the filter opened to reveal its matches, clearing their expansion state;
    /// rows the filter hides and the remembered set stay as they are.
    void CollapseFilterExpandedItems();

public slots:
    void OnSearchTextChanged(const QString& text);
    void ApplyFilter();
    void OnSourceModelAboutToBeReset();

signals:
    void FilterWasSet();
    void FilterWasApplied();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    struct Private;
    bool AcceptsItem(const std::shared_ptr<TreeItem>& item, const QModelIndex& index) const;
    bool ChildRule(const std::shared_ptr<TreeItem>& item, const QModelIndex& index) const;
    bool IsRootItemMode() const;
    void SaveExpandedItems(const QModelIndex& proxyParent);
    void ExpandMatches();
    /// Expands (remembering them) or collapses the rows of `items` the tree shows.
    void SetSearchExpansion(const std::unordered_set<std::shared_ptr<TreeItem>>& items, bool expand);
    void ClearSearchBox();

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
