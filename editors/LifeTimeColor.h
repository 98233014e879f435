#pragma once

#include "common/ModelObserverAdaptor.h"
#include "editors/CompositionModelObserver.h"
#include "editors/OverlifeTarget.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <string>

namespace kesp::ui::common {
class ColorGradientWidget;
class LabelScrubber;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

class CompositionModel;

/// The colour and the alpha of a particle over its life: the keyframes of "colorOverlife" or
/// "alphaOverlife" as the stops of a gradient bar (life 10 x location), with the engine's
/// colour settings of that channel (type, mix, loops, keyframes only). Every change is an undo
/// step, except the live loop preview and the keyframe seeded into a property without any.
class LifeTimeColor : public QWidget, public CompositionModelObserver {
    Q_OBJECT
    Q_INTERFACES(kesp::ui::composition::CompositionModelObserver)

public:
    LifeTimeColor();
    ~LifeTimeColor() override;

    /// The object edited; the panel assigns it.
    OverlifeTarget& Target();

    void OnMessage(const common::Message& message) override;

    /// The two gradients and the controls, for the panel and the tests.
    common::ColorGradientWidget* ColorGradient() const;
    common::ColorGradientWidget* AlphaGradient() const;
    QWidget* TypeBox() const;
    QWidget* MixBox() const;
    common::LabelScrubber* LoopScrubber() const;
    QWidget* UseKeyBox() const;
    QWidget* MixLabel() const;
    QWidget* LoopLabel() const;
    QWidget* UseKeyLabel() const;

public slots:
    void SlotListSelectionChanged(std::string propertyKey);
    void SlotTypeChanged(int index);
    void SlotMixChanged(int index);
    void SlotLoopValueChanged(int32_t notifyChangedType);
    void SlotLoopEditingFinished();
    void SlotUseKeyCheckBoxChanged(bool checked);
    void SlotColorChanged(QColor color, int32_t index);
    void SlotInsertStop(int32_t index, QColor color);
    void SlotDeleteStop(int32_t index);
    void SlotMoveStop(int32_t prevIndex, int32_t newIndex);

private:
    void Refresh();
    void RebuildGradient();
    void UpdateControlsForType(int type);
    void SeedKeyFrame();
    void ClearLocation(int location);
    void PushField(int colorField, const boost::any& value, const boost::any& old);
    bool Ready() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
