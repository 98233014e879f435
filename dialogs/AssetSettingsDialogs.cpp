/*
 * Builds the 3D model properties dialog and drives its two uses, importing a new model and editing
 * an existing one. In both, the panes and the preview work on one working asset, while a second
 * pointer holds the reference it is judged against. An import reads the file on a pool thread, and
 * the result comes back to the GUI thread through a future watcher; only then do the panes get an
 * asset and OK become usable. An edit works on a copy instead. On OK, whether the two pointers are
 * equal decides between announcing a loaded model and comparing saved forms to announce an edit.
 */
#include "dialogs/AssetSettingsDialogs.h"

#include "common/CommonModel.h"
#include "editors/model3d/Model3DAdvancedPane.h"
#include "editors/model3d/Model3DGroupsPane.h"
#include "editors/model3d/Model3DMaterialsTree.h"
#include "editors/model3d/Model3DViewer.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>

namespace kesp::ui::common {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Model3DSettingsDialog", text); }

/// The asset as saved: a working copy that saves the same has not been changed.
QString AssetXml(const ledra::Model3DAsset& asset)
{
    ledra::XmlDocument document;
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Asset"));
    return asset.Serialize(document, root).ToXmlString();
}

// Both conditions must hold on the same material: one with a normal map but no override mark does
// not count, nor does a marked one whose four slots are all empty. Null entries in the list are
// skipped.
bool HasOverrideMaps(const ledra::Model3DAsset& asset)
{
    using ledra::Model3DMaterial;
    for (const auto& material : asset.Materials()) {
        if (!material || !material->OverrideMaterial())
            continue;
        for (const auto slot :
             {Model3DMaterial::Diffuse, Model3DMaterial::Specular, Model3DMaterial::Bump, Model3DMaterial::Normal}) {
            if (!material->TextureMapFilename(slot).empty())
                return true;
        }
    }
    return false;
}

} // namespace

Model3DSettingsDialog::Model3DSettingsDialog(const std::shared_ptr<CommonModel>& model, QWidget* parent)
    : KespDialog(Tr("3D Model Properties"), parent, NoFramelessFlags)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(ContentWidget());
    auto* form = new QFormLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameEdit"));
    form->addRow(Tr("Name:"), m_name);
    m_pathLabel = new QLabel(Tr("Path:"));
    m_pathLabel->setObjectName(QStringLiteral("pathLabel"));
    m_path = new QLineEdit;
    m_path->setObjectName(QStringLiteral("pathEdit"));
    m_path->setReadOnly(true);
    form->addRow(m_pathLabel, m_path);
    layout->addLayout(form);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_groups = new Model3DGroupsPane;
    m_tabs->addTab(m_groups, Tr("Groups"));
    m_materials = new Model3DMaterialsTree;
    m_materials->setObjectName(QStringLiteral("materialsTree"));
    m_tabs->addTab(m_materials, Tr("Materials"));
    m_advanced = new Model3DAdvancedPane;
    m_tabs->addTab(m_advanced, Tr("Advanced"));
    auto* body = new QHBoxLayout;
    m_viewer = new Model3DViewer;
    m_viewer->setObjectName(QStringLiteral("modelViewer"));
    m_viewer->SetDocument(model ? model->Document() : nullptr);
    body->addWidget(m_viewer, 1);
    body->addWidget(m_tabs);
    layout->addLayout(body);
    connect(m_advanced, &Model3DAdvancedPane::SignalUpdateView, m_viewer, [this] { m_viewer->update(); });
    connect(m_groups, &Model3DGroupsPane::UpdateView, m_viewer, [this] { m_viewer->update(); });
    connect(m_materials, &Model3DMaterialsTree::SignalUpdateView, m_viewer, [this] { m_viewer->update(); });

    auto* buttons = new QHBoxLayout;
    m_importMaps = new QPushButton(Tr("Import Maps"));
    m_importMaps->setObjectName(QStringLiteral("importMapsButton"));
    m_importMaps->setEnabled(false);
    buttons->addWidget(m_importMaps);
    buttons->addStretch();
    m_ok = new QPushButton(Tr("OK"));
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(Tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    SetDefaultButton(m_ok);

    // The working asset is looked up at click time, so this one connection serves an import as
    // well as an edit.
    connect(m_importMaps, &QPushButton::clicked, this, [this] {
        if (m_working)
            emit SignalSendMapsToMediaBin(m_working);
    });
    connect(m_materials, &Model3DMaterialsTree::SignalMaterialOverrideChanged, this,
            [this] { m_importMaps->setEnabled(m_working && HasOverrideMaps(*m_working)); });
    connect(m_ok, &QPushButton::clicked, this, &Model3DSettingsDialog::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected here, before StartImport sets a future, so even a read that ends at once is
    // noticed.
    connect(&m_import, &QFutureWatcher<ImportResult>::finished, this, &Model3DSettingsDialog::ImportFinished);
}

// Override cursors form a stack in Qt, so the one pushed by StartImport must be popped exactly
// once. If the dialog closes during a read, ImportFinished will not run and the pop falls to the
// destructor.
Model3DSettingsDialog::~Model3DSettingsDialog()
{
    // A read still going on holds no reference to the dialog; its result is dropped with it.
    if (m_loading)
        QApplication::restoreOverrideCursor();
    m_import.disconnect(this);
}

void Model3DSettingsDialog::StartImport(const QString& path,
                                        const std::shared_ptr<ledra::Model3DImportOptions>& options)
{
    // The flag is never cleared, so a failed read also uses up the dialog's single start.
    if (m_importStarted)
        return;
    m_importStarted = true;
    m_name->setText(QFileInfo(path).fileName());
    m_name->selectAll();
    m_path->setText(QDir::toNativeSeparators(path));
    m_ok->setEnabled(false);
    // The import flag is handed over at this point, so SetImporting has to be called before
    // StartImport.
    if (m_model)
        m_advanced->SetProject(m_model->Document(), m_importing);
    m_loading = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const std::wstring file = path.toStdWString();
    // The options object is copied, and null options become the defaults from Create. The worker
    // captures only this copy and the path, never a member or widget, so it can outlive the
    // dialog.
    const ledra::Model3DImportOptions read = options ? *options : *ledra::Model3DImportOptions::Create();
    m_import.setFuture(QtConcurrent::run([file, read] {
        ImportResult result;
        // Failures are turned into text inside the worker; an exception that escaped would be
        // rethrown on the GUI thread by the result() call in ImportFinished.
        try {
            result.asset = ledra::Model3DAsset::Create(file, read);
        } catch (const std::exception& error) {
            result.error = QString::fromStdString(error.what());
        } catch (...) {
            result.error = QStringLiteral("unknown error");
        }
        return result;
    }));
}

void Model3DSettingsDialog::ImportFinished()
{
    if (!m_loading)
        return;
    m_loading = false;
    QApplication::restoreOverrideCursor();
    const ImportResult result = m_import.result();
    // On failure no asset is set and OK stays disabled, as StartImport left it.
    if (!result.asset) {
        emit Error(result.error);
        return;
    }
    // The name comes from the field rather than the file, because the user may have edited it
    // during the read.
    const QString name = m_name->text();
    result.asset->SetName(name.toStdWString());
    // The new model is its own reference: nothing in the project shares it yet.
    m_reference = result.asset;
    m_working = result.asset;
    m_materials->SetAsset(m_model, m_working);
    m_advanced->SetAsset(m_working);
    m_viewer->SetAsset(m_working);
    m_ok->setEnabled(true);
    m_importMaps->setEnabled(HasOverrideMaps(*m_working));
}

void Model3DSettingsDialog::LoadAsset(const std::shared_ptr<ledra::Model3DAsset>& asset)
{
    m_reference = asset;
    // The panes are given the copy, so the original stays available as the reference for the
    // comparison in Accept.
    m_working = asset
        ? std::static_pointer_cast<ledra::Model3DAsset>(asset->Copy(nullptr, ledra::CopyOption_KeepIdentifiers))
        : nullptr;
    m_name->setText(asset ? QString::fromStdWString(asset->Name()) : QString());
    m_name->selectAll();
    m_path->setText(asset ? QString::fromStdWString(asset->Filename()) : QString());
    if (m_working)
        m_materials->SetAsset(m_model, m_working);
    m_advanced->SetAsset(m_working);
    if (m_working)
        m_viewer->SetAsset(m_working);
    m_ok->setEnabled(asset != nullptr);
    m_importMaps->setEnabled(asset && HasOverrideMaps(*asset));
}

void Model3DSettingsDialog::Accept()
{
    // Pointer equality marks a freshly read model. After LoadAsset the two pointers differ, so an
    // edit takes the second branch even if the import flag still has its initial true.
    if (m_importing && m_working && m_working == m_reference) {
        // Asked before ApplyOptions, because the answer concerns the options as they stood before
        // the pane's were applied.
        const bool differ = m_advanced->OptionsDiffer();
        m_advanced->ApplyOptions();
        if (differ)
            m_advanced->ReprocessGeometry();
        m_working->SetName(m_name->text().toStdWString());
        emit ModelLoaded(m_working);
        accept();
        return;
    }
    if (m_working) {
        const bool differ = m_advanced->OptionsDiffer();
        m_advanced->ApplyOptions();
        if (m_importing && differ)
            m_advanced->ReprocessGeometry();
        m_working->SetName(m_name->text().toStdWString());
        // The name is written first so that it is part of the compared copy. The reference can be
        // dereferenced because both pointers are always set together. When the saved forms match,
        // the dialog closes without a signal.
        if (AssetXml(*m_working) != AssetXml(*m_reference))
            emit ModelEdited(m_reference, m_working);
    }
    accept();
}

} // namespace kesp::ui::common
