#pragma once

#include "shell/TimelineFollowerPanel.h"

#include <QPointer>

namespace kesp::ui {

namespace common {
class Preview360VideoPanelWidget;
}

/// The 360 Viewer panel: the active viewer's frame seen from inside a 360-degree video, made when
/// a timeline first becomes current.
class Preview360Panel : public TimelineFollowerPanel {
    Q_OBJECT

public:
    explicit Preview360Panel(QWidget* parent);
    ~Preview360Panel() override;

    void BeforeMove() override;
    void AfterMove() override;
    void BeforeUndock() override;
    void AfterUndock() override;
    /// The preview's panel widget; null until a timeline was current.
    common::Preview360VideoPanelWidget* Preview() const;

protected:
    QWidget* CreateContent() override;
    void AttachContent(const std::shared_ptr<common::CommonModel>& model) override;

private:
    void SetPainting(bool enabled);

    QPointer<common::Preview360VideoPanelWidget> m_preview;
};

} // namespace kesp::ui
