#include "sequence/SequenceModel.h"

namespace kesp::ui::sequence {

std::shared_ptr<SequenceModel> SequenceModel::Create(const std::shared_ptr<common::KespDocument>& document)
{
    return std::shared_ptr<SequenceModel>(new SequenceModel(document));
}

SequenceModel::SequenceModel(const std::shared_ptr<common::KespDocument>& document)
    : CommonModel(ModelEditingSequence, document)
{
}

SequenceModel::~SequenceModel() = default;

} // namespace kesp::ui::sequence
