#include "sequence/SequenceModel.h"

#include "app/KespDocument.h"
#include "common/DataType.h"
#include "dazezov/PluginHost.h"
#include "dazezov/PropertyIndex.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"

namespace kesp::ui::sequence {

namespace {

/// The kind the project's metadata key 11000 gives an editing sequence.
constexpr int kSequenceKind = 1200;

} // namespace

struct SequenceModel::Private {
    common::PluginHost::PropertyIndex rows;
    std::shared_ptr<common::PluginHost::PluginServices> services =
        std::make_shared<common::PluginHost::PluginServices>();
};

std::shared_ptr<SequenceModel> SequenceModel::Create(const std::shared_ptr<common::KespDocument>& document)
{
    std::shared_ptr<SequenceModel> model(new SequenceModel(document));
    model->LinkScopeEffects();
    return model;
}

SequenceModel::SequenceModel(const std::shared_ptr<common::KespDocument>& document)
    : CommonModel(ModelEditingSequence, document)
    , d(std::make_unique<Private>())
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

namespace kesp::ui::sequence {

common::PluginHost::PropertyIndex& SequenceModel::Rows() { return d->rows; }

const common::PluginHost::PropertyIndex& SequenceModel::Rows() const { return d->rows; }

const std::shared_ptr<common::PluginHost::PluginServices>& SequenceModel::PluginServices() const { return d->services; }

int SequenceModel::LinkScopeEffects()
{
    const auto project = Document() ? Document()->Project() : nullptr;
    const auto sequence = project ? project->Sequence() : nullptr;
    if (!sequence)
        return 0;
    const ledra::ProjectMetadata& metadata = project->Metadata();
    const qvtl::QvID owner = project->ID();
    if (!metadata.HasIntegerValue(owner, 11000) || metadata.IntegerValue(owner, 11000) != kSequenceKind
        || !metadata.HasQvIDValue(owner, 11001) || metadata.QvIDValue(owner, 11001) != sequence->ID())
        return 0;
    int linked = 0;
    for (const auto& effect : project->ScopeDazezov()) {
        const auto services =
            effect ? std::dynamic_pointer_cast<common::PluginHost::UIServices>(effect->UIServices()) : nullptr;
        if (!services)
            continue;
        services->SetCurrentObject(d->services);
        ++linked;
    }
    return linked;
}

} // namespace kesp::ui::sequence
