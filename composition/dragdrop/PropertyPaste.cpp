// Copy and paste of property values, key frames and motion paths between property rows.

#include "composition/dragdrop/PasteUtilities.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/KeyFrameActions.h"
#include "commands/PathPointCommands.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/SetKeyFrameDataCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/NearlyEqual.h"
#include "common/TimelineModel.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace kesp::ui::composition::PasteUtilities {

namespace {

using common::CommonModel;
using common::TimelineModel;
using common::TreeItem;
using Created = QHash<int, QList<qvtl::QvID>>;

// Tolerance handed to SnapToFrame for property key frames and for path point key frames alike, so
// both kinds of paste round to frames in the same way.
constexpr float kSnapTolerance = 0.1f;

// The fold compares the stored type with each listed editor by exact type. A class derived from a
// listed editor does not match, and an empty any, whose type is void, matches none.
template <class... Editors>
bool HoldsOneOf(const boost::any& editor)
{
    return ((editor.type() == typeid(Editors)) || ...);
}

QString PasteTr(const char* text) { return QCoreApplication::translate("PasteUtilities", text); }

// Keeps the list of one kind free of duplicates, which matters because a row is reported again for
// every key frame pasted into it. Indexing the hash creates an empty list on the first use of a
// kind.
void AppendOnce(Created& created, int kind, const qvtl::QvID& id)
{
    QList<qvtl::QvID>& ids = created[kind];
    if (!ids.contains(id))
        ids.append(id);
}

/// The start of the object's layer or clip in milliseconds, truncated toward zero.
int OwnerStartMs(const TimelineModel& model, const qvtl::QvID& object)
{
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(model.Settings().FrameRate());
    // With 33.33 ms per frame, a layer that starts at frame 10 gives 333.
    return static_cast<int>(model.ObjectTimeRange(object).startFrame * msPerFrame);
}

/// The earliest of the key frames on the timeline (their time plus their owner's start); 0 for none.
int EarliestTime(const TimelineModel& model, const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames)
{
    if (keyFrames.empty())
        return 0;
    // Starting at the largest int lets the first key frame win the comparison. The empty set has
    // returned above, so this value cannot leak out as a result.
    int earliest = std::numeric_limits<int>::max();
    for (const std::shared_ptr<ledra::KeyFrame>& keyFrame : keyFrames) {
        const std::shared_ptr<TreeItem> entry = model.FindKeyFrameEntry(keyFrame);
        // A key frame without an entry in the model counts as if its owner started at 0. Example:
        // time 200 in a layer starting at 1000 gives 1200, time 500 in a layer starting at 400
        // gives 900, and the result is 900.
        const int start = entry ? OwnerStartMs(model, entry->OwnerID()) : 0;
        earliest = std::min(earliest, keyFrame->Time() + start);
    }
    return earliest;
}

/// The owner of a property row: its kind, the object and the object's property manager.
struct RowOwner {
    int kind = common::TypeNone;
    boost::any object;
    std::shared_ptr<ledra::PropertyManager> properties;
};

// Resolves a row to the object that holds its property. The row's owner is looked up as a row
// first, because the kind found there is needed to fetch the object and then its property manager.
RowOwner OwnerOf(const TimelineModel& model, const TreeItem& row)
{
    RowOwner owner;
    const std::shared_ptr<TreeItem> ownerRow = model.ItemForObject(row.OwnerID());
    owner.kind = ownerRow ? ownerRow->Kind() : common::TypeNone;
    owner.object = model.Object(row.OwnerID(), owner.kind);
    owner.properties = common::DataUtilities::PropertyManager(owner.kind, owner.object);
    // Throwing here is what lets the callers use the properties pointer without a check of their
    // own.
    if (!owner.properties)
        throw std::logic_error("property does not exist");
    return owner;
}

/// One paste onto one target row: what the per-target steps share.
struct Target {
    std::shared_ptr<TimelineModel> model;
    std::shared_ptr<TreeItem> row;
    RowOwner owner;
    std::string key;
    // On the same scale as KeyFrame::Time: it serves directly as the time of a new key frame and
    // as the base to which copied times are added.
    int playhead = 0;
};

/// The target row found again by its key; empty when it is not in the tree.
std::shared_ptr<TreeItem> TargetRow(const Target& target)
{
    // The key is built from the owner's object ID and the property key. The result serves the
    // IsValueAllowed checks, and where no row is found those checks are skipped and the paste goes
    // on.
    return target.model->ItemForKey(
        TreeItem::MakePropertyKey(common::DataUtilities::ObjectID(target.owner.kind, target.owner.object), target.key));
}

// Reports a value the row's editor does not offer. PasteOnto catches the exception, so it stops
// the paste onto that one row while the remaining target rows still get theirs.
[[noreturn]] void Incompatible(const std::string& key)
{
    throw std::invalid_argument("property is incompatible: " + key);
}

// Sets the static value and, if the target property already has key frames, also writes the value
// into a key frame at the playhead. Used for copied properties without key frames and for targets
// that cannot be animated.
void PasteStaticValue(const ledra::PropertyManager& copy, const std::string& name, const Target& target,
                      Created& created)
{
    ledra::PropertyManager& properties = *target.owner.properties;
    // Read before anything is pushed: its type is what the copied value is converted to, and the
    // command below is given it as the value being replaced.
    const ledra::PropertyValue old = properties.StaticValue(target.key);
    const ledra::PropertyValue value = common::DataUtilities::ConvertValue(copy.StaticValue(name), old.type());
    // Conversion and check both come before the first push of this method, so a refused value
    // leaves the target's value and key frames as they are.
    if (const std::shared_ptr<TreeItem> row = TargetRow(target); row && !IsValueAllowed(*row, value))
        Incompatible(target.key);
    CommonModel::Push(target.model,
                      new common::SetPropertyCmd(target.model, target.owner.kind, target.owner.object, target.key,
                                                 QString(), value, old, nullptr));
    ledra::KeyFrameList& keyFrames = properties.KeyFrames(target.key);
    // Without key frames the static value pushed above is the whole result.
    if (keyFrames.IsEmpty())
        return;
    // With key frames at 0 and 400 and the playhead at 400, the key frame at 400 takes the new
    // value and keeps its ID. With the playhead at 200, the code below inserts a new key frame
    // there.
    if (const ledra::KeyFramePtr existing = keyFrames.At(target.playhead)) {
        CommonModel::Push(target.model,
                          new common::SetKeyFrameDataCmd(target.model, nullptr, target.owner.kind, target.owner.object,
                                                         target.key, existing->ID(),
                                                         common::SetKeyFrameDataCmd::FieldValue, boost::any(value),
                                                         boost::any(existing->Value())));
        return;
    }
    const ledra::KeyFramePtr keyFrame =
        ledra::KeyFrame::Create(target.playhead, value, keyFrames.DefaultTemporalType());
    CommonModel::Push(target.model,
                      new common::InsertKeyFrameCmd(target.model, target.owner.kind, target.owner.object, target.key,
                                                    keyFrame, nullptr, true));
    // Newly inserted key frames are reported to the caller. One that merely got a new value has
    // returned above and is not in the list.
    created[common::TypeKeyFrame].append(keyFrame->ID());
}

// Pastes one key frame whose time PasteKeyFrames has already moved to the target. The key frame
// belongs to the per-target copy, so changing its value here does not touch the clipboard's
// manager.
void PasteKeyFrame(const ledra::KeyFramePtr& keyFrame, ledra::KeyFrameList& copied, const std::type_info& type,
                   const std::shared_ptr<TreeItem>& row, const Target& target, Created& created)
{
    // Converted in the copied list itself rather than in a temporary, so a later key frame that
    // picks this one as its predecessor from that list sees the converted value.
    keyFrame->SetValue(common::DataUtilities::ConvertValue(keyFrame->Value(), type));
    if (row && !IsValueAllowed(*row, keyFrame->Value()))
        Incompatible(target.key);
    ledra::KeyFrameList& keyFrames = target.owner.properties->KeyFrames(target.key);
    // A key frame already at this time gives way through a command of its own, pushed ahead of the
    // insertion, so the pasted one does not have to share its time.
    if (const ledra::KeyFramePtr replaced = keyFrames.At(keyFrame->Time()))
        CommonModel::Push(target.model,
                          new common::RemoveKeyFrameCmd(target.model, target.owner.kind, target.owner.object,
                                                        target.key, replaced, nullptr, true));
    ledra::KeyFramePtr before;
    ledra::KeyFramePtr after;
    keyFrames.AdjacentKeyFrames(keyFrame->Time(), before, after);
    if (before) {
        // If the predecessor in the target sits at the time of a copied key frame, the copied one
        // is handed to the command instead. Example: after pasting at 400, the key frame for 600
        // finds a predecessor at 400 and passes on the one from the copied list.
        if (const ledra::KeyFramePtr pasted = copied.At(before->Time()))
            before = pasted;
    }
    // The target receives a copy of its own. The original stays in the copied list, where the
    // predecessor lookup of the following key frames still needs it.
    const ledra::KeyFramePtr inserted = ledra::KeyFrame::Copy(keyFrame, 0);
    CommonModel::Push(target.model,
                      new common::InsertKeyFrameCmd(target.model, target.owner.kind, target.owner.object, target.key,
                                                    inserted, nullptr, true, before, nullptr));
    created[common::TypeKeyFrame].append(inserted->ID());
    // Called once per key frame, yet the row must be listed a single time.
    AppendOnce(created, common::TypePropertyRow, target.row->ID());
}

// Moves the copied key frames to the playhead and then pastes them one by one. The times in the
// list are relative to the earliest copied key frame, as BuildPropertyClipboard leaves them.
void PasteKeyFrames(ledra::KeyFrameList& copied, const Target& target, Created& created)
{
    const double frameRate = target.model->Settings().FrameRate();
    // The type of the default value decides the conversion here, whereas PasteStaticValue goes by
    // the type of the current static value.
    const ledra::PropertyValue& defaultValue = target.owner.properties->DefaultValue(target.key);
    const std::shared_ptr<TreeItem> row = TargetRow(target);
    // The whole list is moved before the first key frame is pasted, because PasteKeyFrame looks up
    // predecessors in it by their final times. Walking by ID keeps hold of a key frame while its
    // time changes.
    for (const qvtl::QvID& id : copied.Identifiers()) {
        const ledra::KeyFramePtr keyFrame = copied.GetByID(id);
        // With the playhead at 1000, copied times 0 and 200 become 1000 and 1200 before snapping
        // to frames.
        copied.Move(
            id, common::KeyFrameActions::SnapToFrame(target.playhead + keyFrame->Time(), frameRate, kSnapTolerance));
    }
    copied.ForEach([&](const ledra::KeyFramePtr& keyFrame) {
        PasteKeyFrame(keyFrame, copied, defaultValue.type(), row, target, created);
    });
}

// Carries over the flag that goes with a scale value. The copied side finds it under the
// property's name plus "Linked", the target side under the key that its row's editor names.
void PasteLinkedScale(const ledra::PropertyManager& copy, const std::string& name, const Target& target)
{
    const ledra::PropertyValue value = copy.StaticValue(name + "Linked");
    // The reference form of any_cast throws if the row has a different editor. That happens before
    // the push, and PasteOnto then ends the paste for this row.
    const std::string& flag = boost::any_cast<const kivo::Scale3DLinkedEditor&>(target.row->Editor()).key;
    const ledra::PropertyValue old = target.owner.properties->StaticValue(flag);
    CommonModel::Push(target.model,
                      new common::SetPropertyCmd(target.model, target.owner.kind, target.owner.object, flag, QString(),
                                                 value, old, nullptr));
}

/// A fresh copy of the property `name` of `manager` and of its link companion, for one target:
/// moving and converting its key frames there leaves `manager` as it was, and the other copied
/// properties are not copied again for every target.
std::shared_ptr<ledra::PropertyManager> CopyOfProperty(const ledra::PropertyManager& manager, const std::string& name)
{
    const std::shared_ptr<ledra::PropertyManager> copy = ledra::PropertyManager::Create();
    // The companion exists for scale values only, so the loop tolerates a missing key instead of
    // treating it as an error.
    for (const std::string& key : {name, name + "Linked"}) {
        if (!manager.HasProperty(key))
            continue;
        copy->CreateProperty(key, manager.StaticValue(key), manager.Flags(key), nullptr);
        // The key frames must be copied separately, since CreateProperty above is given just the
        // static value and the flags.
        copy->KeyFrames(key).CopyFrom(manager.KeyFrames(key), 0);
    }
    return copy;
}

/// Pastes the copied property `name` of `manager` onto one row; a value that does not fit ends
/// this row's paste silently.
void PasteOnto(const std::shared_ptr<TimelineModel>& model, const ledra::PropertyManager& manager,
               const std::string& name, const std::shared_ptr<TreeItem>& row, Created& created)
{
    // Built outside the try block below, so a missing property manager is reported to the caller
    // of PasteOnto and not swallowed as an unfit value.
    Target target{model, row, OwnerOf(*model, *row), row->PropertyKey(),
                  model->ObjectTimeRange(row->OwnerID()).playheadTime};
    const ledra::PropertyValue& current = target.owner.properties->StaticValue(target.key);
    const bool canAnimate = target.owner.properties->CanAnimate(target.key);
    const std::shared_ptr<ledra::PropertyManager> copy = CopyOfProperty(manager, name);
    try {
        const ledra::PropertyValue& value = manager.StaticValue(name);
        // Both sides must be scales. A scale pasted onto a property of another type has no flag to
        // set there, and a point pasted onto a scale brings none along.
        if (value.type() == typeid(ledra::Scale3D) && current.type() == typeid(ledra::Scale3D))
            PasteLinkedScale(*copy, name, target);
        // Key frames are pasted only if the copy has them and the target can be animated.
        // Otherwise the row gets the static value, so an animated property copied onto one that
        // cannot be animated still passes on that value.
        if (!manager.IsStatic(name) && canAnimate)
            PasteKeyFrames(copy->KeyFrames(name), target, created);
        else
            PasteStaticValue(*copy, name, target, created);
    } catch (const std::exception&) {
        // A value this row cannot take: the row keeps what was pasted before it.
    }
}

/// The row number a copied property's name ends with ("opacity_<owner>_12" gives 12).
int RowNumberOf(const std::string& name)
{
    // Only the last part counts, so underscores inside the property key or the owner's ID do no
    // harm. Skipping empty parts means that a trailing underscore does not hide the number.
    const QStringList parts = QString::fromStdString(name).split(QLatin1Char('_'), Qt::SkipEmptyParts);
    bool ok = false;
    const int number = parts.isEmpty() ? 0 : parts.last().toInt(&ok, 10);
    // The flag is also still false for a name without parts, so an empty name ends here as well.
    // Unlike an unfit value, this error is raised outside PasteOnto and leaves PasteProperties.
    if (!ok)
        throw std::invalid_argument(PasteTr("The copied property \"%1\" carries no row number.")
                                        .arg(QString::fromStdString(name))
                                        .toStdString());
    return number;
}

// The point properties whose key frames decide whether a shape counts as animated, and the ones
// BuildMotionPathClipboard filters by time.
const char* const kPointProperties[] = {"position", "leftHandle", "rightHandle"};

// One key frame in one of the three properties of a single point is enough to make the shape
// animated. A path without points counts as static.
bool HasStaticPoints(const ledra::MotionPath& path)
{
    for (const ledra::PathPointPtr& point : path.Points()) {
        for (const char* key : kPointProperties) {
            if (!point->Properties()->KeyFrames(key).IsEmpty())
                return false;
        }
    }
    return true;
}

using TimeSet = std::set<int>;

/// Moves each list's key frames so that its first lands on `time`, snapped to frames.
void AlignPointKeyFrames(ledra::PropertyManager& properties, int time, double frameRate)
{
    for (const std::string& name : properties.PropertyNames()) {
        ledra::KeyFrameList& list = properties.KeyFrames(name);
        if (list.IsEmpty())
            continue;
        // Taken once before the loop, because the moves change which time is first. Example: key
        // frames at 300 and 500 with time 1000 land on 1000 and 1200, each then snapped.
        const int first = list.FirstByTime()->Time();
        for (const qvtl::QvID& id : list.Identifiers())
            list.Move(id,
                      common::KeyFrameActions::SnapToFrame(time + list.GetByID(id)->Time() - first, frameRate,
                                                           kSnapTolerance));
    }
}

// What the path steps share during one paste, with the frame rate read from the settings a single
// time.
struct PathPaste {
    std::shared_ptr<TimelineModel> model;
    double frameRate = 0.0;
};

// Appends a copy of one point to the target path. A null time leaves the copy's key frames where
// they are, and a null set means the caller does not need their times.
void InsertPointCopy(const PathPaste& paste, const ledra::PathPointPtr& point, const ledra::MotionPathPtr& target,
                     const int* time, TimeSet* times)
{
    const ledra::PathPointPtr copy = ledra::PathPoint::Copy(point, 0);
    // Set before the insertion, so that the copy already names the target as its path and not the
    // one it was copied from.
    copy->SetParentPathID(target->ID());
    if (time)
        AlignPointKeyFrames(*copy->Properties(), *time, paste.frameRate);
    // The count is read anew for each call, so points inserted one after another keep the order of
    // the pasted shape.
    CommonModel::Push(paste.model, new common::InsertPathPointCmd(paste.model, copy, target, target->Points().Count()));
    if (times) {
        // The times are those of the copy after alignment. AddPathKeyFrames later makes sure that
        // the owner's path property has a key frame at each of them.
        for (const int location : copy->Properties()->KeyFrames("position").Locations())
            times->insert(location);
    }
}

/// The points of the static shape that the target lacks, appended; with a time, the target's
/// positions are read at that time.
void PasteStaticPoints(const PathPaste& paste, const ledra::MotionPath& pasted, const ledra::MotionPathPtr& target,
                       const int* time, TimeSet* times)
{
    using Point = qvtl::matl::QvPoint<2, float>;
    for (const ledra::PathPointPtr& point : pasted.Points()) {
        const Point position = boost::get<Point>(point->Properties()->StaticValue("position"));
        // Points are matched by position alone and not by index. If the target has (0,0) and
        // (10,0) and the pasted shape has (0,0), (10,0) and (10,10), only the last is appended. A
        // matching target point keeps its own handles.
        const bool present =
            std::any_of(target->Points().begin(), target->Points().end(), [&](const ledra::PathPointPtr& each) {
                // An animated target is compared as it stands at the playhead, since its static
                // value need not be what is seen there.
                const ledra::PropertyValue value = time ? each->Properties()->ValueAtTime("position", false, *time)
                                                        : each->Properties()->StaticValue("position");
                const Point at = boost::get<Point>(value);
                return common::NearlyEqual(at.x, position.x) && common::NearlyEqual(at.y, position.y);
            });
        if (!present)
            InsertPointCopy(paste, point, target, time, times);
    }
}

void PastePointKeyFrame(const PathPaste& paste, const ledra::KeyFramePtr& keyFrame, const ledra::PathPointPtr& point,
                        const std::string& name, TimeSet& times)
{
    const ledra::KeyFrameList& list = point->Properties()->KeyFrames(name);
    const boost::any object(point);
    // An existing key frame takes the value and keeps its ID. Its time is not added to the set,
    // which collects the times of inserted key frames.
    if (const ledra::KeyFramePtr existing = list.At(keyFrame->Time())) {
        CommonModel::Push(paste.model,
                          new common::SetKeyFrameDataCmd(paste.model, nullptr, common::TypePathPoint, object, name,
                                                         existing->ID(), common::SetKeyFrameDataCmd::FieldValue,
                                                         boost::any(keyFrame->Value()), boost::any(existing->Value())));
        return;
    }
    CommonModel::Push(paste.model,
                      new common::InsertKeyFrameCmd(paste.model, common::TypePathPoint, object, name,
                                                    ledra::KeyFrame::Copy(keyFrame, 0), nullptr, true));
    times.insert(keyFrame->Time());
}

/// Pairs copied point i with target point i from the playhead on; copied points beyond the
/// target's are appended as copies keyed from the playhead on too, so the pasted shape comes out
/// whole (left at their copied times, the shape keys made at those times would key every point
/// of the target there).
void PasteAnimatedPoints(const PathPaste& paste, const ledra::MotionPath& pasted, const ledra::MotionPathPtr& target,
                         int time, TimeSet& times)
{
    // Fixed before anything is appended, as appending makes the target longer. With 5 pasted
    // points and 3 in the target, points 0 to 2 are paired and 3 and 4 are appended.
    const std::size_t paired = std::min(pasted.Points().Count(), target->Points().Count());
    for (std::size_t i = 0; i < paired; ++i) {
        const ledra::PathPointPtr& point = pasted.Points().At(i);
        // This moves the key frames of the pasted path itself. The same path can go onto several
        // targets, which works because the alignment starts from the current first key frame each
        // time and so lands on the next target's playhead.
        AlignPointKeyFrames(*point->Properties(), time, paste.frameRate);
        const ledra::PathPointPtr partner = target->Points().At(i);
        for (const std::string& name : point->Properties()->PropertyNames())
            point->Properties()->KeyFrames(name).ForEach(
                [&](const ledra::KeyFramePtr& keyFrame) { PastePointKeyFrame(paste, keyFrame, partner, name, times); });
    }
    for (std::size_t i = paired; i < pasted.Points().Count(); ++i)
        InsertPointCopy(paste, pasted.Points().At(i), target, &time, &times);
}

/// Keys the owner's path property (value true) at the new times it lacks.
void AddPathKeyFrames(const PathPaste& paste, const ledra::MotionPath& target, const std::string& key,
                      const TimeSet& times, Created& created)
{
    // Pasting a static shape onto a static one collects no times, so the owner's path property
    // then gets no key frames.
    if (times.empty())
        return;
    const std::shared_ptr<TreeItem> ownerRow = paste.model->ItemForObject(target.ParentID());
    if (!ownerRow)
        return;
    const boost::any owner = paste.model->Object(ownerRow->ID(), ownerRow->Kind());
    const std::shared_ptr<ledra::PropertyManager> properties =
        common::DataUtilities::PropertyManager(ownerRow->Kind(), owner);
    if (!properties || !properties->HasProperty(key))
        return;
    const ledra::KeyFrameList& list = properties->KeyFrames(key);
    // The set yields each time once and in ascending order, even if many points were keyed at the
    // same time.
    for (const int time : times) {
        if (list.Exists(time))
            continue;
        // The value is a plain true because the shape itself is held in the key frames of the
        // points. This one marks the time on the owner's property.
        const ledra::KeyFramePtr keyFrame = ledra::KeyFrame::Create(time, true, list.DefaultTemporalType());
        CommonModel::Push(
            paste.model,
            new common::InsertKeyFrameCmd(paste.model, ownerRow->Kind(), owner, key, keyFrame, nullptr, true));
        created[common::TypeKeyFrame].append(keyFrame->ID());
        // The lookup goes by the new key frame, so it has to follow the push that inserts it.
        if (const std::shared_ptr<TreeItem> entry = paste.model->FindKeyFrameEntry(keyFrame))
            AppendOnce(created, common::TypePropertyRow, entry->ID());
    }
}

// Chooses the way of pasting by whether the shapes are animated, then keys the owner's path
// property at the times that were collected on the way.
void PasteIntoMotionPath(const PathPaste& paste, const ledra::MotionPath& pasted, const ledra::MotionPathPtr& target,
                         const std::string& key, Created& created)
{
    const int time = paste.model->ObjectTimeRange(target->ParentID()).playheadTime;
    TimeSet times;
    if (HasStaticPoints(pasted)) {
        // Static onto static compares static positions and passes no time. Static onto animated
        // needs the playhead, because the target's points have to be read at a certain moment.
        if (HasStaticPoints(*target))
            PasteStaticPoints(paste, pasted, target, nullptr, nullptr);
        else
            PasteStaticPoints(paste, pasted, target, &time, &times);
    } else {
        PasteAnimatedPoints(paste, pasted, target, time, times);
    }
    AddPathKeyFrames(paste, *target, key, times, created);
}

} // namespace

bool IsClipboardProperty(const boost::any& editor)
{
    using namespace kivo;
    using namespace common;
    // Path editors are in this list, although BuildPropertyClipboard takes their rows out again. A
    // new editor type cannot be copied as a property until it is added here.
    return HoldsOneOf<BooleanEditor, LineEditor, MultiLineEditor, FilePathEditor, DirectoryPathEditor,
                      OrientationEditor, IntegerListEditor, LayerListEditor, FloatEditor, IntegerEditor,
                      UnsignedIntegerEditor, AngleEditor, Point2DEditor, Point3DEditor, Vector3DEditor,
                      Scale3DLinkedEditor, ColorEditor, MotionPathEditor, Matrix4x4Editor>(editor);
}

bool IsCopyablePropertyItem(const TreeItem& row) { return IsClipboardProperty(row.Editor()); }

bool IsValueAllowed(const TreeItem& row, const ledra::PropertyValue& value)
{
    // The pointer form of any_cast gives null for another editor instead of throwing. Values are
    // restricted only where a list editor meets an int; other combinations pass.
    const auto* combo = boost::any_cast<kivo::IntegerListEditor>(&row.Editor());
    const int* number = boost::get<int>(&value);
    if (!combo || !number)
        return true;
    // With entries of the values 0, 1 and 3, the value 3 is allowed and 2 is refused.
    return std::any_of(combo->entries.begin(), combo->entries.end(),
                       [number](const kivo::IntegerListEditor::Entry& entry) { return entry.value == *number; });
}

std::shared_ptr<ledra::PropertyManager> BuildPropertyClipboard(
    const std::shared_ptr<TimelineModel>& model, const std::set<std::shared_ptr<TreeItem>>& rows,
    const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames)
{
    if (rows.empty())
        return nullptr;
    const int earliest = EarliestTime(*model, keyFrames);
    std::vector<std::shared_ptr<TreeItem>> ordered(rows.begin(), rows.end());
    // Rows are compared by their order number below, so the tree is numbered afresh first. Only
    // the tree of the first row is renumbered, which assumes that the rows share one root.
    if (const std::shared_ptr<TreeItem> root = ordered.front()->Root()) {
        uint64_t counter = 0;
        root->Renumber(counter);
    }
    // The set the rows came from is ordered by pointer, which says nothing about their place in
    // the tree.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
    // A path row (a mask's shape or a curve) travels in its path's own format, and a property
    // paste skips path rows as targets: left in, it would take a property row's place in the
    // row-by-row match and its value would be offered to the wrong row.
    ordered.erase(std::remove_if(ordered.begin(), ordered.end(),
                                 [](const std::shared_ptr<TreeItem>& row) {
                                     return row->Kind() != common::TypePropertyRow || row->Editor().empty()
                                         || !IsCopyablePropertyItem(*row)
                                         || boost::any_cast<common::MotionPathEditor>(&row->Editor());
                                 }),
                  ordered.end());
    const std::shared_ptr<ledra::PropertyManager> clipboard = ledra::PropertyManager::Create();
    ledra::KespTime time(model->Settings());
    for (const std::shared_ptr<TreeItem>& row : ordered) {
        const RowOwner owner = OwnerOf(*model, *row);
        const std::string& key = row->PropertyKey();
        // The trailing row number is what PasteProperties sorts by when it matches properties to
        // target rows. The owner's ID keeps equal keys of different objects apart.
        const std::string name = key + "_" + row->OwnerID().ToStdString() + "_" + std::to_string(row->Order());
        const ledra::PropertyValue& value = owner.properties->StaticValue(key);
        clipboard->CreateProperty(name, value, 0, nullptr);
        if (value.type() == typeid(ledra::Scale3D)) {
            const std::string& flag = boost::any_cast<const kivo::Scale3DLinkedEditor&>(row->Editor()).key;
            // The suffix follows the row number, as in "_7Linked". PasteProperties drops such
            // names before it reads row numbers, since "7Linked" does not parse as one.
            clipboard->CreateProperty(name + "Linked", owner.properties->StaticValue(flag), 0, nullptr);
        }
        time.SetFrame(model->ObjectTimeRange(row->OwnerID()).startFrame);
        // Subtracting this offset turns an owner's time into one relative to the earliest copied
        // key frame. With the earliest at 900, time 200 in a layer starting at 1000 has offset
        // -100 and becomes 300, and time 500 in a layer starting at 400 has offset 500 and becomes
        // 0.
        const int offset = earliest - static_cast<int>(time.Milliseconds());
        ledra::KeyFrameList& copied = clipboard->KeyFrames(name);
        owner.properties->KeyFrames(key).ForEach([&](const ledra::KeyFramePtr& keyFrame) {
            // Key frames that were not chosen stay behind. A property with none chosen is copied
            // with its static value alone.
            if (!keyFrames.count(keyFrame))
                return;
            const ledra::KeyFramePtr copy = ledra::KeyFrame::Copy(keyFrame, 0);
            copied.Add(copy);
            copied.Move(copy->ID(), copy->Time() - offset);
        });
    }
    // If no row passed the filter, the caller gets null, just as for an empty selection.
    return clipboard->Count() != 0 ? clipboard : nullptr;
}

void PasteProperties(const std::shared_ptr<TimelineModel>& model,
                     const QList<std::shared_ptr<ledra::PropertyManager>>& managers, Created& created)
{
    // Lives until the function returns, so the commands for every target row are pushed within one
    // transaction.
    const common::CommandTransaction step(model, PasteTr("Paste Properties"));
    // Keyed by row number, so the targets come out in the order of those numbers whatever the
    // order of the selection.
    std::map<uint64_t, std::shared_ptr<TreeItem>> byNumber;
    for (const qvtl::QvID& id :
         common::TimelineSelection::ItemsOfTypes(model->Selection(), {common::TypePropertyRow})) {
        const std::shared_ptr<TreeItem> row = model->Rows().FindByID(id);
        if (!row || boost::any_cast<common::MotionPathEditor>(&row->Editor()))
            continue;
        byNumber[row->Order()] = row;
    }
    if (byNumber.empty())
        return;
    std::vector<std::shared_ptr<TreeItem>> targets;
    targets.reserve(byNumber.size());
    for (const auto& [number, row] : byNumber)
        targets.push_back(row);
    for (const std::shared_ptr<ledra::PropertyManager>& manager : managers) {
        if (!manager)
            continue;
        std::vector<std::string> names = manager->PropertyNames();
        // A companion is pasted together with its scale by PasteLinkedScale. Left in, it would
        // count as a property of its own and take up a target row.
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& name) { return name.find("Linked") != std::string::npos; }),
                    names.end());
        if (names.empty())
            continue;
        // A single copied property goes to every target still left and uses none of them up.
        if (names.size() == 1) {
            for (const std::shared_ptr<TreeItem>& row : targets)
                PasteOnto(model, *manager, names.front(), row, created);
            continue;
        }
        // Sorting by the number and not by the name matters: as text, "_12" would come before
        // "_7".
        std::map<int, std::string> byRow;
        for (const std::string& name : names)
            byRow[RowNumberOf(name)] = name;
        auto name = byRow.begin();
        auto row = targets.begin();
        // The shorter side ends the pairing. Surplus properties are dropped and surplus rows stay
        // unchanged by this manager.
        for (; name != byRow.end() && row != targets.end(); ++name, ++row)
            PasteOnto(model, *manager, name->second, *row, created);
        // Rows already served are removed, so the next manager continues behind them. With 5
        // targets and 3 properties in the first manager, the second starts at the fourth row.
        targets.erase(targets.begin(), row);
    }
}

std::vector<std::shared_ptr<ledra::MotionPath>> BuildMotionPathClipboard(
    const std::shared_ptr<TimelineModel>& model, const std::vector<std::shared_ptr<ledra::MotionPath>>& paths,
    const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames)
{
    // Chosen key frames are reduced to their times, because the points in the copies below have
    // key frame objects of their own that could not be found by identity.
    std::set<int> times;
    for (const std::shared_ptr<ledra::KeyFrame>& keyFrame : keyFrames)
        times.insert(keyFrame->Time());
    const int earliest = EarliestTime(*model, keyFrames);
    std::vector<std::shared_ptr<ledra::MotionPath>> copies;
    copies.reserve(paths.size());
    for (const std::shared_ptr<ledra::MotionPath>& path : paths) {
        std::shared_ptr<ledra::MotionPath> copy = ledra::MotionPath::Copy(*path, 0);
        // A path without a parent counts as starting at 0, so its times are shifted by the
        // earliest time alone.
        int start = 0;
        if (!path->ParentID().IsNull()) {
            ledra::KespTime time(model->Settings());
            time.SetFrame(model->ObjectTimeRange(path->ParentID()).startFrame);
            start = static_cast<int>(time.Milliseconds());
        }
        for (const ledra::PathPointPtr& point : copy->Points()) {
            for (const char* key : kPointProperties) {
                if (!point->Properties()->HasProperty(key))
                    continue;
                ledra::KeyFrameList& list = point->Properties()->KeyFrames(key);
                std::vector<ledra::KeyFramePtr> kept;
                // The key frames to keep are gathered first and the list is rebuilt afterwards, so
                // it is not changed while being walked. With no key frames chosen, the lists end
                // up empty and the copied shape is static.
                list.ForEach([&](const ledra::KeyFramePtr& keyFrame) {
                    if (times.count(keyFrame->Time()))
                        kept.push_back(keyFrame);
                });
                list.Clear();
                for (const ledra::KeyFramePtr& keyFrame : kept)
                    list.Add(keyFrame);
                // Makes the times relative to the earliest chosen key frame. A key frame at 200 in
                // an owner starting at 1000, with the earliest at 900, moves by 100 to 300.
                common::KeyFrameActions::OffsetKeyFrames(list, start - earliest);
            }
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

void PasteMotionPath(const std::shared_ptr<TimelineModel>& model,
                     const QList<std::shared_ptr<ledra::MotionPath>>& pasted, Created& created)
{
    if (pasted.isEmpty())
        return;
    const common::CommandTransaction step(model, PasteTr("Paste Motion Path"));
    const std::set<std::shared_ptr<TreeItem>> selected = common::TimelineSelection::PropertyItems(*model);
    std::vector<std::shared_ptr<TreeItem>> rows(selected.begin(), selected.end());
    // Pasted paths and targets are paired by index below, so the rows need the order of the tree
    // and not that of the pointers in the set.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
    std::vector<ledra::MotionPathPtr> targets;
    std::unordered_map<qvtl::QvID, std::string> keys;
    // The first path stands for the whole list. If it is null, the type matches neither kind, no
    // targets are gathered and nothing is pasted.
    const int type = pasted.front() ? pasted.front()->Type() : -1;
    if (type == ledra::MotionPath::MaskShape || type == ledra::MotionPath::Curve) {
        // A mask's shape goes onto shapes and a curve onto curves only: the two formats are
        // pasted in turn onto the same selection, and their points mean different things.
        for (const std::shared_ptr<TreeItem>& row : rows) {
            const auto* editor = boost::any_cast<common::MotionPathEditor>(&row->Editor());
            if (!editor || !editor->path || editor->path->Type() != type)
                continue;
            targets.push_back(editor->path);
            // Remembers which property of the owner holds the path, as AddPathKeyFrames needs that
            // key and the path alone does not give it.
            keys[editor->path->ID()] = row->PropertyKey();
        }
    }
    const PathPaste paste{model, model->Settings().FrameRate()};
    // One copied path goes onto every matching target. The front element can be dereferenced here
    // because targets exist only if it is not null.
    if (pasted.size() == 1) {
        for (const ledra::MotionPathPtr& target : targets)
            PasteIntoMotionPath(paste, *pasted.front(), target, keys[target->ID()], created);
        return;
    }
    // Several paths are paired with the targets in order until either side runs out. A null entry
    // still uses up its target, which stays unchanged.
    for (std::size_t i = 0; i < targets.size() && i < static_cast<std::size_t>(pasted.size()); ++i) {
        if (pasted.at(static_cast<int>(i)))
            PasteIntoMotionPath(paste, *pasted.at(static_cast<int>(i)), targets[i], keys[targets[i]->ID()], created);
    }
}

} // namespace kesp::ui::composition::PasteUtilities
