#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QGraphicsView;

namespace kesp::ui::composition {

class CompositionModel;

/// The content of a composite-shot panel: its layer and key-frame timeline views and its
/// commands. So far the views are empty and the commands are the playback keys ("Play", Space;
/// "Go To Start", Home); the panel tells it when it becomes active and which panel is active,
/// from which it decides the shortcut scope of its commands.
class CompositionPanelWidget : public QWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    CompositionPanelWidget(const std::shared_ptr<CompositionModel>& model, QWidget* parent);
    ~CompositionPanelWidget() override;

    /// The layer view and the key-frame view.
    std::vector<QGraphicsView*> TimelineViews() const;
    const std::vector<QAction*>& Actions() const;
    /// Application-wide commands while one of the panels whose work they serve is active (2, 32,
    /// 64, 128, 256, 512, 1024, 2048, 2051, 2053, 2054, 2055), else limited to the panel.
    void SetShortcutContext(int activePanelType);
    /// The panel has become the active one.
    void Activated();
    int ActivationCount() const;

    void OnMessage(const common::Message& message) override;

private:
    QPointer<QGraphicsView> m_layerView;
    QPointer<QGraphicsView> m_keyFrameView;
    std::vector<QAction*> m_actions;
    int m_activations = 0;
};

} // namespace kesp::ui::composition
