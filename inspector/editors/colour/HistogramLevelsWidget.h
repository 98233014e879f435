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

class InputLevels;
class OutputLevels;
struct HistogramEditor;

/// The levels of a grading row: an input strip (black, gamma, white) above an output bar (black,
/// white), bound to the five float properties of the channel the row's effect plug-in selects
/// (1 or 2 RGB, 3 red, 4 green, 5 blue, 6 alpha) among its 25 (per group: input black, input
/// white, input gamma, output black, output white). Every drag step is a merged property edit,
/// so a whole drag is one undo entry; undo, key frames, the playhead and the plug-in's channel
/// reach the widgets through the observed model's messages.
class HistogramLevelsWidget : public QWidget, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    explicit HistogramLevelsWidget(QWidget* parent = nullptr);
    ~HistogramLevelsWidget() override;

    /// Keeps the 25 keys in their order and binds the current channel's five; rereads the values
    /// when a model is attached.
    void SetPropertyNames(const HistogramEditor& editor);
    const std::vector<std::string>& Keys() const { return m_keys; }

    void SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect);
    std::shared_ptr<ledra::EffectInstance> Effect() const;

    InputLevels* Input() const;
    OutputLevels* Output() const;
    int Channel() const;
    /// The five keys bound now: input black, input white, input gamma, output black, output white.
    std::vector<std::string> BoundKeys() const;

    /// How often the widgets read all their values again (tests).
    int RefreshCount() const { return m_refreshes; }

    void OnMessage(const Message& message) override;

protected:
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

private:
    void Reset();

    struct Private;
    std::unique_ptr<Private> d;
    std::vector<std::string> m_keys;
    int m_refreshes = 0;
};

} // namespace kesp::ui::common
