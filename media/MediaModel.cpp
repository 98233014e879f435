#include "media/MediaModel.h"

namespace kesp::ui::media {

std::shared_ptr<MediaModel> MediaModel::Create(const std::shared_ptr<common::KespDocument>& document)
{
    return std::shared_ptr<MediaModel>(new MediaModel(document));
}

MediaModel::MediaModel(const std::shared_ptr<common::KespDocument>& document)
    : CommonModel(ModelMediaBin, document)
{
}

MediaModel::~MediaModel() = default;

} // namespace kesp::ui::media
