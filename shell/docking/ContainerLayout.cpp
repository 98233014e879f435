/*
 * Arranges containers and groups in one direction with a splitter between neighbours; a group
 * holds a layout of the same kind, so together they form a tree. Insertions add the splitter along
 * with the widget, and removals come in two steps, one for the child and one for its splitter.
 * Normalize and the collapse methods flatten groups that no longer divide anything, and Serialize
 * walks the tree recursively. Changes to the item list are followed by MarkDirty so that the
 * geometry is worked out anew.
 */
#include "shell/docking/ContainerLayout.h"

#include "shell/docking/Container.h"
#include "shell/docking/ContainerGroup.h"
#include "shell/docking/ContainerSplitter.h"

#include <QXmlStreamWriter>

namespace kesp::ui {

ContainerLayout::ContainerLayout(QWidget* parent)
    : BaseLayout(parent)
{
}

ContainerLayout::~ContainerLayout() = default;

// Maps the three child kinds to their own IDs; other widgets yield the null ID, which IndexOf
// never matches.
qvtl::QvID ContainerLayout::ChildID(const QWidget* widget)
{
    if (const auto* container = qobject_cast<const Container*>(widget))
        return container->ID();
    if (const auto* group = qobject_cast<const ContainerGroup*>(widget))
        return group->ID();
    if (const auto* splitter = qobject_cast<const ContainerSplitter*>(widget))
        return splitter->ID();
    return qvtl::QvID::Null();
}

// Writes up to six significant digits without trailing zeros: 0.5 becomes "0.5" and one third
// becomes "0.333333".
QString ContainerLayout::StretchText(double stretch) { return QString::number(stretch, 'g', 6); }

// Puts a splitter in front of every widget but the first, so three widgets make five items:
// widget, splitter, widget, splitter, widget. Splitters get stretch 0 and claim no share of the
// space.
void ContainerLayout::AddWidget(QWidget* widget, QWidget* parent, double stretch)
{
    if (count() > 0)
        InsertWidget(-1, new ContainerSplitter(Orientation(), parent), 0.0);
    InsertWidget(-1, widget, stretch);
}

void ContainerLayout::InsertBefore(int index, QWidget* widget, double stretch)
{
    if (count() == 0) {
        AddWidget(widget, widget->parentWidget(), stretch);
        return;
    }
    // Both inserts use the same index, so the widget pushes the splitter behind itself: inserting
    // X at B in A | B gives A | X | B.
    InsertWidget(index, new ContainerSplitter(Orientation(), widget->parentWidget()), 0.0);
    InsertWidget(index, widget, stretch);
}

void ContainerLayout::InsertAfter(int index, QWidget* widget, double stretch)
{
    if (count() == 0) {
        AddWidget(widget, widget->parentWidget(), stretch);
        return;
    }
    // The widget goes in first and the splitter then takes its slot: inserting X after A at index
    // 0 puts X at 1, then the splitter at 1 and X at 2.
    InsertWidget(index + 1, widget, stretch);
    InsertWidget(index + 1, new ContainerSplitter(Orientation(), widget->parentWidget()), 0.0);
}

// Adopts an item taken out of another layout together with its stretch. Reparenting hides a widget
// in Qt, hence the explicit show.
void ContainerLayout::AppendItem(const Item& item, QWidget* parent)
{
    if (!item.item)
        return;
    if (count() > 0)
        InsertWidget(-1, new ContainerSplitter(Orientation(), parent), 0.0);
    if (QWidget* widget = item.item->widget()) {
        widget->setParent(parent);
        addChildWidget(widget);
        widget->show();
    }
    Items().append(item);
    MarkDirty();
}

int ContainerLayout::IndexOf(const qvtl::QvID& id) const
{
    for (int i = 0; i < Items().size(); ++i) {
        const QWidget* widget = Items().at(i).item->widget();
        // Without the null test, a null ID would match the first widget of an unknown kind.
        if (widget && ChildID(widget) == id && !id.IsNull())
            return i;
    }
    return -1;
}

// Hands the layout item to the caller, who must place it elsewhere or delete it. The widget keeps
// its parent, and the neighbouring splitter stays until RemoveSplitterBeside is called.
BaseLayout::Item ContainerLayout::TakeItem(const qvtl::QvID& id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return {};
    const Item item = Items().takeAt(index);
    MarkDirty();
    return item;
}

QWidget* ContainerLayout::FindWidget(const qvtl::QvID& id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : Items().at(index).item->widget();
}

// Call it while the child is still in the list, since the search starts from the child's index. In
// A | B | C, B at index 2 loses the splitter at 1, on its left; A has nothing on its left and
// loses the one on its right.
void ContainerLayout::RemoveSplitterBeside(const qvtl::QvID& id)
{
    if (count() == 1)
        return;
    const int index = IndexOf(id);
    if (index < 0)
        return;
    auto isSplitter = [this](int i) {
        return qobject_cast<ContainerSplitter*>(Items().at(i).item->widget()) != nullptr;
    };
    int found = -1;
    if (index > 0) {
        for (int i = index; i >= 0 && found < 0; --i)
            found = isSplitter(i) ? i : -1;
    } else {
        for (int i = index + 1; i < count() && found < 0; ++i)
            found = isSplitter(i) ? i : -1;
    }
    if (found < 0)
        return;
    const Item item = Items().takeAt(found);
    // Deleting a layout item does not delete its widget, so the splitter is disposed of
    // separately.
    item.item->widget()->deleteLater();
    delete item.item;
    MarkDirty();
}

void ContainerLayout::SetLayoutOrientation(int orientation)
{
    for (const Item& item : Items()) {
        if (auto* splitter = qobject_cast<ContainerSplitter*>(item.item->widget())) {
            splitter->SetOrientation(orientation);
            splitter->SetSplitterWidth(3);
        }
    }
    SetOrientation(orientation);
}

void ContainerLayout::ShowSplitters()
{
    for (const Item& item : Items()) {
        if (auto* splitter = qobject_cast<ContainerSplitter*>(item.item->widget()))
            splitter->show();
    }
}

void ContainerLayout::SetStretchPair(int splitterIndex, double previous, double next)
{
    if (splitterIndex < 1 || splitterIndex + 1 >= count())
        return;
    const bool previousShrinks = previous < Stretch(splitterIndex - 1);
    const int shrinking = previousShrinks ? splitterIndex - 1 : splitterIndex + 1;
    // Run before the chain is read, because the minimum sizes below come from it.
    SetupGeometry();
    if (shrinking < int(Chain().size())) {
        const QWidget* widget = Items().at(shrinking).item->widget();
        // Orientation 2 stacks children vertically, so height is the size that counts; otherwise
        // it is width.
        const int current = widget ? (Orientation() == 2 ? widget->height() : widget->width()) : 0;
        if (Chain().at(size_t(shrinking)).minimumSize >= current)
            return;
    }
    Items()[splitterIndex - 1].stretch = previous;
    Items()[splitterIndex + 1].stretch = next;
    MarkDirty();
}

// Replaces a group by its only child at the same index, so neighbours and splitters stay where
// they are. A group with no child or with several is left alone.
void ContainerLayout::CollapseGroup(const qvtl::QvID& groupId)
{
    const int index = IndexOf(groupId);
    if (index < 0)
        return;
    auto* group = qobject_cast<ContainerGroup*>(Items().at(index).item->widget());
    if (!group || !group->Layout() || group->Layout()->count() != 1)
        return;
    ContainerLayout* inner = group->Layout();
    Item child = inner->Items().takeAt(0);
    inner->MarkDirty();
    const Item groupItem = Items().takeAt(index);
    Items().insert(index, child);
    if (QWidget* widget = child.item->widget()) {
        // The child must leave the group before the group is deleted, because a widget destroys
        // its children with it.
        widget->setParent(parentWidget());
        addChildWidget(widget);
        widget->show();
    }
    delete groupItem.item;
    MarkDirty();
    group->deleteLater();
}

void ContainerLayout::CollapseSingleChildGroups()
{
    // Collapsing swaps one item for one, so neither the count nor the later indices shift during
    // the loop. Groups with several children are searched recursively instead.
    for (int i = 0; i < count(); ++i) {
        auto* group = qobject_cast<ContainerGroup*>(Items().at(i).item->widget());
        if (!group || !group->Layout())
            continue;
        if (group->Layout()->count() == 1)
            CollapseGroup(group->ID());
        else
            group->Layout()->CollapseSingleChildGroups();
    }
}

// When a group is the sole item, its contents move up into this layout, which takes over the
// group's orientation and spacing. With no item or several, only nested groups are collapsed.
void ContainerLayout::Normalize()
{
    if (count() != 1) {
        CollapseSingleChildGroups();
        return;
    }
    auto* group = qobject_cast<ContainerGroup*>(Items().at(0).item->widget());
    if (!group || !group->Layout())
        return;
    ContainerLayout* inner = group->Layout();
    const Item groupItem = Items().takeAt(0);
    SetLayoutOrientation(inner->Orientation());
    SetMargins(5, 5, 5, 5);
    SetSpacing(inner->Spacing());
    while (inner->count() > 0) {
        const Item item = inner->Items().takeAt(0);
        if (QWidget* widget = item.item->widget()) {
            widget->setParent(parentWidget());
            addChildWidget(widget);
        }
        Items().append(item);
    }
    inner->MarkDirty();
    for (const Item& item : Items()) {
        if (QWidget* widget = item.item->widget())
            widget->show();
    }
    MarkDirty();
    group->deleteLater();
    delete groupItem.item;
}

// The other layout's splitters move along with its items, so none are created here; they are
// turned to this layout's orientation instead.
void ContainerLayout::TakeAllFrom(ContainerLayout* other, QWidget* parent)
{
    if (!other || other == this)
        return;
    while (other->count() > 0)
        Items().append(other->Items().takeAt(0));
    other->MarkDirty();
    MarkDirty();
    for (const Item& item : Items()) {
        QWidget* widget = item.item->widget();
        if (!widget)
            continue;
        if (widget->parentWidget() != parent) {
            widget->setParent(parent);
            addChildWidget(widget);
            widget->show();
        }
        if (auto* splitter = qobject_cast<ContainerSplitter*>(widget)) {
            splitter->SetOrientation(Orientation());
            splitter->SetSplitterWidth(3);
        }
    }
}

// Splitters match neither branch and are not written; their places follow from the order of the
// other children.
void ContainerLayout::Serialize(QXmlStreamWriter& writer) const
{
    for (const Item& item : Items()) {
        QWidget* widget = item.item->widget();
        if (auto* container = qobject_cast<Container*>(widget)) {
            writer.writeStartElement(QStringLiteral("Container"));
            writer.writeAttribute(QStringLiteral("IsUndocked"), container->IsUndocked() ? "1" : "0");
            writer.writeAttribute(QStringLiteral("HasFocus"), container->HasFocus() ? "1" : "0");
            writer.writeAttribute(QStringLiteral("Stretch"), StretchText(item.stretch));
            container->SerializePanels(writer);
            writer.writeEndElement();
        } else if (auto* group = qobject_cast<ContainerGroup*>(widget)) {
            const ContainerLayout* layout = group->Layout();
            writer.writeStartElement(QStringLiteral("ContainerGroup"));
            writer.writeAttribute(QStringLiteral("Stretch"), StretchText(item.stretch));
            // Written even if the group has no layout; the element is then left without attributes
            // or content.
            writer.writeStartElement(QStringLiteral("ContainerLayout"));
            if (layout) {
                const auto margins = layout->Margins();
                writer.writeAttribute(QStringLiteral("Orientation"), QString::number(layout->Orientation()));
                writer.writeAttribute(QStringLiteral("Spacing"), QString::number(layout->Spacing()));
                writer.writeAttribute(QStringLiteral("MarginsLeft"), QString::number(margins[0]));
                writer.writeAttribute(QStringLiteral("MarginsTop"), QString::number(margins[1]));
                writer.writeAttribute(QStringLiteral("MarginsRight"), QString::number(margins[2]));
                writer.writeAttribute(QStringLiteral("MarginsBottom"), QString::number(margins[3]));
                layout->Serialize(writer);
            }
            writer.writeEndElement();
            writer.writeEndElement();
        }
    }
}

} // namespace kesp::ui
