#pragma once

#include "shell/TimelineFollowerPanel.h"

#include <QPointer>

namespace kesp::ui {

namespace common {
class ScopesPanelWidget;
}

/// The Scopes panel: the video scopes of the frame the viewer renders, made when a timeline
/// first becomes current. The scopes run only while the panel is the visible tab of its
/// container.
class ScopesPanel : public TimelineFollowerPanel {
    Q_OBJECT

public:
    explicit ScopesPanel(QWidget* parent);
    ~ScopesPanel() override;

    void CurrentChanged(bool isCurrent) override;
    /// The scopes; null until a timeline was current.
    common::ScopesPanelWidget* Scopes() const;

protected:
    QWidget* CreateContent() override;
    void AttachContent(const std::shared_ptr<common::CommonModel>& model) override;
    void DetachContent() override;

private:
    QPointer<common::ScopesPanelWidget> m_scopes;
};

} // namespace kesp::ui
