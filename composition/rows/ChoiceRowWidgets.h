#pragma once

#include "composition/rows/RowWidgets.h"
#include "engines/kivo/IntegerComboBox.h"

#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace kesp::pyxa {
class Deflector;
class Force;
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

} // namespace kesp::ui::composition
