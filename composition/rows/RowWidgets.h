#pragma once

#include "inspector/PropertyTreeWidget.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <string>

class QToolButton;

namespace kesp::ledra {
class AbstractLayer;
class EffectInstance;
class Mask;
class AssetList;
class Model3DAnimationAssetInstance;
class Model3DAssetInstance;
class Model3DTransformNode;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {
class LayerComboBox;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

class CompositionModel;

/// The tag behind a 3D model animation's name: "[Offline]" when its asset is offline,
/// "[Vertex Mismatch]" when it cannot play together with the model instance's first online
/// animation, "[Material Mismatch]" when the model's materials cannot follow its meshes, else
/// empty.
QString Model3DAnimationNameSuffix(const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation,
                                   const std::shared_ptr<ledra::Model3DAssetInstance>& modelInstance,
                                   const ledra::AssetList& assets);

/// Adds a group's "+" button at the row's end: no focus, its tool tip, the plus icon; with `plain`
/// it draws no background.
QToolButton* AddRowInsertButton(common::PropertyTreeWidget& row, const QString& toolTip, bool plain);

/// A row widget of the composite-shot tree that shows its row's label. The rows whose own
/// controls come with their subsystems start as this.
class LabelledRowWidget : public common::PropertyTreeWidget {
    Q_OBJECT

public:
    LabelledRowWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                      QWidget* parent, int parts = PartLabel);
    ~LabelledRowWidget() override;

    /// Empty once the model is gone.
    std::shared_ptr<CompositionModel> Model() const { return m_model.lock(); }
    /// The label follows the row's label.
    void UpdateAll() override;

protected:
    /// The layer a group row stands under (the row's owner); null when the owner is no layer.
    std::shared_ptr<ledra::AbstractLayer> OwnerLayer() const;
    /// Adds a group's "+" button at the row's end: no focus, its tool tip, the plus icon; with
    /// `plain` it draws no background.
    QToolButton* AddInsertButton(const QString& toolTip, bool plain);

private:
    std::weak_ptr<CompositionModel> m_model;
};

/// The group row of a layer's effects, geometry effects or behaviours: its "+" prepares the
/// document's effect menu for the composite shot with the group's categories, opens it and makes
/// the layer the selection; the effect the user picks there is inserted by the composite-shot
/// panel into the selected layers.
class LayerEffectGroupRowWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    enum Group { GroupDazezov, GroupGeometry, GroupBehaviors };

    LayerEffectGroupRowWidget(const std::shared_ptr<CompositionModel>& model,
                              const std::shared_ptr<common::TreeItem>& row, QWidget* parent, Group group,
                              const QString& toolTip);
    QToolButton* InsertButton() const { return m_button; }
    /// The category codes the menu is prepared with for this layer.
    QList<int> Categories() const;

private:
    void InsertEffect();

    Group m_group;
    std::weak_ptr<ledra::AbstractLayer> m_layer;
    QToolButton* m_button = nullptr;
};

class LayerPropertyTreeEffect2DGroupWidget : public LayerEffectGroupRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeEffect2DGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                         const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

class LayerPropertyTreeGeometryDazezovGroupWidget : public LayerEffectGroupRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeGeometryDazezovGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                                const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

class LayerPropertyTreeBehaviorDazezovGroupWidget : public LayerEffectGroupRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeBehaviorDazezovGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                                const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
};

/// A row whose combo box picks a parent layer: a 3D model transform node's ("parentLayerID" of
/// the node) or a clip window's ("clipWindowParentLayerID" of its layer). The combo lists the
/// layers of the row's composite shot; a choice is one undoable command.
class ParentLayerRowWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    ~ParentLayerRowWidget() override;

    common::LayerComboBox* Combo() const;
    /// Brings the combo to the current parent.
    void UpdateAll() override;
    /// The combo shows the current parent when `key` is the row's property.
    void UpdateProperty(const std::string& key) override;
    /// Refills the combo with the shot's layers (after a layer was added, removed or renamed).
    void UpdateParentLayers();

protected:
    ParentLayerRowWidget(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row,
                         QWidget* parent, const char* key);
    void Initialize();
    /// The layer whose rows hold this row; null once gone.
    virtual std::shared_ptr<ledra::AbstractLayer> OwningLayer() const = 0;
    /// The manager that holds the row's property; null once gone.
    virtual std::shared_ptr<ledra::PropertyManager> Properties() const = 0;
    virtual void PushParent(const std::shared_ptr<ledra::AbstractLayer>& layer) = 0;

private:
    void OnLayerChanged(const std::shared_ptr<ledra::AbstractLayer>& layer);

    const char* m_key;
    QPointer<common::LayerComboBox> m_combo;
};

/// The row of a 3D model's transform node.
class Model3DTransformNodeWidget : public ParentLayerRowWidget {
public:
    /// boost::bad_any_cast when the row's object is not a transform node.
    Model3DTransformNodeWidget(const std::shared_ptr<CompositionModel>& model,
                               const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

protected:
    std::shared_ptr<ledra::AbstractLayer> OwningLayer() const override;
    std::shared_ptr<ledra::PropertyManager> Properties() const override;
    void PushParent(const std::shared_ptr<ledra::AbstractLayer>& layer) override;

private:
    std::weak_ptr<ledra::Model3DTransformNode> m_node;
};

/// The clip-window row of a 3D model layer.
class Model3DClipWindowWidget : public ParentLayerRowWidget {
public:
    Model3DClipWindowWidget(const std::shared_ptr<CompositionModel>& model,
                            const std::shared_ptr<common::TreeItem>& row, QWidget* parent);

protected:
    std::shared_ptr<ledra::AbstractLayer> OwningLayer() const override { return m_layer.lock(); }
    std::shared_ptr<ledra::PropertyManager> Properties() const override;
    void PushParent(const std::shared_ptr<ledra::AbstractLayer>& layer) override;

private:
    std::weak_ptr<ledra::AbstractLayer> m_layer;
};

/// The clip-window row of a 3D effect layer.
class Effect3DClipWindowWidget : public Model3DClipWindowWidget {
public:
    using Model3DClipWindowWidget::Model3DClipWindowWidget;

protected:
    void PushParent(const std::shared_ptr<ledra::AbstractLayer>& layer) override;
};

/// The row widget of a 3D model animation instance: its name in an editable field.
class Model3DAnimationAssetInstanceWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    Model3DAnimationAssetInstanceWidget(const std::shared_ptr<CompositionModel>& model,
                                        const std::shared_ptr<common::TreeItem>& row, QWidget* parent);
    void UpdateAll() override;
    void UpdateField(int field) override;
    /// A new name in the field is one undoable change of field 9701; the same name changes
    /// nothing. Nothing once the model or the animation is gone.
    void CommitName();
    /// The tag is recomputed when this animation is one of the model instance's.
    void OnUpdateNameSuffix(const std::shared_ptr<ledra::Model3DAssetInstance>& modelInstance);
    /// The tag shown behind the name: "[Offline]", "[Vertex Mismatch]", "[Material Mismatch]"
    /// or empty, as the last refresh found it.
    const QString& Suffix() const { return m_suffix; }

private:
    std::weak_ptr<ledra::Model3DAnimationAssetInstance> m_animation;
    QString m_suffix;
};

} // namespace kesp::ui::composition
