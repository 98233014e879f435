/*
 * Sizes and places a row or column of layout items. The mutators edit `m_items` and end in
 * `MarkDirty`, which empties the chain; the next size query or `setGeometry` then runs
 * `SetupGeometry`, which rebuilds one `ChainRecord` per item in the same order and caches the
 * layout's own minimum, maximum and hint. `setGeometry` passes that chain to `DistributeSpace`,
 * which fills in positions and sizes, and copies them to the items. Records and items are matched
 * by index alone, so a change to the list must discard the chain before it is used again.
 */
#include "shell/docking/BaseLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kesp::ui {

namespace {

using Fixed = qint64; // 8 fractional bits

// Rounds a value in 1/256 pixel to whole pixels, halves upwards: 383 gives 1 and 384 (1.5 pixels)
// gives 2. A negative value has a remainder of 0 or less and is cut towards zero.
int Round(Fixed f) { return (f % 256 < 128) ? int(f / 256) : int(1 + f / 256); }

// `qFuzzyCompare` measures the difference relative to its arguments and is useless against 0, so
// both sides are shifted by 1.
bool IsZeroStretch(double stretch) { return qFuzzyCompare(stretch + 1.0, 1.0); }

int Along(const QSize& size, bool horizontal) { return horizontal ? size.width() : size.height(); }
int Across(const QSize& size, bool horizontal) { return horizontal ? size.height() : size.width(); }

// Adds in 64 bits and caps the result, since items without a limit each report a huge maximum.
int ClampedSum(int a, int b) { return int(std::min<qint64>(qint64(a) + b, BaseLayout::MaximumExtent)); }

} // namespace

BaseLayout::BaseLayout(QWidget* parent)
    : QLayout(parent)
{
    // The margins are this layout's own; Qt's style margins would be added on top of them.
    QLayout::setContentsMargins(0, 0, 0, 0);
}

BaseLayout::~BaseLayout() { DeleteAllItems(); }

void BaseLayout::addItem(QLayoutItem* item)
{
    m_items.append({item, 1.0});
    MarkDirty();
}

QLayoutItem* BaseLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

// The caller owns the returned item and must delete it; its widget keeps its parent.
QLayoutItem* BaseLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index).item;
    MarkDirty();
    return item;
}

int BaseLayout::count() const { return m_items.size(); }

QSize BaseLayout::sizeHint() const
{
    if (m_dirty)
        SetupGeometry();
    return m_sizeHint;
}

QSize BaseLayout::minimumSize() const
{
    if (m_dirty)
        SetupGeometry();
    return m_minimumSize;
}

QSize BaseLayout::maximumSize() const
{
    if (m_dirty)
        SetupGeometry();
    // Margins are added after the sums were capped, so the cached maximum can exceed the limit and
    // is cut here.
    return m_maximumSize.boundedTo(QSize(MaximumExtent, MaximumExtent));
}

Qt::Orientations BaseLayout::expandingDirections() const
{
    if (m_dirty)
        SetupGeometry();
    return m_expanding;
}

bool BaseLayout::hasHeightForWidth() const { return false; }

void BaseLayout::InsertWidget(int index, QWidget* widget, double stretch)
{
    // Takes the widget out of any layout it was in and gives it this layout's parent. `InsertItem`
    // does no such thing, so its caller must see to the parent.
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    if (index < 0 || index > m_items.size())
        index = m_items.size();
    m_items.insert(index, {item, stretch});
    MarkDirty();
}

void BaseLayout::InsertItem(int index, QLayoutItem* item)
{
    if (index < 0 || index > m_items.size())
        index = m_items.size();
    m_items.insert(index, {item, 1.0});
    MarkDirty();
}

void BaseLayout::DeleteAllItems()
{
    // Taking from the front ends by itself, because `takeAt` returns null once the list is empty.
    while (QLayoutItem* item = takeAt(0)) {
        // A `QWidgetItem` does not own its widget, so the widget is fetched before the item goes.
        // The deferred deletion lets a widget whose own event handler led here finish that handler
        // first.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// 2 means vertical; any other value is treated as horizontal.
void BaseLayout::SetOrientation(int orientation)
{
    m_orientation = orientation;
    MarkDirty();
}

void BaseLayout::SetMargins(int left, int top, int right, int bottom)
{
    m_margins = {{left, top, right, bottom}};
    MarkDirty();
}

void BaseLayout::SetSpacing(int spacing)
{
    m_spacing = spacing;
    MarkDirty();
}

double BaseLayout::Stretch(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).stretch : 0.0;
}

void BaseLayout::SetStretch(int index, double stretch)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].stretch = stretch;
    MarkDirty();
}

// Must follow any change to the items or settings, including one a subclass makes through
// `Items()`; otherwise the next `setGeometry` would use records that no longer match the list.
void BaseLayout::MarkDirty()
{
    m_chain.clear();
    m_dirty = true;
    QLayout::invalidate();
}

// Const because the const size queries call it; it writes only mutable members. Sizes are gathered
// as along and across the axis, so one loop serves both orientations, and are turned back into
// width and height at the end.
void BaseLayout::SetupGeometry() const
{
    const bool horizontal = m_orientation != 2;
    const Qt::Orientation alongDirection = horizontal ? Qt::Horizontal : Qt::Vertical;
    const Qt::Orientation acrossDirection = horizontal ? Qt::Vertical : Qt::Horizontal;
    const int layoutSpacing = std::max(m_spacing, 0);

    int maxAlong = 0;
    int maxAcross = MaximumExtent;
    int minAlong = 0;
    int minAcross = 0;
    int hintAlong = 0;
    int hintAcross = 0;
    bool expandsAlong = false;
    bool expandsAcross = false;
    int previous = -1;

    m_chain.assign(size_t(m_items.size()), ChainRecord());
    for (int i = 0; i < m_items.size(); ++i) {
        const Item& entry = m_items.at(i);
        QLayoutItem* item = entry.item;
        const QSize max = item->maximumSize();
        const QSize min = item->minimumSize();
        const QSize hint = item->sizeHint();
        const Qt::Orientations directions = item->expandingDirections();
        const bool empty = item->isEmpty();
        // The item of a hidden widget reports a maximum of 0, which would squeeze the layout
        // across the axis if it counted. Empty items without a widget, such as spacers, still
        // count.
        const bool ignore = empty && item->widget() != nullptr;

        int spacing = 0;
        if (!empty) {
            // The gap is stored on the previous visible item only once another visible one turns
            // up. For A, a hidden item and B with spacing 6, A gets 6 and B keeps 0, so there is
            // no gap after the last item or around the hidden one.
            if (previous >= 0) {
                spacing = layoutSpacing;
                m_chain[size_t(previous)].spacing = spacing;
            }
            previous = i;
        }

        const bool expand = directions.testFlag(alongDirection) || entry.stretch > 0;
        expandsAlong = expandsAlong || expand;
        maxAlong = ClampedSum(maxAlong, spacing + Along(max, horizontal));
        minAlong = ClampedSum(minAlong, spacing + Along(min, horizontal));
        hintAlong = ClampedSum(hintAlong, spacing + Along(hint, horizontal));

        ChainRecord& record = m_chain[size_t(i)];
        record.sizeHint = Along(hint, horizontal);
        record.minimumSize = Along(min, horizontal);
        record.maximumSize = Along(max, horizontal);
        record.expansive = expand;
        record.empty = empty;
        record.stretch = entry.stretch;

        if (!ignore) {
            const bool itemExpandsAcross = directions.testFlag(acrossDirection);
            // Once an item that expands across the axis has been seen, only others that expand can
            // alter the limit, and only upwards: an expanding 100 followed by a fixed 40 stays
            // 100.
            if (expandsAcross) {
                if (itemExpandsAcross)
                    maxAcross = std::max(maxAcross, Across(max, horizontal));
            } else if (itemExpandsAcross || !empty || maxAcross == 0) {
                maxAcross = Across(max, horizontal);
            } else {
                maxAcross = std::min(maxAcross, Across(max, horizontal));
            }
            expandsAcross = expandsAcross || itemExpandsAcross;
        }
        minAcross = std::max(minAcross, Across(min, horizontal));
        hintAcross = std::max(hintAcross, Across(hint, horizontal));
    }

    const auto oriented = [horizontal](int along, int across) {
        return horizontal ? QSize(along, across) : QSize(across, along);
    };
    QSize minimum = oriented(minAlong, minAcross);
    // The minimum wins over a smaller maximum: 50 and 30 give 50 for both. The hint is then fitted
    // between the two, so the order of these lines matters.
    QSize maximum = oriented(maxAlong, maxAcross).expandedTo(minimum);
    QSize hint = oriented(hintAlong, hintAcross).expandedTo(minimum).boundedTo(maximum);

    Qt::Orientations expanding;
    if (expandsAlong)
        expanding |= alongDirection;
    if (expandsAcross)
        expanding |= acrossDirection;

    const QSize margins(m_margins[0] + m_margins[2], m_margins[1] + m_margins[3]);
    m_minimumSize = minimum + margins;
    m_maximumSize = maximum + margins;
    m_sizeHint = hint + margins;
    m_expanding = expanding;
    m_dirty = false;
}

void BaseLayout::setGeometry(const QRect& rect)
{
    if (!m_dirty && rect == geometry())
        return;
    // Stores the rectangle that the early return above compares with next time.
    QLayout::setGeometry(rect);
    if (m_dirty)
        SetupGeometry();

    const QRect effective = alignment() ? alignmentRect(rect) : rect;
    const int x = effective.x() + m_margins[0];
    const int y = effective.y() + m_margins[1];
    const int width = effective.width() - m_margins[0] - m_margins[2];
    const int height = effective.height() - m_margins[1] - m_margins[3];
    const bool horizontal = m_orientation != 2;

    DistributeSpace(m_chain, horizontal ? x : y, horizontal ? width : height);
    // If a child's `setGeometry` leads back to a mutator of this layout, `MarkDirty` empties the
    // chain; the second condition then ends the loop instead of reading past its end.
    for (int i = 0; i < m_items.size() && size_t(i) < m_chain.size(); ++i) {
        const ChainRecord& record = m_chain[size_t(i)];
        m_items.at(i).item->setGeometry(horizontal ? QRect(record.position, y, record.size, height)
                                                   : QRect(x, record.position, width, record.size));
    }
}

// Picks one of three cases by comparing `length` with the total of the minimums and then of the
// smart hints, gaps included. It sets every record's size first and turns sizes into positions in
// a last pass.
void BaseLayout::DistributeSpace(std::vector<ChainRecord>& chain, int start, int length)
{
    const int count = int(chain.size());
    int hintTotal = 0;
    int minimumTotal = 0;
    double stretchTotal = 0.0;
    int spacingTotal = 0;
    int gaps = 0;
    bool someStretch = false;
    bool allEmptyNonStretching = true;
    int pendingSpacing = -1;
    for (ChainRecord& record : chain) {
        record.done = false;
        hintTotal += record.SmartSizeHint();
        minimumTotal += record.minimumSize;
        stretchTotal += record.stretch;
        if (!record.empty) {
            // A gap counts only when another visible record follows, so `gaps` ends as the number
            // of visible records less one.
            if (pendingSpacing >= 0) {
                spacingTotal += pendingSpacing;
                ++gaps;
            }
            pendingSpacing = record.spacing;
        }
        someStretch = someStretch || record.expansive || record.stretch > 0;
        allEmptyNonStretching = allEmptyNonStretching && record.empty && !record.expansive && record.stretch <= 0;
    }

    int extraSpace = 0;
    if (length < minimumTotal + spacingTotal) {
        // Less than the minimum: the smallest keep their minimum, the largest are cut to a
        // common cap.
        std::vector<int> minimums;
        minimums.reserve(size_t(count));
        for (const ChainRecord& record : chain)
            minimums.push_back(record.minimumSize);
        std::sort(minimums.begin(), minimums.end());
        const int spaceLeft = length - spacingTotal;
        int sum = 0;
        int used = 0;
        int index = 0;
        int current = 0;
        // Finds the cap by assuming that the current minimum and all larger ones are cut to it.
        // Minimums 20, 50 and 60 in 90 pixels: 20 would use 60, 50 would use 20 + 2 * 50 = 120,
        // which is 30 too many for two items, so the cap is 50 - 15 = 35 and the sizes are 20, 35
        // and 35.
        while (index < count && used < spaceLeft) {
            current = minimums[size_t(index)];
            used = sum + current * (count - index);
            sum += current;
            ++index;
        }
        // Steps back to the minimum that overshot. If the gaps alone fill the length, the loop
        // never ran and the index becomes -1; the divisor is then `count + 1`, still not zero, and
        // the cap is 0 or less.
        --index;
        const int deficit = used - spaceLeft;
        const int items = count - index;
        const int perItem = deficit / items;
        const int remainder = deficit % items;
        const int cap = current - perItem;
        // The remainder of the deficit is taken one pixel at a time from the items that are cut
        // (those whose minimum reaches the cap); items below it keep their minimum, so the sizes
        // and the gaps add up to the length. A length below the gaps leaves every item empty.
        int accumulator = 0;
        for (ChainRecord& record : chain) {
            int itemCap = cap;
            if (record.minimumSize >= current) {
                accumulator += remainder;
                if (accumulator >= items) {
                    --itemCap;
                    accumulator -= items;
                }
            }
            record.size = std::max(0, std::min(record.minimumSize, itemCap));
            record.done = true;
        }
    } else if (length < hintTotal + spacingTotal) {
        // Between the minimum and the hint: every item gives up an equal part of the overdraft.
        int overdraft = hintTotal + spacingTotal - length;
        int n = count;
        for (ChainRecord& record : chain) {
            // Has nothing to give up. This covers every stretching item, whose smart hint is its
            // minimum, so only the others shrink in this case.
            if (record.minimumSize >= record.SmartSizeHint()) {
                record.size = record.SmartSizeHint();
                record.done = true;
                --n;
            }
        }
        bool finished = n == 0;
        while (!finished) {
            finished = true;
            Fixed accumulator = 0;
            for (ChainRecord& record : chain) {
                if (record.done)
                    continue;
                // The rounding error is carried to the next item so the shares add up: an
                // overdraft of 10 over three items is taken as 3, 4 and 3.
                accumulator += Fixed(overdraft) * 256 / n;
                const int w = Round(accumulator);
                record.size = record.SmartSizeHint() - w;
                accumulator -= Fixed(w) * 256;
                // An item that cannot give its share stops at its minimum, and the pass restarts
                // because the others must give more. Hints 100 and 30 with minimums 20 and 25 in
                // 100 pixels: 15 each would leave the second at 15, so it stays at 25 and the
                // first gives 25, ending at 75.
                if (record.size < record.minimumSize) {
                    record.size = record.minimumSize;
                    record.done = true;
                    --n;
                    overdraft -= record.SmartSizeHint() - record.minimumSize;
                    finished = false;
                    break;
                }
            }
        }
    } else {
        // Extra space, shared by stretch.
        int n = count;
        int spaceLeft = length - spacingTotal;
        // Settles a record and takes its size and stretch out of the totals, so the next pass
        // shares only what remains among the records still open.
        const auto fix = [&](ChainRecord& record, int size) {
            record.size = size;
            record.done = true;
            spaceLeft -= size;
            stretchTotal -= record.stretch;
            --n;
        };
        for (ChainRecord& record : chain) {
            const bool zeroStretch = IsZeroStretch(record.stretch);
            if (record.done)
                continue;
            // Settled at the smart hint before any sharing: items that cannot grow, items that do
            // not stretch while others do, and empty ones while something visible or stretching
            // exists.
            if (record.maximumSize <= record.SmartSizeHint() || (someStretch && !record.expansive && zeroStretch)
                || (!allEmptyNonStretching && record.empty && !record.expansive && zeroStretch))
                fix(record, record.SmartSizeHint());
        }
        extraSpace = spaceLeft;
        int surplus = 0;
        int deficit = 0;
        // Each pass shares the remaining space afresh and settles the records out of range on the
        // side with the larger total error. Stretches 1 and 2 with minimums 150 and 50 in 300
        // pixels: the first pass gives 100 and 200, the first record is raised to 150, and the
        // second pass gives the other the remaining 150. Equal errors cancel out, so both sides
        // are settled and the loop ends.
        do {
            surplus = deficit = 0;
            Fixed accumulator = 0;
            for (ChainRecord& record : chain) {
                if (record.done)
                    continue;
                // An open record absorbs all the space, so nothing is left to spread around the
                // items.
                extraSpace = 0;
                if (stretchTotal > 0)
                    accumulator = Fixed(
                        std::trunc(double(accumulator) + double(spaceLeft) * 256.0 * record.stretch / stretchTotal));
                else
                    accumulator += Fixed(spaceLeft) * 256 / n;
                const int w = Round(accumulator);
                record.size = w;
                accumulator -= Fixed(w) * 256;
                if (w < record.SmartSizeHint())
                    deficit += record.SmartSizeHint() - w;
                else if (w > record.maximumSize)
                    surplus += w - record.maximumSize;
            }
            if (deficit > 0 && surplus <= deficit) {
                for (ChainRecord& record : chain) {
                    if (!record.done && record.size < record.SmartSizeHint())
                        fix(record, record.SmartSizeHint());
                }
            }
            if (surplus > 0 && surplus >= deficit) {
                for (ChainRecord& record : chain) {
                    if (!record.done && record.size > record.maximumSize)
                        fix(record, record.maximumSize);
                }
            }
        } while (n > 0 && surplus != deficit);
        // Every record ended at a fixed size, so the unused pixels go to the gaps below.
        if (n == 0)
            extraSpace = spaceLeft;
    }

    // Spare space is split evenly between the two ends and the gaps. Two visible items of 50 in
    // 130 pixels without spacing leave 30, so 10 goes to each place and the positions are 10 and
    // 70. Pixels lost in the division stay at the far end.
    const int e = extraSpace / (gaps + 2);
    int p = start + e;
    for (ChainRecord& record : chain) {
        record.position = p;
        p += record.size;
        if (!record.empty)
            p += record.spacing + e;
    }
}

} // namespace kesp::ui
