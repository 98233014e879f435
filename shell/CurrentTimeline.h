#pragma once

#include "qvtl/QvID.h"

#include <memory>
#include <optional>

namespace kesp::ledra {
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
class Message;
} // namespace kesp::ui::common

namespace kesp::ui {

class DazezovPanelManager;
class WindowSystemModel;

/// The timeline the user last worked in, kept in the project's metadata (owner: the project):
///   11000  integer  its kind: 1200 the editing sequence, 1404 a composite shot
///   11001  QvID     its identifier
/// Each change is announced on the window-system model as a field change of object kind 1150
/// (the project, the project's shared pointer as value) with field 11000. A timeline is current
/// only when both keys are present and the identifier is not null.
class CurrentTimeline {
public:
    enum : int {
        KindSequence = 1200,
        KindCompositeShot = 1404,
        KeyKind = 11000,
        KeyID = 11001,
        ObjectKind = 1150,
        FieldChanged = 11000,
    };

    struct Timeline {
        int kind = 0;
        qvtl::QvID id = qvtl::QvID::Null();
    };

    /// The keys as stored; none when either is missing or the identifier is null.
    static std::optional<Timeline> Read(const std::shared_ptr<ledra::Project>& project);
    /// Stores both keys and announces the change.
    static void Write(WindowSystemModel& model, int kind, const qvtl::QvID& id);
    /// Removes both keys (each where present) and announces the change.
    static void Clear(WindowSystemModel& model);
    /// Whether the message announces a change of the current timeline (a field change with
    /// field 11000, whatever its object kind).
    static bool IsChange(const common::Message& message);
    /// The model of the current timeline: the editing-sequence model for 1200, the composite
    /// shot's model for 1404; none for anything else, and none when the document holds no model
    /// for the composite shot the keys name (the project stays open, nothing follows it).
    static std::shared_ptr<common::CommonModel> Model(DazezovPanelManager& panels,
                                                      const std::shared_ptr<ledra::Project>& project,
                                                      int followedKinds = KindsBoth);

    /// Which kinds a panel follows, for Model.
    enum : int {
        KindsSequence = 1,
        KindsCompositeShot = 2,
        KindsBoth = 3,
    };

private:
    static void Announce(WindowSystemModel& model, const std::shared_ptr<ledra::Project>& project);
};

} // namespace kesp::ui
