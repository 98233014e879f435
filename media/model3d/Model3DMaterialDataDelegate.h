#pragma once

#include "media/model3d/Model3DMaterialItemModel.h"

#include <QObject>

#include <map>
#include <memory>
#include <unordered_map>

namespace kesp::ledra {
class Model3DAsset;
class Model3DMaterial;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// Stands behind one material of the 3D model the dialog edits: builds the material's rows (a
/// group row named after it and its 37 field rows with their editors), reads the live material
/// and the snapshot taken at construction, writes edits straight into the live material
/// (nothing is recorded for undo), relinks its texture files and shows only the rows of its
/// illumination model. GUI thread.
class Model3DMaterialDataDelegate : public QObject, public Model3DMaterialItemModel::DataDelegate {
    Q_OBJECT
    Q_INTERFACES(kesp::ui::common::Model3DMaterialItemModel::DataDelegate)

public:
    using Value = Model3DMaterialItemModel::Value;

    /// `model` is held weakly and reached only when a texture file is written.
    Model3DMaterialDataDelegate(const std::shared_ptr<CommonModel>& model,
                                const std::shared_ptr<ledra::Model3DAsset>& asset,
                                const std::shared_ptr<ledra::Model3DMaterial>& material);
    ~Model3DMaterialDataDelegate() override;

    std::shared_ptr<TreeItem> RootItem() override;
    Value Data(int field, int role) override;
    Value Default(int field, int role) override;
    bool SetData(int field, int role, const Value& value) override;
    /// Whether any value of the live material differs from the snapshot.
    bool IsModified() override;
    bool Validate(QStringList* warnings) override;

    const std::shared_ptr<ledra::Model3DMaterial>& Material() const;

    /// The field ids whose row visibility follows the illumination model.
    static const std::vector<int>& ModelDependentFields();

signals:
    void VisibilityChanged();
    void UpdateView();
    void UpdateEditors();
    void SignalMaterialOverrideChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
