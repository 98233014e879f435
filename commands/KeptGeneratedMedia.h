#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AssetProxy;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;
class KespDocument;

/// The proxy and the pre-render an undoable removal of an asset took off it. They are kept,
/// files and all, while the removal can be undone: the undo puts them back on the asset; when
/// the command that holds them goes first (the undo stack drops it, is cleared or closes with
/// the project), their media files are deleted with it.
class KeptGeneratedMedia {
public:
    KeptGeneratedMedia() = default;
    ~KeptGeneratedMedia();
    KeptGeneratedMedia(const KeptGeneratedMedia&) = delete;
    KeptGeneratedMedia& operator=(const KeptGeneratedMedia&) = delete;

    /// Takes the finished proxy of a media asset or the finished pre-render of a composite shot
    /// through the document's managers; an unfinished one is cancelled instead. Nothing without
    /// the managers.
    void Take(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// Puts back what `Take` took and announces it.
    void PutBack(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset);

private:
    std::weak_ptr<KespDocument> m_document;
    std::shared_ptr<ledra::AssetProxy> m_proxy;
    std::shared_ptr<ledra::AssetProxy> m_preRender;
};

} // namespace kesp::ui::common
