#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {

struct HistogramEditor;

/// The histogram levels of a grading row: 25 properties of the row's effect instance (input
/// black and white, gamma, output black and white for RGB, red, green, blue and alpha), which
/// the editor writes itself. The histogram's drawing and its handles come later.
class HistogramLevelsWidget : public QWidget, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    explicit HistogramLevelsWidget(QWidget* parent = nullptr);
    ~HistogramLevelsWidget() override;

    /// Keeps the 25 keys in their order; refreshes when a model is attached.
    void SetPropertyNames(const HistogramEditor& editor);
    const std::vector<std::string>& Keys() const { return m_keys; }

    void SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect);
    std::shared_ptr<ledra::EffectInstance> Effect() const { return m_effect.lock(); }

    int RefreshCount() const { return m_refreshes; }

    void OnMessage(const Message& message) override;

private:
    void Refresh();

    std::vector<std::string> m_keys;
    std::weak_ptr<ledra::EffectInstance> m_effect;
    int m_refreshes = 0;
};

} // namespace kesp::ui::common
