#pragma once

#include "composition/rows/RowWidgets.h"

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <string>

namespace kesp::ledra {
class Model3DAssetInstance;
class Model3DMaterialOverride;
class Tracker;
} // namespace kesp::ledra

namespace kesp::pyxa {
class Deflector;
class Force;
class FreeEmitterSystem;
class ParticleSystem;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::composition {

/// The row of a named object of the composite-shot tree: its name in place-editable text. A
/// different name committed (Return or leaving the field) is one undoable change of the object's
/// name field; the same name records nothing. The text is taken as it stands, an empty one too.
/// Nothing happens once the model or the object is gone.
class NamedObjectRowWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    ~NamedObjectRowWidget() override;

    int NameField() const { return m_field; }
    /// The name (the row's name field).
    void UpdateAll() override;
    /// The name for the row's name field; other fields change nothing.
    void UpdateField(int field) override;

protected:
    /// `object` gives the held object (empty once gone) and `name` its name.
    NamedObjectRowWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                         QWidget* parent, int kind, int field, std::function<boost::any()> object,
                         std::function<std::wstring()> name);

    /// The row's object as the model holds it: boost::bad_any_cast when it is not a `T`.
    template <class T>
    static std::shared_ptr<T> RowObject(const std::shared_ptr<CompositionModel>& model,
                                        const std::shared_ptr<common::TreeItem>& row);

    void SetObject(std::function<boost::any()> object, std::function<std::wstring()> name)
    {
        m_object = std::move(object);
        m_name = std::move(name);
    }

private:
    void NameEditingFinished();

    int m_kind;
    int m_field;
    std::function<boost::any()> m_object;
    std::function<std::wstring()> m_name;
};

/// A 3D model instance's row. boost::bad_any_cast from the constructor when the row's object is of another class.
class Model3DAssetInstanceWidget : public NamedObjectRowWidget {
    Q_OBJECT

public:
    Model3DAssetInstanceWidget(const std::shared_ptr<CompositionModel>& model,
                               const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

/// A material override's row. boost::bad_any_cast from the constructor when the row's object is of another class.
class Model3DMaterialOverrideWidget : public NamedObjectRowWidget {
    Q_OBJECT

public:
    Model3DMaterialOverrideWidget(const std::shared_ptr<CompositionModel>& model,
                                  const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

/// A force's row. boost::bad_any_cast from the constructor when the row's object is of another class.
class LayerPropertyTreeForceWidget : public NamedObjectRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeForceWidget(const std::shared_ptr<CompositionModel>& model,
                                 const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

/// A deflector's row; it keeps its deflector alive. boost::bad_any_cast from the constructor when the row's object is
/// of another class.
class LayerPropertyTreeDeflectorWidget : public NamedObjectRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeDeflectorWidget(const std::shared_ptr<CompositionModel>& model,
                                     const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

/// An emitter's row. boost::bad_any_cast from the constructor when the row's object is of another class.
class LayerPropertyTreeEmitterSystemWidget : public NamedObjectRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeEmitterSystemWidget(const std::shared_ptr<CompositionModel>& model,
                                         const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

/// A tracker's row. boost::bad_any_cast from the constructor when the row's object is of another class.
class TrackerWidget : public NamedObjectRowWidget {
    Q_OBJECT

public:
    TrackerWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                  QWidget* parent);
};

/// A particle system's row. boost::bad_any_cast from the constructor when the row's object is of another class.
class LayerPropertyTreeParticleSystemWidget : public NamedObjectRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeParticleSystemWidget(const std::shared_ptr<CompositionModel>& model,
                                          const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

/// A mobile emitter's row. boost::bad_any_cast from the constructor when the row's object is of another class.
class FreeEmitterSystemWidget : public NamedObjectRowWidget {
    Q_OBJECT

public:
    FreeEmitterSystemWidget(const std::shared_ptr<CompositionModel>& model,
                            const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

} // namespace kesp::ui::composition
