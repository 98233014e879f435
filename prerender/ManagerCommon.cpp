/*
 * Gives a pre-render manager the steps that lie between a task's report and the rest of the
 * program: finding the open project, telling whether a task is over, and passing an asset's change
 * on to the frame cache and the models. The document is held weakly and locked anew in each call,
 * so once it is closed a call does nothing or returns null.
 */
#include "prerender/ManagerCommon.h"

#include "common/AsyncTask.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/project/ShownFrames.h"

#include <QMetaObject>

namespace kesp::ui::prerender {

std::shared_ptr<ledra::Project> ProjectOf(const std::weak_ptr<common::KespDocument>& document)
{
    const std::shared_ptr<common::KespDocument> owner = document.lock();
    return owner ? owner->Project() : nullptr;
}

bool IsEnded(const common::AsyncTask& task)
{
    // State_Error does not count as ended. A failed task can still be cancelled, so the helpers
    // built on this test go on listing it and waiting for it.
    return task.CurrentState() == common::AsyncTask::State_Cancelled
        || task.CurrentState() == common::AsyncTask::State_Finished;
}

void AnnounceAssetFields(const std::weak_ptr<common::KespDocument>& document,
                         const std::shared_ptr<ledra::AbstractAsset>& asset, int kind,
                         std::initializer_list<int> fields)
{
    const std::shared_ptr<common::KespDocument> owner = document.lock();
    const std::shared_ptr<common::KespSignals> hub = owner ? owner->Signals() : nullptr;
    if (!hub || !asset)
        return;
    // The any holds a shared_ptr to AbstractAsset, and boost::any_cast succeeds only for that
    // exact type, not for a pointer to the derived asset.
    const boost::any payload = asset;
    for (const int field : fields) {
        common::FieldChangeMsg message;
        message.origin = nullptr;
        message.broadcast = false;
        message.type = kind;
        message.id = common::DataUtilities::ObjectID(kind, payload);
        message.object = payload;
        message.field = field;
        message.marker = 1;
        // The hub's broadcast is kept to the services that pass changes between models; it is
        // reached through the meta-object, on this thread.
        QMetaObject::invokeMethod(hub.get(), "BroadcastMessage", Qt::DirectConnection,
                                  Q_ARG(kesp::ui::common::Message, message));
    }
}

void DirtyFramesShowing(const std::weak_ptr<common::KespDocument>& document,
                        const std::shared_ptr<ledra::AbstractAsset>& asset, std::initializer_list<int> fields,
                        int stateField, int videoField)
{
    // With 2625 as state and 2627 as video, the fields {2626} give false and the project is not
    // even looked up.
    const bool drawnChanges = std::any_of(fields.begin(), fields.end(),
                                          [&](int field) { return field == stateField || field == videoField; });
    const std::shared_ptr<ledra::Project> project = drawnChanges && asset ? ProjectOf(document) : nullptr;
    if (project)
        ledra::DirtyFramesShowingAsset(*project, asset->ID());
}

} // namespace kesp::ui::prerender
