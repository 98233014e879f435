#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QAbstractItemModel>
#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// The alignment editor of the selected layers: six buttons align them by an edge or centre to
/// the selection's box or the frame, six space three or more evenly. One undo entry per press.
class AlignmentWidget : public QWidget, public common::ModelObserverAdaptor<common::TimelineModel> {
    Q_OBJECT

public:
    explicit AlignmentWidget(QWidget* parent);
    ~AlignmentWidget() override;

    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

    /// The settings model behind the controls (rows: align enabled, distribute enabled, align to).
    QAbstractItemModel* SettingsModel() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
