#pragma once

#include "qvtl/QvID.h"
#include "shell/docking/BaseLayout.h"

class QXmlStreamWriter;

namespace kesp::ui {

/// The fractional-stretch box of the docked part of the effects screen, with the tree
/// operations that build and restructure it. Its items are containers, groups and splitters;
/// the operations keep exactly one splitter (stretch 0) between two consecutive containers or
/// groups. Children are found by id: a container by its container id, a group or a splitter by
/// its own id; other widgets are skipped.
///
///     AddWidget(C)            | A |            ->  | A | s | C |
///     InsertBefore(0, C)      | A |            ->  | C | s | A |
///     InsertAfter(0, C)       | A |            ->  | A | s | C |
///     RemoveSplitterBeside(A) | A | s | B |    ->  | A | B |  (then A leaves)
///     CollapseGroup(G)        | A | s | G[B] | ->  | A | s | B |  (B keeps its own stretch)
///
/// A new layout is horizontal, with margins 0 and spacing -1.
class ContainerLayout : public BaseLayout {
    Q_OBJECT

public:
    explicit ContainerLayout(QWidget* parent);
    ~ContainerLayout() override;

    void AddWidget(QWidget* widget, QWidget* parent, double stretch);
    void InsertBefore(int index, QWidget* widget, double stretch);
    void InsertAfter(int index, QWidget* widget, double stretch);
    /// Appends an item taken from another layout with its stretch, after a new splitter when the
    /// layout is not empty; the widget gets `parent` and is shown.
    void AppendItem(const Item& item, QWidget* parent);
    /// The child's item record, taken out of the list; a null item when there is none.
    Item TakeItem(const qvtl::QvID& id);
    QWidget* FindWidget(const qvtl::QvID& id) const;
    /// The index of the child with the id; -1 when none.
    int IndexOf(const qvtl::QvID& id) const;
    void RemoveSplitterBeside(const qvtl::QvID& id);
    /// Every splitter takes the orientation and the width 3, then the layout does.
    void SetLayoutOrientation(int orientation);
    void ShowSplitters();
    /// Sets the stretches of the neighbours of the splitter at `splitterIndex`, unless the one
    /// that shrinks is already at its minimum size.
    void SetStretchPair(int splitterIndex, double previous, double next);
    void CollapseGroup(const qvtl::QvID& groupId);
    void CollapseSingleChildGroups();
    /// Tidies the root: collapses single-child groups, and flattens a root holding only one
    /// group into the root itself (margins 5).
    void Normalize();
    /// Moves every item of `other`, splitters included, to the end of this layout.
    void TakeAllFrom(ContainerLayout* other, QWidget* parent);
    void Serialize(QXmlStreamWriter& writer) const;

    /// The id of a container, group or splitter; null for another widget.
    static qvtl::QvID ChildID(const QWidget* widget);
    /// The stretch text of the layout file: six significant digits.
    static QString StretchText(double stretch);

    using BaseLayout::Items;
    using BaseLayout::MarkDirty;
};

} // namespace kesp::ui
