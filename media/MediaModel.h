#pragma once

#include "common/CommonModel.h"

#include <memory>

namespace kesp::ui::media {

/// The media-bin model of the document. So far it only exists, so that the panels that share
/// it can be handed one model; its content comes with the media-bin views.
class MediaModel : public common::CommonModel {
    Q_OBJECT

public:
    static std::shared_ptr<MediaModel> Create(const std::shared_ptr<common::KespDocument>& document);
    ~MediaModel() override;

private:
    explicit MediaModel(const std::shared_ptr<common::KespDocument>& document);
};

} // namespace kesp::ui::media
