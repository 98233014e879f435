#include "trimmer/TrimmerModel.h"

namespace kesp::ui::trimmer {

std::shared_ptr<TrimmerModel> TrimmerModel::Create(const std::shared_ptr<common::KespDocument>& document)
{
    return std::shared_ptr<TrimmerModel>(new TrimmerModel(document));
}

TrimmerModel::TrimmerModel(const std::shared_ptr<common::KespDocument>& document)
    : CommonModel(ModelTrimmer, document)
{
}

TrimmerModel::~TrimmerModel() = default;

} // namespace kesp::ui::trimmer
