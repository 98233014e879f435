#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QAbstractItemModel>
#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// The numeric transform editor of the selected layers: the reference point of their box in
/// frame pixels (X, Y), the box's Width and Height, a link that keeps them in proportion, the
/// reference point's place on the box, and mirror and quarter-turn buttons. Every edit goes
/// through the property editing service, one undo entry per click, scrub or typed run.
class TransformWidget : public QWidget, public common::ModelObserverAdaptor<common::TimelineModel> {
    Q_OBJECT

public:
    explicit TransformWidget(QWidget* parent);
    ~TransformWidget() override;

    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

    /// The settings model behind the controls (seven rows: direction, X, Y, Width, Height,
    /// linked, enabled).
    QAbstractItemModel* SettingsModel() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
