/*
 * Keeps a tab strip as one row of items in which spacers and tabs alternate, with a spacer at both
 * ends, as in S0 T1 S2 T3 S4. Inserting, moving or taking a tab handles one spacer along with it
 * to keep that pattern. Positions shift with these edits, so tabs are addressed by panel id and
 * spacers by their own id, both resolved through IndexOf.
 */
#include "shell/docking/TabLayout.h"

#include "shell/docking/Tab.h"
#include "shell/docking/TabSpacer.h"

#include <QWidget>

namespace kesp::ui {

namespace {

// The object name is the type check behind the static_cast in TabAt, so a widget under another
// name is not treated as a tab.
bool IsTab(const QWidget* widget) { return widget && widget->objectName() == QLatin1String("kesp::ui::Tab"); }

bool IsSpacer(const QWidget* widget) { return widget && widget->objectName() == QLatin1String("kesp::ui::TabSpacer"); }

} // namespace

TabLayout::TabLayout(QWidget* parent)
    : BaseLayout(parent)
{
    setAlignment(Qt::AlignLeft);
}

TabLayout::~TabLayout() = default;

Tab* TabLayout::TabAt(int index) const
{
    QLayoutItem* item = itemAt(index);
    QWidget* widget = item ? item->widget() : nullptr;
    return IsTab(widget) ? static_cast<Tab*>(widget) : nullptr;
}

TabSpacer* TabLayout::SpacerAt(int index) const
{
    QLayoutItem* item = itemAt(index);
    QWidget* widget = item ? item->widget() : nullptr;
    return IsSpacer(widget) ? static_cast<TabSpacer*>(widget) : nullptr;
}

void TabLayout::InsertSpacer(int index)
{
    auto* spacer = new TabSpacer(parentWidget());
    if (parentWidget())
        spacer->installEventFilter(parentWidget());
    addChildWidget(spacer);
    InsertItem(index, new QWidgetItem(spacer));
}

void TabLayout::InsertTab(int index, QWidget* tab)
{
    // Index 0 on an empty strip finds a count of 1 after this, takes the last branch and ends as
    // spacer, tab, spacer.
    if (count() == 0)
        InsertSpacer(-1);
    addChildWidget(tab);
    if (index == count()) {
        InsertSpacer(index);
        InsertItem(index, new QWidgetItem(tab));
    } else if (index < 0 || index > count()) {
        InsertItem(-1, new QWidgetItem(tab));
        InsertSpacer(-1);
    } else {
        // Here index names an existing spacer. With S0 T1 S2 and index 2 the tab lands before S2
        // and the new spacer before the tab.
        InsertItem(index, new QWidgetItem(tab));
        InsertSpacer(index);
    }
    // Widths depend on position and count, so they are set only after both inserts.
    ResetSpacers();
    ShowAll();
    MarkDirty();
}

int TabLayout::NormalSpacerWidth(int index) const { return index == 0 || index == count() - 1 ? 0 : 3; }

void TabLayout::ResetSpacers()
{
    for (int i = 0; i < count(); ++i) {
        if (TabSpacer* spacer = SpacerAt(i)) {
            spacer->SetWidth(NormalSpacerWidth(i));
            spacer->SetGhost(false);
        }
    }
    MarkDirty();
}

void TabLayout::ShowGhost(const qvtl::QvID& sourceId, const qvtl::QvID& targetId, bool before, int width,
                          const QImage& image)
{
    // Clearing first means that each early return below leaves the strip without a ghost.
    ResetSpacers();
    const int s = IndexOf(sourceId);
    const int t = IndexOf(targetId);
    if (t < 0)
        return;
    TabSpacer* spacerBefore = SpacerAtOrBefore(t, true);
    TabSpacer* spacerAfter = SpacerAtOrAfter(t, true);
    const int a = spacerBefore ? IndexOf(spacerBefore->ID()) : -1;
    const int b = spacerAfter ? IndexOf(spacerAfter->ID()) : -1;
    if (before) {
        // No ghost where a drop would change nothing: in S0 T1 S2 T3 S4, dragging T1 to just
        // before T3 gives s = 1 and a = 2. A source from another strip has s = -1 and skips this
        // test.
        if ((s >= 0 && a == s + 1) || !spacerBefore)
            return;
        // The ghost gets 3 extra at the outer end and 6 between tabs, so an 80 wide tab makes the
        // spacer 83 or 86 wide.
        spacerBefore->SetWidth(width + (a == 0 ? 3 : 6));
        spacerBefore->SetGhost(true, image, a == 0 ? 0 : 3);
        if (spacerAfter) {
            spacerAfter->SetWidth(NormalSpacerWidth(b));
            spacerAfter->SetGhost(false);
        }
    } else {
        if ((s >= 0 && s == b + 1) || !spacerAfter)
            return;
        spacerAfter->SetWidth(width + (b == count() - 1 ? 3 : 6));
        spacerAfter->SetGhost(true, image, 3);
        if (spacerBefore) {
            spacerBefore->SetWidth(NormalSpacerWidth(a));
            spacerBefore->SetGhost(false);
        }
    }
    MarkDirty();
}

int TabLayout::MoveTab(const qvtl::QvID& spacerId, const qvtl::QvID& tabId)
{
    const int a = IndexOf(spacerId);
    const int r = IndexOf(tabId);
    // A spacer directly beside the tab means it is already in place. The result is the tab's index
    // before any move, or -1 for an unknown tab, so it does not tell whether the tab moved.
    if (a < 0 || r < 0 || a == r + 1 || r == a + 1)
        return r;
    // The tab and the spacer that follows it leave together and come back right after the
    // target spacer, so the strip keeps alternating spacer and tab whichever way the tab moves.
    const int b = IndexOf(SpacerAtOrAfter(r, true) ? SpacerAtOrAfter(r, true)->ID() : qvtl::QvID::Null());
    QList<Item>& items = Items();
    const Item tabItem = items.takeAt(r);
    Item spacerItem;
    const bool hasSpacer = b > r;
    if (hasSpacer)
        spacerItem = items.takeAt(b - 1);
    // The removals may have shifted the target, so it is looked up again. Moving T1 to S4 in S0 T1
    // S2 T3 S4 finds S4 at 2 and gives S0 T3 S4 T1 S2.
    const int c = IndexOf(spacerId);
    items.insert(c + 1, tabItem);
    if (hasSpacer)
        items.insert(c + 2, spacerItem);
    ShowAll();
    ResetSpacers();
    return r;
}

QPair<Tab*, TabSpacer*> TabLayout::TakeTab(const qvtl::QvID& tabId)
{
    const int r = IndexOf(tabId);
    Tab* tab = TabAt(r);
    if (!tab)
        return {nullptr, nullptr};
    // The spacer goes first so that r still points at the tab. Deleting a layout item does not
    // delete its widget, so both widgets are handed back alive.
    TabSpacer* spacer = SpacerAt(r + 1);
    if (spacer)
        delete takeAt(r + 1);
    delete takeAt(r);
    return {tab, spacer};
}

QList<qvtl::QvID> TabLayout::TabIds() const
{
    QList<qvtl::QvID> ids;
    for (int i = 0; i < count(); ++i) {
        if (Tab* tab = TabAt(i)) {
            if (tab->Panel())
                ids.append(tab->PanelID());
        }
    }
    return ids;
}

qvtl::QvID TabLayout::FirstTabId() const
{
    for (int i = 0; i < count(); ++i) {
        if (Tab* tab = TabAt(i))
            return tab->PanelID();
    }
    return qvtl::QvID::Null();
}

qvtl::QvID TabLayout::LastTabId() const
{
    for (int i = count() - 1; i >= 0; --i) {
        if (Tab* tab = TabAt(i))
            return tab->PanelID();
    }
    return qvtl::QvID::Null();
}

QWidget* TabLayout::FindItem(const qvtl::QvID& id) const
{
    const int index = IndexOf(id);
    return index >= 0 ? itemAt(index)->widget() : nullptr;
}

// A null id matches nothing, and a tab without a panel is not found under any id.
int TabLayout::IndexOf(const qvtl::QvID& id) const
{
    if (id.IsNull())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (Tab* tab = TabAt(i)) {
            if (tab->Panel() && tab->PanelID() == id)
                return i;
        } else if (TabSpacer* spacer = SpacerAt(i)) {
            if (spacer->ID() == id)
                return i;
        }
    }
    return -1;
}

TabSpacer* TabLayout::SpacerAtOrBefore(int index, bool anyVisibility) const
{
    for (int i = std::min(index, count() - 1); i >= 0; --i) {
        TabSpacer* spacer = SpacerAt(i);
        if (spacer && (anyVisibility || spacer->isVisible()))
            return spacer;
    }
    return nullptr;
}

// A negative index starts the search at the first item, whereas SpacerAtOrBefore finds nothing for
// it.
TabSpacer* TabLayout::SpacerAtOrAfter(int index, bool anyVisibility) const
{
    for (int i = std::max(index, 0); i < count(); ++i) {
        TabSpacer* spacer = SpacerAt(i);
        if (spacer && (anyVisibility || spacer->isVisible()))
            return spacer;
    }
    return nullptr;
}

int TabLayout::SpacerIndexBeside(const qvtl::QvID& tabId, bool before) const
{
    const int index = IndexOf(tabId);
    TabSpacer* spacer = before ? SpacerAtOrBefore(index, true) : SpacerAtOrAfter(index, true);
    return spacer ? IndexOf(spacer->ID()) : -1;
}

// Qt keeps a child added to an already visible parent hidden until it is shown explicitly.
void TabLayout::ShowAll()
{
    for (int i = 0; i < count(); ++i) {
        if (QWidget* widget = itemAt(i)->widget())
            widget->show();
    }
}

} // namespace kesp::ui
