#pragma once

#include "common/AssetInfo.h"
#include "widgets/KespDialog.h"

#include <QFutureWatcher>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kesp::ledra {
class CompositionAsset;
class ImageAsset;
class MediaAsset;
class Model3DAsset;
class Model3DImportOptions;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;
class KespDocument;
class Model3DAdvancedPane;
class Model3DGroupsPane;
class Model3DMaterialsTree;
class Model3DViewer;

/// "3D Model Properties": the tabs "Groups", "Materials" and "Advanced", the model's name
/// ("nameEdit"), a read-only "Path:" field ("pathEdit", its label "pathLabel") and the buttons
/// "Import Maps" ("importMapsButton"), Cancel ("cancelButton") and OK ("okButton"). Editing an
/// existing asset (`LoadAsset`) works on a copy; OK writes the name into the copy and emits
/// `ModelEdited` when the copy differs from the asset. "Import Maps" emits
/// `SignalSendMapsToMediaBin` with the copy. Importing a new model is the dialog's other use:
/// its flag is true until cleared (`SetImporting`); `StartImport` reads the file on the global
/// thread pool while the dialog shows, and OK names the loaded model and emits `ModelLoaded`.
class Model3DSettingsDialog : public KespDialog {
    Q_OBJECT

public:
    Model3DSettingsDialog(const std::shared_ptr<CommonModel>& model, QWidget* parent);
    ~Model3DSettingsDialog() override;

    bool IsImporting() const { return m_importing; }
    void SetImporting(bool importing) { m_importing = importing; }

    /// Shows an existing asset: its name (selected), the asset as the reference and a copy of
    /// it as the working asset, OK enabled, "Import Maps" enabled when a material marked as
    /// override has a map in the diffuse, specular, bump or normal slot.
    void LoadAsset(const std::shared_ptr<ledra::Model3DAsset>& asset);
    /// Reads the model at `path` under `options` on the global thread pool: the path (native
    /// separators) and the file name (selected) show at once, the busy cursor until the read
    /// ends. A model read becomes the working asset and enables OK; a failed read emits `Error`
    /// with the reader's reason. Reads are started once per dialog.
    void StartImport(const QString& path, const std::shared_ptr<ledra::Model3DImportOptions>& options);
    /// Whether a read started by `StartImport` is still going on.
    bool IsLoading() const { return m_loading; }

    const std::shared_ptr<ledra::Model3DAsset>& ReferenceAsset() const { return m_reference; }
    const std::shared_ptr<ledra::Model3DAsset>& WorkingAsset() const { return m_working; }

    QTabWidget* Tabs() const { return m_tabs; }
    Model3DAdvancedPane* AdvancedPane() const { return m_advanced; }
    Model3DGroupsPane* GroupsPane() const { return m_groups; }
    /// The "Materials" tab: the working asset's materials with their editable rows.
    Model3DMaterialsTree* MaterialsTree() const { return m_materials; }
    /// The live preview beside the tabs: the working asset, repainted when a pane changes it.
    Model3DViewer* Viewer() const { return m_viewer; }
    QLabel* PathLabel() const { return m_pathLabel; }
    QLineEdit* PathEdit() const { return m_path; }
    QLineEdit* NameEdit() const { return m_name; }

signals:
    void ModelEdited(const std::shared_ptr<ledra::Model3DAsset>& oldAsset,
                     const std::shared_ptr<ledra::Model3DAsset>& newAsset);
    void SignalSendMapsToMediaBin(const std::shared_ptr<ledra::Model3DAsset>& newAsset);
    /// OK in import mode: the loaded model, named from the name field.
    void ModelLoaded(const std::shared_ptr<ledra::Model3DAsset>& asset);
    void Error(const QString& message);

private:
    void Accept();
    void ImportFinished();

    std::shared_ptr<CommonModel> m_model;
    bool m_importing = true;
    std::shared_ptr<ledra::Model3DAsset> m_reference;
    std::shared_ptr<ledra::Model3DAsset> m_working;
    QTabWidget* m_tabs = nullptr;
    Model3DMaterialsTree* m_materials = nullptr;
    Model3DAdvancedPane* m_advanced = nullptr;
    Model3DGroupsPane* m_groups = nullptr;
    Model3DViewer* m_viewer = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_pathLabel = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_importMaps = nullptr;
    QPushButton* m_ok = nullptr;
    /// The model read by `StartImport`, or the reader's reason for none.
    struct ImportResult {
        std::shared_ptr<ledra::Model3DAsset> asset;
        QString error;
    };
    QFutureWatcher<ImportResult> m_import;
    bool m_loading = false;
    bool m_importStarted = false;
};

} // namespace kesp::ui::common
