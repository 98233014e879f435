#pragma once

#include "commands/particles/EmitterVariant.h"
#include "composition/rows/RowWidgets.h"
#include "engines/kivo/IntegerComboBox.h"

#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace kesp::pyxa {
class Deflector;
class EmitterShape;
class EmitterSystem;
class Force;
class ParticleTexture;
} // namespace kesp::pyxa

namespace kesp::ui::composition {

/// The row of a particle part whose type is picked from a list: a combo box of the types after
/// the row's title. Picking another type puts a new part of that type in place of the old one
/// on its owner, as one undo step; picking the current type does nothing. Nothing happens once
/// the model or the owner is gone.
class PartChoiceRowWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    /// The choices in the order shown: text (translated in `context`) and type code.
    using Choices = std::vector<std::pair<const char*, int>>;

    kivo::IntegerComboBox* Combo() const { return m_combo; }
    /// The combo box shows the part's type.
    void UpdateAll() override;
    void UpdateField(int field) override;
    /// The handler of a pick: a new part of type `value` when it is not the current type.
    void ChoiceChanged(int value);

protected:
    PartChoiceRowWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                        QWidget* parent, int field, const char* context, const Choices& choices);
    /// The current part's type; -1 once the owner is gone.
    virtual int CurrentType() const = 0;
    /// Pushes the command that gives the owner a new part of type `value`.
    virtual void Replace(const std::shared_ptr<CompositionModel>& model, int value) = 0;
    /// The object the row's owner ID names, of type `T`; null when the model holds another.
    template <class T>
    std::shared_ptr<T> Owner() const;
    /// Refills the list; the value shown stays when the new list holds it, and a combo that
    /// showed nothing still shows nothing. No pick is reported.
    void SetChoices(const char* context, const Choices& choices);

private:
    int m_field;
    QPointer<kivo::IntegerComboBox> m_combo;
};

/// "Layer" = 1 first, then "Cuboid" = 0.
class LayerPropertyTreeDeflectorShapeWidget : public PartChoiceRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeDeflectorShapeWidget(const std::shared_ptr<CompositionModel>& model,
                                          const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

protected:
    int CurrentType() const override;
    void Replace(const std::shared_ptr<CompositionModel>& model, int value) override;

private:
    std::weak_ptr<pyxa::Deflector> m_deflector;
};

/// "Global" = 0, "Cuboid" = 1.
class LayerPropertyTreeForceShapeWidget : public PartChoiceRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeForceShapeWidget(const std::shared_ptr<CompositionModel>& model,
                                      const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

protected:
    int CurrentType() const override;
    void Replace(const std::shared_ptr<CompositionModel>& model, int value) override;

private:
    std::weak_ptr<pyxa::Force> m_force;
};

/// "Direction" = 0, "Attraction" = 1, "Detraction" = 2, "Turbulence" = 3.
class LayerPropertyTreeForceStrategyWidget : public PartChoiceRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeForceStrategyWidget(const std::shared_ptr<CompositionModel>& model,
                                         const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

protected:
    int CurrentType() const override;
    void Replace(const std::shared_ptr<CompositionModel>& model, int value) override;

private:
    std::weak_ptr<pyxa::Force> m_force;
};

/// "Single" = 0, "Random" = 1, "Animated" = 2: how a particle texture picks its frame.
class FrameStrategyWidget : public PartChoiceRowWidget {
    Q_OBJECT

public:
    FrameStrategyWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                        QWidget* parent);

protected:
    int CurrentType() const override;
    void Replace(const std::shared_ptr<CompositionModel>& model, int value) override;

private:
    std::weak_ptr<pyxa::ParticleTexture> m_texture;
};

/// A part of an emitter or of a mobile emitter (its shape or its trajectory). The owner's own
/// row tells the two apart; a row under anything else is refused with std::runtime_error
/// "invalid emitter system type".
class EmitterPartChoiceRowWidget : public PartChoiceRowWidget {
    Q_OBJECT

public:
    /// True under an emitter, false under a mobile emitter.
    bool IsUnderRootEmitter() const { return m_underRoot; }

protected:
    EmitterPartChoiceRowWidget(const std::shared_ptr<CompositionModel>& model,
                               const std::shared_ptr<common::TreeItem>& row, QWidget* parent, int field);
    /// The owner as the particle commands take it; false once it is gone.
    bool LockOwner(common::EmitterVariant& owner) const;
    /// The owner; null once it is gone.
    std::shared_ptr<pyxa::EmitterSystem> Emitter() const;

private:
    bool m_underRoot = false;
    std::weak_ptr<pyxa::RootEmitterSystem> m_root;
    std::weak_ptr<pyxa::FreeEmitterSystem> m_mobile;
};

/// "Point" = 0, "Circle" = 1, "Quad" = 2, "Sphere" = 3, "Cube" = 4, and "Layer" = 5 under an
/// emitter only. A Point shape on an emitter whose trajectory is Explode or Implode also makes
/// the trajectory Random, in the same undo step.
class LayerPropertyTreeEmitterShapeWidget : public EmitterPartChoiceRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeEmitterShapeWidget(const std::shared_ptr<CompositionModel>& model,
                                        const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

protected:
    int CurrentType() const override;
    void Replace(const std::shared_ptr<CompositionModel>& model, int value) override;
};

/// "Cone" = 0, "Explode" = 1, "Implode" = 2, "Disc" = 3, "Random" = 4, "Target" = 5; without
/// Explode and Implode while the emitter's shape is a Point. The list follows the shape at each
/// press on the combo box.
class LayerPropertyTreeDirectionStrategyWidget : public EmitterPartChoiceRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeDirectionStrategyWidget(const std::shared_ptr<CompositionModel>& model,
                                             const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

    /// Fills the list for the owner's current shape.
    void UpdateChoices();
    /// The owner's shape; null once the owner is gone.
    std::shared_ptr<pyxa::EmitterShape> CurrentEmitterShape() const;
    /// A press on the combo box refills its list first; the press goes on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    int CurrentType() const override;
    void Replace(const std::shared_ptr<CompositionModel>& model, int value) override;
};

} // namespace kesp::ui::composition
