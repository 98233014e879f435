#pragma once

#include "shell/docking/BaseLayout.h"

#include "qvtl/QvID.h"

#include <QImage>
#include <QList>

namespace kesp::ui {

class Tab;
class TabSpacer;

/// The layout of a tab strip. Once it holds a tab its items alternate spacer, tab, spacer, ...,
/// spacer: n tabs make 2n + 1 items. A tab is known by its panel's id, a spacer by its own.
///
/// Spacers are 0 pixels wide at either end and 3 between tabs; while a dragged tab hovers a
/// tab, the spacer where it would land widens by the dragged tab's width and shows its image.
class TabLayout : public BaseLayout {
    Q_OBJECT

public:
    explicit TabLayout(QWidget* parent);
    ~TabLayout() override;

    /// `index` is -1 or the item count (at the end) or the index of a spacer: the tab goes
    /// right before that spacer, after a new one.
    void InsertTab(int index, QWidget* tab);
    void InsertSpacer(int index);
    /// Every spacer back to its normal width, without ghost.
    void ResetSpacers();
    /// Widens the spacer before (or after) the target tab for a ghost of the source tab, unless
    /// the source sits right there already.
    void ShowGhost(const qvtl::QvID& sourceId, const qvtl::QvID& targetId, bool before, int width, const QImage& image);
    /// Puts the tab right after the spacer, followed by the spacer that followed it. Returns the
    /// tab's index before the move.
    int MoveTab(const qvtl::QvID& spacerId, const qvtl::QvID& tabId);
    /// Takes the tab and the spacer after it out of the layout (the widgets are not deleted).
    /// Returns the two widgets, null where absent.
    QPair<Tab*, TabSpacer*> TakeTab(const qvtl::QvID& tabId);

    /// The panel ids of the tabs in order; tabs without a panel are left out.
    QList<qvtl::QvID> TabIds() const;
    qvtl::QvID FirstTabId() const;
    qvtl::QvID LastTabId() const;
    QWidget* FindItem(const qvtl::QvID& id) const;
    int IndexOf(const qvtl::QvID& id) const;
    TabSpacer* SpacerAtOrBefore(int index, bool anyVisibility) const;
    TabSpacer* SpacerAtOrAfter(int index, bool anyVisibility) const;
    int SpacerIndexBeside(const qvtl::QvID& tabId, bool before) const;
    /// The tab or spacer at the item index; null when it is neither.
    Tab* TabAt(int index) const;
    TabSpacer* SpacerAt(int index) const;

private:
    int NormalSpacerWidth(int index) const;
    void ShowAll();
};

} // namespace kesp::ui
