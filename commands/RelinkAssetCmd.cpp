/*
 * Switches one file of an asset between a new path and the path to return to. The constructor
 * settles both paths, and redo and undo differ only in which of them they hand to Apply. Apply
 * finds the document's media handler and calls the static Relink, which picks the action by asset
 * type. Without a handler Relink writes the names straight into the asset. After either direction
 * the asset's frames are marked as changed.
 */
#include "commands/RelinkAssetCmd.h"

#include "commands/FrameDirtying.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "projectio/MediaHandler.h"

#include <QCoreApplication>

namespace kesp::ui::common {

RelinkAssetCmd::RelinkAssetCmd(const std::shared_ptr<CommonModel>& model, const RelinkFile& entry,
                               const ledra::MediaPath& path, QUndoCommand* parent)
    : CommonModelCmd(model, parent)
    , m_entry(entry)
    , m_newPath(path)
{
    // The text names what is relinked; other asset kinds have no file and no text.
    switch (m_entry.asset ? m_entry.asset->Type() : -1) {
    case ledra::AssetType_Media: setText(QCoreApplication::translate("RelinkAssetCmd", "Relink Media")); break;
    case ledra::AssetType_Image: setText(QCoreApplication::translate("RelinkAssetCmd", "Relink Image")); break;
    case ledra::AssetType_Model3D:
        setText(QCoreApplication::translate("RelinkAssetCmd", "Relink 3D Model Texture"));
        break;
    case ledra::AssetType_Model3DAnimation:
        setText(QCoreApplication::translate("RelinkAssetCmd", "Relink 3D Model Animation"));
        break;
    default: break;
    }
    // Undo restores what the asset names now; a sequence's path in the entry may be its folder,
    // which does not name its last frame.
    if (m_entry.asset && m_entry.asset->Type() == ledra::AssetType_Media && m_entry.fileIndex == 0) {
        // This has to be read before the first redo, while the asset still has its old names. Only
        // file index 0 is re-read; merged audio, images, textures and animations go back to the
        // path that came with the entry.
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(m_entry.asset);
        m_entry.path = ledra::MediaPath::CreateFileRangePath(media->Filename(), media->LastFilename());
    }
}

void RelinkAssetCmd::Apply(const ledra::MediaPath& path)
{
    // A model without a document gives a null handler, which Relink accepts.
    const auto document = model->Document();
    Relink(document ? document->MediaHandler().get() : nullptr, m_entry.asset, m_entry.fileIndex, m_entry.textureKind,
           m_entry.material, path);
}

void RelinkAssetCmd::OnRedo()
{
    // The path changes first and the frames are dirtied second. The dirtying does not depend on
    // Relink having changed something: it also follows when a texture entry has no material.
    Apply(m_newPath);
    if (m_entry.asset)
        FrameDirtying::AssetChanged(model, m_entry.asset->ID());
}

void RelinkAssetCmd::OnUndo()
{
    Apply(m_entry.path);
    if (m_entry.asset)
        FrameDirtying::AssetChanged(model, m_entry.asset->ID());
}

void RelinkAssetCmd::Relink(MediaHandler* handler, const std::shared_ptr<ledra::AbstractAsset>& asset, int fileIndex,
                            unsigned textureKind, const std::shared_ptr<ledra::Model3DMaterial>& material,
                            const ledra::MediaPath& path)
{
    if (!asset)
        return;
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        // The handler gets whatever file index was given. Without one, only 0 and 1 have an effect
        // and other indexes are ignored.
        if (handler) {
            handler->RelinkMedia(media, path, fileIndex);
        } else if (fileIndex == 0) {
            // Both ends of a file range are passed on, while a single file goes with an empty last
            // name.
            media->Relink(path.PathName(), path.IsFileRange() ? path.LastPathName() : std::wstring());
        } else if (fileIndex == 1) {
            media->RelinkMergedAudio(path.PathName());
        }
        break;
    }
    case ledra::AssetType_Image: {
        const auto image = std::static_pointer_cast<ledra::ImageAsset>(asset);
        if (handler)
            handler->RelinkImage(image, path.PathName());
        else
            image->SetFilename(path.PathName());
        break;
    }
    case ledra::AssetType_Model3DAnimation: {
        const auto animation = std::static_pointer_cast<ledra::Model3DAnimationAsset>(asset);
        if (handler)
            handler->RelinkModel3DAnimation(animation, path.PathName());
        else
            animation->SetFilename(path.PathName());
        break;
    }
    case ledra::AssetType_Model3D: {
        // The kind is unsigned, so this one comparison bounds it before the cast to the enum;
        // TextureMapCount itself is already out of range.
        if (!material || textureKind >= ledra::Model3DMaterial::TextureMapCount)
            return;
        const auto map = static_cast<ledra::Model3DMaterial::TextureMap>(textureKind);
        // The render data is dropped while the material still names the old file. Without a
        // handler only the name changes.
        if (handler)
            handler->RemoveTextureRenderData(map, material);
        material->SetTextureMapFilename(map, path.PathName());
        break;
    }
    default: break;
    }
}

} // namespace kesp::ui::common
