#pragma once

#include "composition/rows/RowWidgets.h"
#include "qvtl/QvID.h"

#include <memory>

class QToolButton;

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::pyxa {
class Particle3DEffect;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::composition {

/// The group row of a particle effect's list (emitters, deflectors, forces, mobile emitters,
/// particle systems): its "+" makes a new member at the end of the list as one undo step, then
/// selects the new object and opens its row. Nothing happens once the model or the list's owner
/// is gone.
class ParticleGroupRowWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    QToolButton* InsertButton() const { return m_button; }

protected:
    ParticleGroupRowWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                           QWidget* parent, const QString& toolTip);
    /// The object the row's owner ID names in the model, of the type `T`; null when there is none.
    template <class T>
    std::shared_ptr<T> Owner() const;
    /// Makes the object of `kind` the selection and opens its row.
    void SelectAndExpand(int kind, const qvtl::QvID& id) const;
    virtual void Insert() = 0;

private:
    QToolButton* m_button = nullptr;
};

class EmitterSystemGroupWidget : public ParticleGroupRowWidget {
    Q_OBJECT

public:
    EmitterSystemGroupWidget(const std::shared_ptr<CompositionModel>& model,
                             const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

private:
    void Insert() override;
    std::weak_ptr<pyxa::Particle3DEffect> m_effect;
};

class DeflectorGroupWidget : public ParticleGroupRowWidget {
    Q_OBJECT

public:
    DeflectorGroupWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                         QWidget* parent);

private:
    void Insert() override;
    std::weak_ptr<pyxa::Particle3DEffect> m_effect;
};

class ForceGroupWidget : public ParticleGroupRowWidget {
    Q_OBJECT

public:
    ForceGroupWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                     QWidget* parent);

private:
    void Insert() override;
    std::weak_ptr<pyxa::Particle3DEffect> m_effect;
};

class FreeEmitterSystemGroupWidget : public ParticleGroupRowWidget {
    Q_OBJECT

public:
    FreeEmitterSystemGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                 const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

private:
    void Insert() override;
    std::weak_ptr<pyxa::RootEmitterSystem> m_emitter;
};

/// The particle systems of an emitter or of a mobile emitter: the owner is found at each click.
class LayerPropertyTreeParticleGroupWidget : public ParticleGroupRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeParticleGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                         const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

private:
    void Insert() override;
};

/// The group row of a layer's trackers: its "+" adds a tracker after the layer's last one as one
/// undo step ("Add Tracker"), selects it, opens its row and brings up the tracking panel with
/// the layer viewer current. A layer without video gets a warning and no tracker.
class TrackerGroupWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    TrackerGroupWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                       QWidget* parent);
    QToolButton* InsertButton() const { return m_button; }

private:
    void AddTracker();

    std::weak_ptr<ledra::AbstractLayer> m_layer;
    QToolButton* m_button = nullptr;
};

} // namespace kesp::ui::composition
