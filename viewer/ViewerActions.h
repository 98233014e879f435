#pragma once

#include <QObject>

#include <vector>

class QAction;
class QWidget;

namespace kesp::ui::viewer {

/// The commands of a viewer. So far the view-scale commands: "Zoom In" (=), "Zoom Out" (-) and
/// "Fit In View" (Shift+F); the reduced list of a layer panel holds the first two.
class ViewerActions : public QObject {
    Q_OBJECT

public:
    /// The actions are added to `owner`, so their shortcuts work inside it.
    explicit ViewerActions(QWidget* owner);
    ~ViewerActions() override;

    /// The actions whose shortcut context the panels switch.
    std::vector<QAction*> Actions(bool reduced) const;

private:
    std::vector<QAction*> m_actions;
};

} // namespace kesp::ui::viewer
