#pragma once

#include "common/ModelObserverAdaptor.h"
#include "shell/AbstractPanel.h"
#include "shell/PanelTypes.h"
#include "shell/WindowSystemModel.h"

#include <QPointer>

#include <memory>

class QBoxLayout;

namespace kesp::ui {

/// A panel whose content shows the current timeline: the content is created when a timeline it
/// follows first becomes current, attached to that timeline's model and shown; with no such
/// timeline it is detached and hidden, never deleted. It follows each announced change of the
/// current timeline and re-evaluates when it becomes active (a real activation only builds
/// missing content; loading a layout, where no active panel is given, always re-evaluates).
class TimelineFollowerPanel : public AbstractPanel, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    ~TimelineFollowerPanel() override;

    QString Title() const override;
    QString HelpPage() const override;
    void ActiveChanged(bool isActive, AbstractPanel* activePanel) override;
    void OnMessage(const common::Message& message) override;

    /// Brings the content in line with the current timeline.
    void FollowCurrentTimeline();
    /// The content; null until first needed.
    QWidget* Content() const;

protected:
    /// `followedKinds` is a CurrentTimeline::Kinds value; `spacing` -1 takes the style's.
    TimelineFollowerPanel(common::PanelType type, int followedKinds, QWidget* parent, int spacing = 0);

    QBoxLayout* Box() const;
    /// Creates the content with the panel as parent.
    virtual QWidget* CreateContent() = 0;
    virtual bool ContentIsFocusProxy() const { return true; }
    /// Attaches the content to the model and shows it.
    virtual void AttachContent(const std::shared_ptr<common::CommonModel>& model);
    /// Detaches the content from its model and hides it.
    virtual void DetachContent();

private:
    const PanelTypeInfo& m_info;
    const int m_followedKinds;
    QBoxLayout* m_box = nullptr;
    QPointer<QWidget> m_content;
};

} // namespace kesp::ui
