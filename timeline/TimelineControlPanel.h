#pragma once

#include "common/ModelObserverAdaptor.h"
#include "qvtl/QvID.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QToolButton;

namespace kesp::ui::common {

class ShortcutsController;

/// The controls of the current timeline's selected object. So far it observes a timeline model
/// and carries its pin button ("toolButtonPin", checkable), with which the controls panel stops
/// following the current timeline.
class TimelineControlPanel : public QWidget, public ModelObserverAdaptor<CommonModel> {
    Q_OBJECT

public:
    TimelineControlPanel(const qvtl::QvID& panelId, const std::shared_ptr<ShortcutsController>& shortcuts,
                         QWidget* parent);
    ~TimelineControlPanel() override;

    QToolButton* PinButton() const;
    /// Dispatches an empty selection (kind 1000, null identifier) to the observed model.
    void NotifyEmptySelection();

    void OnMessage(const Message& message) override;

private:
    QPointer<QToolButton> m_pin;
};

} // namespace kesp::ui::common
