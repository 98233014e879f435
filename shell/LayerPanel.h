#pragma once

#include "shell/TimelineFollowerPanel.h"

namespace kesp::ui {

/// The layer panel: the layer viewer of the current composite shot. Its viewer's reduced
/// commands are application-wide while it is its container's visible tab and a panel whose work
/// they serve is active; its OpenGL view stops drawing while the panel moves between windows.
class LayerPanel : public TimelineFollowerPanel {
    Q_OBJECT

public:
    explicit LayerPanel(QWidget* parent);
    ~LayerPanel() override;

    void ActiveChanged(bool isActive, AbstractPanel* activePanel) override;
    void CurrentChanged(bool isCurrent) override;
    void BeforeMove() override;
    void AfterMove() override;
    void BeforeUndock() override;
    void AfterUndock() override;

protected:
    QWidget* CreateContent() override;
    void AttachContent(const std::shared_ptr<common::CommonModel>& model) override;

private:
    void StopDrawing();
    void AllowDrawing();
    void ApplyShortcutScope(bool applicationWide);
};

} // namespace kesp::ui
