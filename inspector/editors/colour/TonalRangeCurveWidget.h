#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "qvtl/matl/QvPoint.h"

#include <QWidget>

#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kesp::ledra {
class EffectInstance;
class MotionPath;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CurveWidget;

/// The row editor of a curves effect's curve: the curve of the effect's selected channel
/// ("channels") in a curve widget, with two preset buttons beneath. Every gesture of the curve
/// widget becomes one "Edit Curve" undo step; a preset is one step of its own. It follows undo,
/// key frame edits, channel changes and playhead moves through its timeline model's messages.
/// The first edit of a channel turns its switch on (no undo step: undoing the edit leaves it on).
/// Without its effect (deleted under it) or a model the plot is empty and gestures do nothing.
class TonalRangeCurveWidget : public QWidget, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    /// The side of the square editor in its two sizes.
    static constexpr int LargeSide = 512;
    static constexpr int NormalSide = 256;

    explicit TonalRangeCurveWidget(QWidget* parent = nullptr);
    ~TonalRangeCurveWidget() override;

    /// Large: a 512 x 512 editor with a 483 x 488 curve; else 256 x 256 with 227 x 232.
    void SetLarge(bool large);
    bool IsLarge() const { return m_large; }

    /// Keeps a weak reference; nothing is read until a model is attached.
    void SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect);
    std::shared_ptr<ledra::EffectInstance> Effect() const { return m_effect.lock(); }

    CurveWidget* Curve() const { return m_curvesWidget; }
    /// How often the curve or its frame was read again (tests).
    int RefreshCount() const { return m_refreshes; }

    /// The gestures of the curve widget; each pushes one command on the model.
    void InsertPoint(const std::shared_ptr<ledra::PathPoint>& point);
    void MovePoint(const std::shared_ptr<ledra::PathPoint>& point, const QPointF& target);
    void RemovePoint(const std::shared_ptr<ledra::PathPoint>& point);

    void ApplyDefaultPreset();
    void ApplySCurvePreset();

    void OnMessage(const Message& message) override;

protected:
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

private:
    void SetupUi();
    int Channel() const;
    std::shared_ptr<ledra::MotionPath> CurvePath() const;
    void EnableChannel(const std::shared_ptr<TimelineModel>& model);
    int Frame(const TimelineModel& model) const;
    void RefreshCurve();
    void RefreshTime();
    void ApplyPreset(const QString& text, const std::vector<qvtl::matl::QvPoint<2, float>>& points);

    QVBoxLayout* m_verticalLayout = nullptr;
    CurveWidget* m_curvesWidget = nullptr;
    QWidget* m_horizontalWidget = nullptr;
    QHBoxLayout* m_presetLayout = nullptr;
    QLabel* m_presetLabel = nullptr;
    QToolButton* m_presetButton2 = nullptr;
    QToolButton* m_presetButton1 = nullptr;
    bool m_large = false;
    int m_refreshes = 0;
    std::weak_ptr<ledra::EffectInstance> m_effect;
    std::vector<qvtl::matl::QvPoint<2, float>> m_defaultPreset;
    std::vector<qvtl::matl::QvPoint<2, float>> m_sCurvePreset;
};

} // namespace kesp::ui::common
