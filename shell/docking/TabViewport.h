#pragma once

#include "qvtl/QvID.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

class QDragEnterEvent;
class QDropEvent;

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui {

class Tab;
class TabBar;
class TabLayout;

/// The tab strip of a tab bar: the widget of the bar's scroll area, laid out by a TabLayout.
/// It takes tab drags over its tabs, spacers and free area: a tab of this strip is reordered in
/// place; a tab of another container is moved here with two signals of the document's
/// controller, always `SignalRemovePanel(source container, panel)` and then
/// `SignalInsertPanel(layout index, this container, panel)`.
///
/// A drag whose source is not a tab of this program (another program or another instance,
/// where the source is null, or a payload whose container id is no identifier) is ignored:
/// no ghost, no change.
class TabViewport : public QWidget {
    Q_OBJECT

public:
    TabViewport(const std::shared_ptr<common::KespDocument>& document, TabBar* bar);
    ~TabViewport() override;

    TabLayout* Layout() const;
    TabBar* Bar() const;

    /// Scrolls the strip while a drag hovers within 20 pixels of either end of the bar.
    void AutoScroll();
    /// The same for a cursor at `position` in the bar's coordinates.
    void AutoScrollAt(const QPoint& position);
    /// A tab dropped on a scroll button goes to the start or the end of the strip.
    void DropAtEnd(Tab* source, const qvtl::QvID& sourceContainerId, bool atStart);
    Q_INVOKABLE QPixmap GetCursor(QWidget* sourceWidget);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleTabEvent(Tab* tab, QEvent* event);
    bool HandleSpacerEvent(QWidget* spacer, QEvent* event);
    /// The dragged tab of a drop: a Tab laid out by a TabLayout, else null.
    static Tab* DraggedTab(const QDropEvent* event);
    bool AcceptsDrag(const QDropEvent* event) const;
    /// Accepts a drag entering a tab or a spacer when it is a tab drag; true when accepted.
    bool EnterDrag(QDragEnterEvent* drag) const;
    bool InsideViewport(const QWidget* widget, const QPoint& position) const;
    /// Emits the remove signal, then asks `index` for the insert index in the strip as it then
    /// stands and emits the insert signal.
    template <class IndexFunction>
    void MovePanelHere(Tab* source, const qvtl::QvID& sourceContainerId, IndexFunction index);

    std::weak_ptr<common::KespDocument> m_document;
    QPointer<TabBar> m_bar;
    QPointer<TabLayout> m_layout;
};

} // namespace kesp::ui
