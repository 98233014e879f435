#pragma once

#include "qvtl/QvID.h"

#include <QList>
#include <QWidget>

#include <memory>

class QLineEdit;
class QModelIndex;
class QToolButton;

namespace kesp::ledra {
class AbstractPluginManager;
}

namespace kesp::ui::effects {
class DazezovActions;
class DazezovFavoritesManager;
class EffectTreeItemModel;
} // namespace kesp::ui::effects

namespace kesp::ui::common {

class AnalyticsReportQueue;
class KespSignals;
class PropertyTree;
class ShortcutsController;

/// The editor's searchable pop-up window of effects, by category with "Recents" and
/// "Favorites", from which the user inserts one effect onto one target. The document builds a
/// new one whenever the runtime's plug-in list changes; a panel prepares it for a target and
/// shows it. Typing filters the tree and selects the first effect; the arrow keys move the
/// selection, Return inserts it (or opens and closes a folder), Escape and a click elsewhere
/// close the window unless the pin is on after an insertion.
class EffectTreeMenu : public QWidget {
    Q_OBJECT

public:
    EffectTreeMenu();
    ~EffectTreeMenu() override;

    /// Builds the tree from the plug-in manager's categories; the number of effect rows added.
    int Rebuild(const std::weak_ptr<AnalyticsReportQueue>& usageReporter,
                const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                const std::weak_ptr<KespSignals>& signalHub,
                const std::shared_ptr<ShortcutsController>& shortcutsController,
                const std::shared_ptr<effects::DazezovFavoritesManager>& favourites);
    /// Shows only the rows of the effect-context codes (all rows when none matches) and
    /// remembers the target.
    void Prepare(const QList<int>& contexts, const qvtl::QvID& targetId, bool layerDazezov, bool textLayer);
    /// Inserts the effect of a row onto the target; folders and disabled rows do nothing.
    void InsertSelected(const QModelIndex& index);

    /// The names of the effect rows the tree shows, in display order.
    QStringList ShownEffects() const;
    const qvtl::QvID& TargetID() const;
    QLineEdit* SearchField() const;
    PropertyTree* Tree() const;
    QToolButton* PinButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    /// Showing sizes the tree for the screen under the pointer and places the window on it
    /// before the window appears, so that it is laid out and drawn once.
    void setVisible(bool visible) override;

protected:
private:
    void SelectFirstEffect();
    void SelectRow(const QModelIndex& index);
    void MoveSelection(bool down, int steps);
    void SetSelectedFavorite(bool state);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
