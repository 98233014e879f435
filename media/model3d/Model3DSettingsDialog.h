#pragma once

#include "widgets/KespDialog.h"

#include <QFutureWatcher>

#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace kesp::ledra {
class Model3DAsset;
class Model3DImportOptions;
using Model3DAssetPtr = std::shared_ptr<Model3DAsset>;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;
class Model3DAdvancedPane;
class Model3DGroupsPane;
class Model3DMaterialsTree;
class Model3DViewer;

/// "3D Model Properties": a 3D model asset beside its live preview, with the tabs "Groups",
/// "Materials" and "Advanced", the name ("lineEditName"), a read-only path ("lineEditPath") and
/// the buttons Cancel ("toolButtonCancel"), "Import Maps" ("sendMapsToMediaBinToolButton") and
/// OK ("toolButtonOK").
///
/// Import mode (the default): `LoadModel` reads the file on Qt's global thread pool while the
/// dialog stays responsive; a failed read closes the dialog and emits `Error`, and OK emits
/// `ModelLoaded` with the loaded asset. Edit mode (`SetImportMode(false)`, then `SetAsset`):
/// the panes edit a copy, and OK emits `ModelEdited` when the copy differs from the asset.
/// Nothing is recorded for undo inside the dialog.
class Model3DSettingsDialog : public KespDialog {
    Q_OBJECT

public:
    Model3DSettingsDialog(const std::shared_ptr<CommonModel>& model, QWidget* parent);
    ~Model3DSettingsDialog() override;

    void SetImportMode(bool importMode);
    bool IsImportMode() const;
    /// Reads the model at `path` under `options` in the background: the path (native
    /// separators) and the file name (selected) show at once, the busy cursor until the read
    /// ends. Started once per dialog.
    void LoadModel(const QString& path, const std::shared_ptr<ledra::Model3DImportOptions>& options);
    /// The same as `LoadModel`.
    void StartImport(const QString& path, const std::shared_ptr<ledra::Model3DImportOptions>& options)
    {
        LoadModel(path, options);
    }
    /// Edits a copy of `asset`: its name (selected), OK enabled, "Import Maps" enabled when
    /// `HasOverrideTextureMaps` holds for `asset`.
    void SetAsset(const ledra::Model3DAssetPtr& asset);
    /// Whether a read started by `LoadModel` is still going on.
    bool IsLoading() const;

    void done(int result) override;

    /// Whether a material marked "Override Material" has a file in its diffuse, specular,
    /// normal or bump map.
    static bool HasOverrideTextureMaps(const ledra::Model3DAssetPtr& asset);

    /// Edit mode: the asset being edited; import mode: null.
    const ledra::Model3DAssetPtr& ReferenceAsset() const;
    /// The asset the panes and the preview edit; null until a read has finished or `SetAsset`.
    const ledra::Model3DAssetPtr& WorkingAsset() const;

    QTabWidget* Tabs() const;
    Model3DAdvancedPane* AdvancedPane() const;
    Model3DGroupsPane* GroupsPane() const;
    Model3DMaterialsTree* MaterialsTree() const;
    Model3DViewer* Viewer() const;
    QLabel* PathLabel() const;
    QLineEdit* PathEdit() const;
    QLineEdit* NameEdit() const;

signals:
    void ModelEdited(ledra::Model3DAssetPtr oldAsset, ledra::Model3DAssetPtr newAsset);
    void ModelLoaded(kesp::ledra::Model3DAssetPtr model3DAsset);
    /// The background read failed; the dialog has closed itself.
    void Error();
    void SignalSendMapsToMediaBin(ledra::Model3DAssetPtr newAsset);

public slots:
    void SlotSendMapsToMediaBin();

private:
    void LoadFinished();
    void FeedPanes();
    void RefreshImportMaps();
    void NameValidityChanged(bool isValid);
    bool SameAsReference() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
