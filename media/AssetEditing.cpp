/*
 * Runs the settings dialog that fits an asset's type and turns what it emits into undo commands
 * pushed on the model. EditAsset connects each dialog's signals before the modal exec call, since
 * the results arrive while that call runs. Relink requests go through RelinkFromDialog, composite
 * shot settings through ApplyCompositionSettings, which also checks the frame buffer after a
 * change of size. ImportMaps gathers its many commands in one transaction. The buffer check is one
 * shared function object that SetBufferCheck replaces and BufferFits reads.
 */
#include "media/AssetEditing.h"

#include "commands/AssetEditCommands.h"
#include "commands/InsertFolderCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/RelinkFile.h"
#include "common/application/KespDocument.h"
#include "dialogs/RelinkUtilities.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/Project.h"
#include "media/AnimationSettingsDialog.h"
#include "media/CompositionSettingsDialog.h"
#include "media/ImageSettingsDialog.h"
#include "media/MediaSettingsDialog.h"
#include "media/PlaneSettingsDialog.h"
#include "media/model3d/Model3DAdvancedPane.h"
#include "media/model3d/Model3DSettingsDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPointer>
#include <QTabWidget>

#include <type_traits>

namespace kesp::ui::common::AssetEditing {

namespace {

/// The context of a dialog's connections: the calling widget, or the dialog without one.
QObject* ContextOf(QWidget* widget, QObject* dialog) { return widget ? static_cast<QObject*>(widget) : dialog; }

// Empty until SetBufferCheck fills it, and BufferFits takes empty as "ask the renderer". It is
// returned by reference so that the setter can assign to it. No lock guards it, so setting and
// reading belong on one thread.
BufferCheck& CurrentBufferCheck()
{
    static BufferCheck check;
    return check;
}

/// The texture-map slots in the order their folders are made, with the folders' names.
struct MapFolder {
    ledra::Model3DMaterial::TextureMap slot;
    const wchar_t* name;
};
// Table order is the order of insertion, and each folder goes in at index 0, so the bin shows the
// reverse: a material with Diffuse and Normal files lists "Normal Map" above "Diffuse Map".
const MapFolder kMapFolders[] = {
    {ledra::Model3DMaterial::Diffuse, L"Diffuse Map"},
    {ledra::Model3DMaterial::Specular, L"Specular Map"},
    {ledra::Model3DMaterial::Normal, L"Normal Map"},
    {ledra::Model3DMaterial::Bump, L"Bump Map"},
    {ledra::Model3DMaterial::Emissive, L"Emissive Map"},
    {ledra::Model3DMaterial::Occlusion, L"Occlusion Map"},
    {ledra::Model3DMaterial::Metallic, L"Metallic Map"},
    {ledra::Model3DMaterial::Roughness, L"Roughness Map"},
    {ledra::Model3DMaterial::ClearCoatIntensity, L"Clear Coat Intensity Map"},
    {ledra::Model3DMaterial::ClearCoatRoughness, L"Clear Coat Roughness Map"},
    {ledra::Model3DMaterial::ClearCoatNormal, L"Clear Coat Normal Map"},
};

} // namespace

// The lambdas hold the asset and the model as shared pointers, which keeps both alive for as long
// as the connections exist. With a widget as context, its destruction cuts the connections. A type
// without a case opens nothing.
void EditAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, const std::shared_ptr<CommonModel>& model,
               QWidget* widget)
{
    if (!asset || !model)
        return;
    QWidget* window = widget ? widget->window() : nullptr;
    // Generic because the dialogs share no base that declares Relink and Reload; a dialog passed
    // here needs both signals. The outer lambda can capture by reference as it is called only
    // inside this function, while the inner one runs later, on the signal, and therefore holds
    // copies.
    const auto connectRelink = [&](auto* dialog) {
        using Dialog = std::remove_pointer_t<decltype(dialog)>;
        QObject::connect(dialog, &Dialog::Relink, ContextOf(widget, dialog), [asset, model, dialog, window] {
            if (RelinkFromDialog(asset, model, window))
                emit dialog->Reload();
        });
    };
    // The casts below are unchecked: each relies on Type() naming the object's real class, so a
    // new case must pair the type with the matching class.
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        auto* dialog = new media::MediaSettingsDialog(media, model->Document(), window);
        QObject::connect(dialog, &media::MediaSettingsDialog::CommitData, ContextOf(widget, dialog),
                         [media, model](const MediaAssetInfo& info) {
                             CommonModel::Push(model, new EditMediaAssetCmd(model, media, info));
                         });
        connectRelink(dialog);
        dialog->exec();
        break;
    }
    case ledra::AssetType_Image: {
        const auto image = std::static_pointer_cast<ledra::ImageAsset>(asset);
        auto* dialog = new media::ImageSettingsDialog(image, window);
        QObject::connect(dialog, &media::ImageSettingsDialog::CommitData, ContextOf(widget, dialog),
                         [image, model](const ImageAssetInfo& info) {
                             CommonModel::Push(model, new EditImageAssetCmd(model, image, info));
                         });
        connectRelink(dialog);
        dialog->exec();
        break;
    }
    case ledra::AssetType_Solid: {
        const auto plane = std::static_pointer_cast<ledra::SolidAsset>(asset);
        auto* dialog = new media::PlaneSettingsDialog(model->Project(), plane, widget);
        QObject::connect(dialog, &media::PlaneSettingsDialog::CommitData, ContextOf(widget, dialog),
                         [plane, model](const SolidAssetInfo& info) {
                             CommonModel::Push(model, new EditSolidAssetCmd(model, plane, info));
                         });
        dialog->exec();
        break;
    }
    case ledra::AssetType_Composition: {
        const auto shot = std::static_pointer_cast<ledra::CompositionAsset>(asset);
        auto* dialog = new media::CompositionSettingsDialog(model->Project(), shot, false, window);
        // Not a plain push as in the other cases: ApplyCompositionSettings must compare the old
        // size with the new one to decide on the memory warning.
        QObject::connect(
            dialog, &media::CompositionSettingsDialog::CommitData, ContextOf(widget, dialog),
            [shot, model](const CompositionAssetInfo& info) { ApplyCompositionSettings(model, shot, info); });
        dialog->exec();
        break;
    }
    case ledra::AssetType_Model3DAnimation: {
        const auto animation = std::static_pointer_cast<ledra::Model3DAnimationAsset>(asset);
        auto* dialog = new media::AnimationSettingsDialog(animation, widget);
        QObject::connect(dialog, &media::AnimationSettingsDialog::CommitData, ContextOf(widget, dialog),
                         [asset, model](const AnimationAssetInfo& info) {
                             CommonModel::Push(model, new EditAnimationAssetCmd(model, asset, info));
                         });
        connectRelink(dialog);
        dialog->exec();
        break;
    }
    case ledra::AssetType_Model3D: {
        const auto model3d = std::static_pointer_cast<ledra::Model3DAsset>(asset);
        auto* dialog = new Model3DSettingsDialog(model, window);
        // The dialog hands over the asset before and after the edit, and the command receives
        // both, instead of the info structure the other kinds use.
        QObject::connect(dialog, &Model3DSettingsDialog::ModelEdited, ContextOf(widget, dialog),
                         [model](const std::shared_ptr<ledra::Model3DAsset>& oldAsset,
                                 const std::shared_ptr<ledra::Model3DAsset>& newAsset) {
                             CommonModel::Push(model, new EditModel3DAssetCmd(model, oldAsset, newAsset));
                         });
        QObject::connect(
            dialog, &Model3DSettingsDialog::SignalSendMapsToMediaBin, ContextOf(widget, dialog),
            [model](const std::shared_ptr<ledra::Model3DAsset>& newAsset) { ImportMaps(model, newAsset); });
        // Editing an existing model: no import-only controls, no path, no groups.
        dialog->SetImportMode(false);
        dialog->AdvancedPane()->SetProject(model->Document(), false);
        dialog->PathLabel()->hide();
        dialog->PathEdit()->hide();
        // The tab is chosen by position, so a change in the dialog's tab order would take away a
        // different page here.
        dialog->Tabs()->removeTab(0);
        dialog->SetAsset(model3d);
        dialog->exec();
        break;
    }
    default: break;
    }
}

// Fills a relink entry with the asset's present path and leaves the question and the relinking to
// AskRelinkFile, whose answer is returned as it is. A type without a case below still gets there,
// with the path as the entry was constructed and not marked missing.
bool RelinkFromDialog(const std::shared_ptr<ledra::AbstractAsset>& asset, const std::shared_ptr<CommonModel>& model,
                      QWidget* parent)
{
    if (!asset || !model)
        return false;
    RelinkFile entry;
    entry.asset = asset;
    entry.undoable = true;
    bool missing = false;
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        // An image sequence is described by its first and last file, so the entry covers the whole
        // range; a path made from Filename() alone would stand for a single file.
        entry.path = media.IsImageSequence()
            ? ledra::MediaPath::CreateFileRangePath(media.Filename(), media.LastFilename())
            : ledra::MediaPath::CreateFilePath(media.Filename());
        missing = media.MediaFileStatus() == ledra::MediaAsset::MediaFileStatus_Missing;
        break;
    }
    case ledra::AssetType_Image: {
        const auto& image = static_cast<const ledra::ImageAsset&>(*asset);
        entry.path = ledra::MediaPath::CreateFilePath(image.Filename());
        missing = image.Status() == 1;
        break;
    }
    case ledra::AssetType_Model3DAnimation: {
        const auto& animation = static_cast<const ledra::Model3DAnimationAsset&>(*asset);
        entry.path = ledra::MediaPath::CreateFilePath(animation.Filename());
        missing = animation.Status() == 1;
        break;
    }
    default: break;
    }
    return RelinkUtilities::AskRelinkFile(entry, missing ? 2 : 0, *model, parent, false);
}

// The check stays in force for every later BufferFits call in the process, so a caller that
// replaces it for a while has to put an empty function back.
void SetBufferCheck(BufferCheck check) { CurrentBufferCheck() = std::move(check); }

QString VideoMemoryWarning()
{
    // Free functions have no tr(), so the context is named by hand. Context and source text
    // together are the lookup key: a change to either loses the existing translations until the
    // catalogues follow.
    return QCoreApplication::translate(
        "AssetEditing",
        "Your video card does not have enough memory to support the current settings.\n\nReduce the project bit "
        "depth or change the antialiasing mode.\nLower the composite shot resolution.\n\nYou are very likely to "
        "experience visual problems if you continue to work with the project using the current settings.");
}

void ApplyCompositionSettings(const std::shared_ptr<CommonModel>& model,
                              const std::shared_ptr<ledra::CompositionAsset>& asset, const CompositionAssetInfo& info)
{
    // Compared before the push, because the command may already have given the asset its new size
    // afterwards and the comparison would then find no change. From 1920x1080 to 3840x2160 this is
    // true; an edit of the name or rate alone gives false and no check is made. The asset must not
    // be null.
    const bool resized = asset->Width() != info.width || asset->Height() != info.height;
    CommonModel::Push(model, new EditCompositionAssetCmd(model, asset, info));
    if (resized)
        WarnWhenBufferDoesNotFit(model, info.width, info.height);
}

bool BufferFits(const std::shared_ptr<CommonModel>& model, int width, int height)
{
    const auto& project = model ? model->Project() : nullptr;
    // OpenGL can be queried only with a current context. Without one, or without a project, the
    // answer is true, so callers stay silent instead of warning on a guess. A replaced check is
    // not asked in that case either, so a test of it needs a context too.
    if (!project || !QOpenGLContext::currentContext())
        return true;
    const int depth = static_cast<int>(project->Settings().ColorBitDepth());
    const int antialiasing = project->Settings().AntialiasingMode();
    const BufferCheck& check = CurrentBufferCheck();
    // All four arguments are plain integers, so a swapped pair would still compile: antialiasing
    // mode first, then width, height and bit depth.
    return check ? check(antialiasing, width, height, depth)
                 : glarn::GlarnOpenGLInfo::IsBufferSupported(antialiasing, width, height, depth);
}

QString ImportedVideoMemoryWarning()
{
    return QCoreApplication::translate(
        "AssetEditing",
        "Your video card does not have enough memory to support the current settings.\n\nReduce the project bit "
        "depth or change the antialiasing mode.\nLower the resolution of one or more of the composite shots that "
        "have been imported.\n\nYou are very likely to experience visual problems if you continue to work with the "
        "project using the current settings.");
}

// Only informs and has no result: ApplyCompositionSettings calls it after its push, so the new
// size stays in place whatever the user reads here.
void WarnWhenBufferDoesNotFit(const std::shared_ptr<CommonModel>& model, int width, int height)
{
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return;
    // QPointer turns null if the window is destroyed. It is tested after BufferFits has run,
    // directly before the message box needs it as parent.
    const QPointer<QWidget> window = document->MainWindow();
    if (!BufferFits(model, width, height) && window)
        QMessageBox::warning(window, QString(), VideoMemoryWarning(), QMessageBox::Ok);
}

// For a model with an override material "Body" that has Diffuse and Normal files, and a second
// material without the override, this adds four folders (model, "Body", "Normal Map", "Diffuse
// Map") and two images. A model with no override material still gets its own, empty folder.
void ImportMaps(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Model3DAsset>& asset)
{
    if (!model || !asset || !model->Project())
        return;
    // Has to be a named local: it must live until the function returns so that all pushes below
    // fall within it. The checks above come first, so that no transaction is opened for nothing.
    CommandTransaction transaction(model, QCoreApplication::translate("AssetEditing", "Import Maps"));
    const auto root = model->Project()->Bin();
    const auto modelFolder = ledra::BinFolder::Create(asset->Name());
    // The current folder count as index means "after the last one". Parents are pushed before
    // their children throughout, so that each folder's parent is already in the bin when its turn
    // comes.
    CommonModel::Push(model, new InsertFolderCmd(model, modelFolder, root, root->Folders().size()));
    for (const auto& material : asset->Materials()) {
        if (!material || !material->OverrideMaterial())
            continue;
        const auto materialFolder = ledra::BinFolder::Create(material->Name());
        CommonModel::Push(model, new InsertFolderCmd(model, materialFolder, modelFolder, 0));
        for (const MapFolder& map : kMapFolders) {
            // An empty name means the slot has no map, and it gets no folder. A material whose
            // slots are all empty keeps its own empty folder.
            const std::wstring& file = material->TextureMapFilename(map.slot);
            if (file.empty())
                continue;
            const auto slotFolder = ledra::BinFolder::Create(map.name);
            CommonModel::Push(model, new InsertFolderCmd(model, slotFolder, materialFolder, 0));
            // A new image asset is made for each slot, so a file used by two slots is registered
            // twice, once under each slot's folder.
            AssetUtilities::RegisterAsset(model, slotFolder, ledra::ImageAsset::Create(file), 0, 1);
        }
    }
}

} // namespace kesp::ui::common::AssetEditing
