/*
 * Keeps the current timeline as a pair of metadata entries on the project and turns that pair back
 * into a model. Write and Clear change the entries and then notify through Announce; an observer
 * recognises the message with IsChange and can call Model to get what it should show.
 */
#include "shell/CurrentTimeline.h"

#include "common/FieldChangeMsg.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/project/Project.h"
#include "shell/DazezovPanelManager.h"
#include "shell/WindowSystemModel.h"

#include <stdexcept>

namespace kesp::ui {

std::optional<CurrentTimeline::Timeline> CurrentTimeline::Read(const std::shared_ptr<ledra::Project>& project)
{
    if (!project)
        return std::nullopt;
    const auto& metadata = project->Metadata();
    // Both entries are checked before either is read, so a half-stored pair counts as no timeline.
    if (!metadata.HasIntegerValue(project->ID(), KeyKind) || !metadata.HasQvIDValue(project->ID(), KeyID))
        return std::nullopt;
    Timeline timeline{metadata.IntegerValue(project->ID(), KeyKind), metadata.QvIDValue(project->ID(), KeyID)};
    // Write does not reject a null identifier: such a pair is stored and announced, yet reads back
    // as no timeline.
    if (timeline.id.IsNull())
        return std::nullopt;
    return timeline;
}

void CurrentTimeline::Write(WindowSystemModel& model, int kind, const qvtl::QvID& id)
{
    // The project is asked for only when there is a document. Without a project nothing is stored
    // and no message goes out.
    const std::shared_ptr<ledra::Project> project = model.Document() ? model.Project() : nullptr;
    if (!project)
        return;
    project->Metadata().SetIntegerValue(project->ID(), KeyKind, kind);
    project->Metadata().SetQvIDValue(project->ID(), KeyID, id);
    // Announced after both entries are in place, so an observer that reads them on this message
    // sees a matching pair.
    Announce(model, project);
}

void CurrentTimeline::Clear(WindowSystemModel& model)
{
    const std::shared_ptr<ledra::Project> project = model.Document() ? model.Project() : nullptr;
    if (!project)
        return;
    project->Metadata().Remove(project->ID(), KeyKind);
    project->Metadata().Remove(project->ID(), KeyID);
    Announce(model, project);
}

void CurrentTimeline::Announce(WindowSystemModel& model, const std::shared_ptr<ledra::Project>& project)
{
    common::FieldChangeMsg message;
    message.type = ObjectKind;
    message.id = project->ID();
    message.object = project;
    message.field = FieldChanged;
    message.marker = 1;
    model.Notify(message);
}

bool CurrentTimeline::IsChange(const common::Message& message)
{
    // The type test must stay first: it is what permits the cast to the field-change message.
    return message.Type() == 4 && static_cast<const common::FieldChangeMsg&>(message).field == FieldChanged;
}

std::shared_ptr<common::CommonModel> CurrentTimeline::Model(DazezovPanelManager& panels,
                                                            const std::shared_ptr<ledra::Project>& project,
                                                            int followedKinds)
{
    const auto timeline = Read(project);
    if (!timeline)
        return nullptr;
    // The stored kind and the mask use different numbers. With followedKinds 1 and a stored kind
    // of 1404, this test fails on the kind and the next one on 1 & 2 = 0, so the result is null.
    if (timeline->kind == KindSequence && (followedKinds & KindsSequence))
        return panels.Model(common::PanelTypeEditor);
    if (timeline->kind == KindCompositeShot && (followedKinds & KindsCompositeShot)) {
        // Only the missing composite shot is absorbed here. The std::bad_weak_ptr thrown when the
        // document has gone passes on to the caller.
        try {
            return panels.CompositionModel(timeline->id);
        } catch (const std::out_of_range&) {
            // The keys name a composite shot the document holds no model for.
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace kesp::ui
