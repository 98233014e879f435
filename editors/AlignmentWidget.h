#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QWidget>

namespace kesp::ui::common {

/// The alignment editor of the selected layers or clips. So far an empty observer of a timeline
/// model.
class AlignmentWidget : public QWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    explicit AlignmentWidget(QWidget* parent);
    ~AlignmentWidget() override;

    void OnMessage(const common::Message& message) override;
};

} // namespace kesp::ui::common
