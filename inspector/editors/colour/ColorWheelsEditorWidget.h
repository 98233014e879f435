#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QWidget>

class QAbstractItemModel;

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::kivo {
class DoubleEditorWidget;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {

class ColorWheelWidget;
struct ColorCorrectionWheelsEditor;

/// The colour-correction wheels of a grading row: highlights, midtones and shadows wheels, each
/// with its strength "S" and lightness "L", bound to twelve float properties of the row's effect
/// instance (per wheel: hue, wheel strength, strength, lightness). Every change by the user is a
/// merged property edit, so a whole drag is one undo entry; undo, key frames and the playhead
/// reach the controls through the observed model's messages.
class ColorWheelsEditorWidget : public QWidget, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    /// A property key with the model row that shows it.
    using KeyComponent = std::pair<std::string, int>;

    explicit ColorWheelsEditorWidget(QWidget* parent = nullptr);
    ~ColorWheelsEditorWidget() override;

    /// Keeps the twelve keys: the first four in rows 0–3, the next four in 5–8, the last four in
    /// 10–13; rereads the values when a model is attached.
    void SetPropertyNames(const ColorCorrectionWheelsEditor& editor);
    const std::vector<KeyComponent>& Keys() const { return m_keys; }

    void SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect);
    std::shared_ptr<ledra::EffectInstance> Effect() const;

    /// The highlights (0), midtones (1) and shadows (2) wheel and its "S" and "L" editors.
    ColorWheelWidget* Wheel(int wheel) const;
    kivo::DoubleEditorWidget* StrengthEditor(int wheel) const;
    kivo::DoubleEditorWidget* LightnessEditor(int wheel) const;
    /// The list model the controls are bound to (15 rows).
    QAbstractItemModel* ValuesModel() const;

    /// How often the controls read all their values again (tests).
    int RefreshCount() const { return m_refreshes; }

    void OnMessage(const Message& message) override;

protected:
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Reset();
    void RefreshGradient(int wheel);
    void ReadEditors(int wheel);

    struct Private;
    std::unique_ptr<Private> d;
    std::vector<KeyComponent> m_keys;
    int m_refreshes = 0;
};

} // namespace kesp::ui::common
