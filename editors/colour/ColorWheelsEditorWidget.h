#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {

struct ColorCorrectionWheelsEditor;

/// The colour-correction wheels of a grading row: twelve properties of the row's effect
/// instance, each shown as one component of the wheels, which the editor writes itself. The
/// wheels' drawing and dragging come later.
class ColorWheelsEditorWidget : public QWidget, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    /// A property key with the wheel component that shows it.
    using KeyComponent = std::pair<std::string, int>;

    explicit ColorWheelsEditorWidget(QWidget* parent = nullptr);
    ~ColorWheelsEditorWidget() override;

    /// Keeps the twelve keys: the first four as components 0–3, the next four as 5–8, the last
    /// four as 10–13; refreshes when a model is attached.
    void SetPropertyNames(const ColorCorrectionWheelsEditor& editor);
    const std::vector<KeyComponent>& Keys() const { return m_keys; }

    void SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect);
    std::shared_ptr<ledra::EffectInstance> Effect() const { return m_effect.lock(); }

    /// How often the wheels read their values again (tests).
    int RefreshCount() const { return m_refreshes; }

    void OnMessage(const Message& message) override;

private:
    void Refresh();

    std::vector<KeyComponent> m_keys;
    std::weak_ptr<ledra::EffectInstance> m_effect;
    int m_refreshes = 0;
};

} // namespace kesp::ui::common
