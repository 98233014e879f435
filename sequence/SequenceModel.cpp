#include "sequence/SequenceModel.h"

#include "app/KespDocument.h"
#include "common/DataType.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"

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

namespace {

std::shared_ptr<ledra::EditorSequence> ProjectSequence(const std::shared_ptr<common::KespDocument>& document)
{
    const auto project = document ? document->Project() : nullptr;
    return project ? project->Sequence() : nullptr;
}

} // namespace

qvtl::QvID SequenceModel::ID() const
{
    const auto sequence = ProjectSequence(Document());
    return sequence ? sequence->ID() : qvtl::QvID::Null();
}

boost::any SequenceModel::Object(const qvtl::QvID& id, int dataType) const
{
    switch (dataType) {
    case common::TypeNone:
    case common::TypeVisualClip:
    case common::TypeAudioClip:
    case common::TypeSequenceObject: break;
    default: return boost::any();
    }
    const auto sequence = ProjectSequence(Document());
    ledra::SequenceObjectPtr object = sequence ? sequence->FindSequenceObjectByID(id) : nullptr;
    if (!object)
        return boost::any();
    return boost::any(object);
}

} // namespace kesp::ui::sequence
