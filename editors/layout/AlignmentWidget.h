#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QWidget>

namespace kesp::ui::common {

/// The alignment editor of the selected layers or clips. So far an empty observer of a timeline
/// model; the operations it offers are in AlignOperations.
class AlignmentWidget : public QWidget, public common::ModelObserverAdaptor<common::TimelineModel> {
    Q_OBJECT

public:
    explicit AlignmentWidget(QWidget* parent);
    ~AlignmentWidget() override;

    void OnMessage(const common::Message& message) override;
};

} // namespace kesp::ui::common
