#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QWidget>

#include <memory>

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The curve editor of a tonal-range curves row. It follows its timeline model and writes the
/// curves of its effect instance itself; the drawing and the editing of the curves come later.
/// It has two fixed sizes, large and normal, fitting rows one pixel taller.
class TonalRangeCurveWidget : public QWidget, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    /// The side of the square editor in its two sizes.
    static constexpr int LargeSide = 512;
    static constexpr int NormalSide = 256;

    explicit TonalRangeCurveWidget(QWidget* parent = nullptr);
    ~TonalRangeCurveWidget() override;

    void SetLarge(bool large);
    bool IsLarge() const { return m_large; }

    void SetEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect);
    std::shared_ptr<ledra::EffectInstance> EffectInstance() const { return m_effect.lock(); }

    void OnMessage(const Message& message) override;

private:
    bool m_large = false;
    std::weak_ptr<ledra::EffectInstance> m_effect;
};

} // namespace kesp::ui::common
