#pragma once

#include <QLayout>
#include <QList>

#include <array>
#include <vector>

namespace kesp::ui {

/// A box layout whose items have fractional stretch factors, so that a splitter can share the
/// space of a group in any proportion. Items line up along one axis (orientation 1 left to
/// right, 2 top to bottom) with one spacing between visible items. The space is shared as by
/// Qt's box layout, except that items that do not stretch keep their size hint while others
/// stretch, and the shares are carried in fixed point with 8 fractional bits.
///
/// The sizes are cached: they change only through the layout's own mutators (a child's new
/// minimum alone does not touch them), and `setGeometry` with the same rectangle returns at once.
class BaseLayout : public QLayout {
    Q_OBJECT

public:
    /// Qt's largest layout size.
    static constexpr int MaximumExtent = 524287;

    struct Item {
        QLayoutItem* item = nullptr;
        double stretch = 1.0;
    };

    /// One item's share of the axis: the inputs, then the results `position` and `size`.
    struct ChainRecord {
        double stretch = 0.0;
        int sizeHint = 0;
        int minimumSize = 0;
        int maximumSize = MaximumExtent;
        bool expansive = false;
        bool empty = true;
        int spacing = 0; ///< the gap after this item
        bool done = false;
        int position = 0;
        int size = 0;

        /// The minimum of a stretching item, the size hint of any other.
        int SmartSizeHint() const { return stretch > 0 ? minimumSize : sizeHint; }
    };

    explicit BaseLayout(QWidget* parent = nullptr);
    ~BaseLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    void setGeometry(const QRect& rect) override;

    void InsertWidget(int index, QWidget* widget, double stretch);
    /// Inserts with stretch 1; a negative index appends.
    void InsertItem(int index, QLayoutItem* item);
    /// Deletes every item now and its widget later.
    void DeleteAllItems();

    int Orientation() const { return m_orientation; }
    void SetOrientation(int orientation);
    /// Left, top, right, bottom.
    std::array<int, 4> Margins() const { return m_margins; }
    void SetMargins(int left, int top, int right, int bottom);
    /// The gap between consecutive visible items; negative counts as 0.
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    double Stretch(int index) const;
    void SetStretch(int index, double stretch);
    bool IsDirty() const { return m_dirty; }
    const std::vector<ChainRecord>& Chain() const { return m_chain; }

    /// Shares `length` pixels from `start` among the records of `chain`: each gets its
    /// `position` and `size`.
    static void DistributeSpace(std::vector<ChainRecord>& chain, int start, int length);

protected:
    QList<Item>& Items() { return m_items; }
    const QList<Item>& Items() const { return m_items; }
    /// Clears the chain and the cached sizes, then invalidates the layout.
    void MarkDirty();
    /// Brings the chain and the cached sizes up to date.
    void SetupGeometry() const;

private:
    QList<Item> m_items;
    int m_orientation = 1;
    std::array<int, 4> m_margins{{0, 0, 0, 0}};
    int m_spacing = -1;
    mutable bool m_dirty = true;
    mutable QSize m_sizeHint{-1, -1};
    mutable QSize m_minimumSize{-1, -1};
    mutable QSize m_maximumSize{-1, -1};
    mutable Qt::Orientations m_expanding;
    mutable std::vector<ChainRecord> m_chain;
};

} // namespace kesp::ui
