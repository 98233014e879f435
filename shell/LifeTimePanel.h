#pragma once

#include "shell/TimelineFollowerPanel.h"

namespace kesp::ui {

/// The lifetime panel: the particle lifetime editor of the current composite shot.
class LifeTimePanel : public TimelineFollowerPanel {
    Q_OBJECT

public:
    explicit LifeTimePanel(QWidget* parent);
    ~LifeTimePanel() override;

protected:
    QWidget* CreateContent() override;
    bool ContentIsFocusProxy() const override { return false; }
};

} // namespace kesp::ui
