#include "commands/RemoveObjectCmd.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"

#include <QCoreApplication>

#include <algorithm>

namespace kesp::ui::common {
namespace {

int ClipDataType(const ledra::AbstractSequenceTrack& track)
{
    return track.Type() == ledra::AbstractSequenceTrack::Video ? TypeVisualClip : TypeAudioClip;
}

std::shared_ptr<ledra::AbstractAsset> InstanceAsset(const CommonModel& model, const ledra::AbstractSequenceObject& clip)
{
    const auto instance = clip.AssetInstance();
    return instance ? model.Project()->Assets().GetByID(instance->AssetID()) : nullptr;
}

} // namespace

RemoveObjectCmd::RemoveObjectCmd(const std::shared_ptr<CommonModel>& model,
                                 std::shared_ptr<ledra::AbstractSequenceObject> clip,
                                 std::shared_ptr<ledra::AbstractSequenceTrack> track, QUndoCommand* parent)
    : CommonModelCmd(model, parent)
    , m_clip(std::move(clip))
    , m_track(std::move(track))
{
    setText(QCoreApplication::translate("RemoveObjectCmd", "Remove Clip"));
}

QString RemoveObjectCmd::Key() const { return QString::fromStdString(m_clip->ID().ToStdString()); }

int RemoveObjectCmd::KeyKind() const { return 4; }

void RemoveObjectCmd::OnRedo()
{
    const auto& clips = m_track->Objects().Items();
    m_index = static_cast<std::size_t>(std::find(clips.begin(), clips.end(), m_clip) - clips.begin());
    m_wasRegistered = false;
    if (const auto asset = InstanceAsset(*model, *m_clip)) {
        const auto instance = m_clip->AssetInstance();
        std::size_t index = 0;
        if (asset->Instances().Find(index, [&](const auto& item) { return item == instance; })) {
            asset->Instances().RemoveByIndex(index);
            m_wasRegistered = true;
        }
    }
    m_track->RemoveObject(m_clip);
    RemoveMsg message(ClipDataType(*m_track), m_clip, m_track->ID(), m_index, 0);
    model->Notify(message);
}

void RemoveObjectCmd::OnUndo()
{
    m_track->InsertObject(m_clip);
    if (m_wasRegistered) {
        if (const auto asset = InstanceAsset(*model, *m_clip))
            asset->Instances().Append(m_clip->AssetInstance());
    }
    InsertMsg message(ClipDataType(*m_track), m_clip, m_track->ID(), m_index);
    model->Notify(message);
}

} // namespace kesp::ui::common
