// The speed and duration of the selected clips ("Speed/Duration...") and the position nudges of
// the selected mask points or visual clips.

#include "sequence/SequenceActions.h"

#include "commands/MergePropertyCmd.h"
#include "common/DataType.h"
#include "composition/tools/CompositionTools.h"
#include "dialogs/SpeedDurationDialog.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "inspector/PropertyEditing.h"
#include "sequence/SequenceEditData.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <QCoreApplication>
#include <QWidget>

#include <boost/variant/get.hpp>

#include <climits>
#include <cmath>

namespace kesp::ui::sequence {

namespace {

const char* const kContext = "kesp::ui::sequence::SequenceActions";

QString Translated(const char* text) { return QCoreApplication::translate(kContext, text); }

using Point2 = qvtl::matl::QvPoint<2, float>;
using ClipPtr = SequenceTools::ClipPtr;

/// What the dialog needs of one clip.
struct ClipTiming {
    bool speedCapable = false;
    // Keeps 1.0 for a clip that has no speed; SpeedDurationOf then reports the speed as not
    // applicable and does not pass this value on.
    double speed = 1.0;
    int length = 0;
    // The frames the whole source takes at speed 1.0. It is INT_MAX when a speed-capable clip has
    // no asset to ask, and stays 0 for a clip that has no speed.
    int fullAtUnitSpeed = 0;
    // True when the clip shows its source from the first frame to the last at its present speed.
    bool fullLength = false;
};

ClipTiming TimingOf(const ledra::AbstractSequenceObject& clip, const ledra::AssetList& assets, double rate)
{
    ClipTiming timing;
    timing.length = clip.Length();
    const bool asset = clip.ContentType() == ledra::AbstractSequenceObject::Content_Asset;
    // Audio clips have a speed whatever their content, visual clips just when they show an asset.
    // For the others the method returns early with the length alone filled in.
    timing.speedCapable = clip.Type() == ledra::AbstractSequenceObject::Audio || asset;
    if (!timing.speedCapable)
        return timing;
    timing.speed = clip.Speed();
    const auto instance = asset ? clip.AssetInstance() : nullptr;
    const auto shown = instance ? instance->Asset(assets) : nullptr;
    timing.fullAtUnitSpeed = shown ? ledra::AssetSourceLength(*shown, rate, 1.0) : INT_MAX;
    const int fullAtSpeed = clip.SourceLength(assets, rate, 0);
    // Audio clips read the same source offset as visual ones.
    const int sourceStart = instance ? instance->InstanceStart() : 0;
    // Both conditions are needed. If the source takes 100 frames at the clip's speed, a clip of
    // 100 frames from offset 0 is full length, while one of 100 frames from offset 10 is not, nor
    // is one of 80 frames from offset 0.
    timing.fullLength = timing.length == fullAtSpeed && sourceStart == 0;
    return timing;
}

// The comparison is exact, with no tolerance, and NaN matches nothing, not even another NaN; the
// dialog then gets the value for mixed speeds.
bool SameSpeed(double a, double b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

/// The `ValueAtTime` of a 2D float point property.
Point2 PointAt(const ledra::PropertyManager& properties, const char* key, int time)
{
    // boost::get throws when the property holds another type than a 2D float point, so `key` must
    // name a property of that type.
    return boost::get<Point2>(properties.ValueAtTime(key, false, time));
}

} // namespace

// Condenses the selection into the values the dialog starts with. An empty selection, or a missing
// project or sequence, returns the defaults with `any` not set, and the caller then opens no
// dialog.
SequenceActions::SpeedDurationValues SequenceActions::SpeedDurationOf(const SequenceModel& model)
{
    SpeedDurationValues values;
    const auto selected = SequenceTools::SelectedSequenceObjects(model);
    const auto project = model.Project();
    const auto sequence = model.Sequence();
    if (selected.empty() || !project || !sequence)
        return values;
    values.any = true;
    const double rate = sequence->Settings().FrameRate();
    values.frameRate = rate;
    values.single = selected.size() == 1;
    if (values.single) {
        const ClipTiming one = TimingOf(**selected.begin(), project->Assets(), rate);
        values.duration = one.length;
        if (one.speedCapable) {
            values.speed = one.speed;
            values.unitSpeedDuration = one.fullAtUnitSpeed;
            values.linkToSource = one.fullLength;
        } else {
            values.speedNotApplicable = true;
        }
        return values;
    }
    // The first clip becomes the reference and later ones are compared with it. Each flag can go
    // from true to false but not back, so one differing clip settles it for the selection.
    bool allCapable = true;
    bool lengthsMatch = true;
    bool speedsMatch = true;
    bool fullsMatch = true;
    bool allFullLength = false;
    ClipTiming reference;
    bool first = true;
    for (const auto& clip : selected) {
        const ClipTiming timing = TimingOf(*clip, project->Assets(), rate);
        if (first) {
            first = false;
            reference = timing;
            allCapable = timing.speedCapable;
            allFullLength = timing.fullLength;
            continue;
        }
        lengthsMatch = lengthsMatch && timing.length == reference.length;
        allCapable = allCapable && timing.speedCapable;
        // Once one clip without a speed has been met, the speed comparisons stop. Their results
        // are not read in that case, because the speed is reported as not applicable.
        if (allCapable) {
            speedsMatch = speedsMatch && SameSpeed(timing.speed, reference.speed);
            fullsMatch = fullsMatch && timing.fullAtUnitSpeed == reference.fullAtUnitSpeed;
            allFullLength = allFullLength && timing.fullLength;
        }
    }
    // Zero stands for "the clips differ". Lengths of 50, 50 and 80 give 0, and ApplySpeedDuration
    // ignores a frame count of 0, so an untouched mixed value changes nothing.
    values.duration = lengthsMatch ? reference.length : 0;
    if (allCapable) {
        values.speed = speedsMatch ? reference.speed : 0.0;
        // Clips may differ in speed and still be linked. Take two full-length clips with a
        // unit-speed length of 200, one at speed 1.0 with 200 frames and one at 2.0 with 100:
        // speed and duration are both 0, the link is on and the unit-speed duration is 200.
        values.linkToSource = allFullLength && fullsMatch;
        values.unitSpeedDuration = values.linkToSource ? reference.fullAtUnitSpeed : 0;
    } else {
        values.speedNotApplicable = true;
    }
    return values;
}

void SequenceActions::ShowSpeedDurationDialog(QWidget* panel)
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    const SpeedDurationValues values = SpeedDurationOf(*model);
    if (!values.any)
        return;
    auto* dialog = new common::SpeedDurationDialog(
        model->Document(), values.single, values.speedNotApplicable, values.linkToSource, values.speed, values.duration,
        values.unitSpeedDuration, values.frameRate, panel ? panel->window() : nullptr);
    // The context object ends the connection when it is destroyed. Without a panel the handler
    // object itself takes that part.
    QObject* context = panel ? static_cast<QObject*>(panel) : this;
    connect(dialog, &common::SpeedDurationDialog::SignalFinished, context,
            [this](double speed, int frames) { ApplySpeedDuration(speed, frames); });
    dialog->exec();
}

void SequenceActions::ApplySpeedDuration(double newSpeed, int newFrameCount)
{
    // Written as negated comparisons so that a NaN speed counts as not given, which `newSpeed <=
    // 0` would let through.
    if (!(newSpeed > 0) && !(newFrameCount > 0))
        return;
    const auto model = ModelOrNull();
    if (!model)
        return;
    const auto selected = SequenceTools::SelectedSequenceObjects(*model);
    const std::vector<ClipPtr> clips(selected.begin(), selected.end());
    if (clips.empty())
        return;
    SequenceEditRecords edits;
    // The two flags say which value applies. A speed of 0 with 120 frames changes the duration
    // alone; a speed of 2.0 with 0 frames changes the speed alone.
    SequenceTools::EditSpeedDuration(model, clips, newSpeed, newFrameCount, newSpeed > 0, newFrameCount > 0, true,
                                     edits);
}

// Gives each point of the mask's path, and then the path property itself, a key at `time`, so that
// an edit of one point there starts from a complete set of keys.
void SequenceActions::KeyMaskPathAtTime(const std::shared_ptr<ledra::Mask>& mask, int time)
{
    const auto model = ModelOrNull();
    if (!model || !mask || !mask->Path())
        return;
    const auto keyIfMissing = [&](const auto& owner, const char* key, const QString& label) {
        // A key already at this time is left alone, so repeated nudges at one frame do not write
        // it again.
        if (!owner->Properties()->KeyFrames(key).Exists(time))
            common::PropertyEditing::SetValueWithLabel(model, owner, key, time, label);
    };
    for (const auto& point : mask->Path()->Points()) {
        keyIfMissing(point, "position", Translated(QT_TR_NOOP("Position(s)")));
        keyIfMissing(point, "leftHandle", Translated(QT_TR_NOOP("Handle(s)")));
        keyIfMissing(point, "rightHandle", Translated(QT_TR_NOOP("Handle(s)")));
    }
    keyIfMissing(mask, "motionPath", Translated(QT_TR_NOOP("Path")));
}

void SequenceActions::NudgePosition(int code)
{
    // Codes 0 to 3 move by one unit along -x, +x, +y and -y; codes 4 to 7 do the same by ten. Code
    // 6 takes a point at (3, 4) to (3, 14). Any other code gives a zero offset, and the present
    // position is written back.
    static const float offsets[8][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-10, 0}, {10, 0}, {0, 10}, {0, -10}};
    const float dx = code >= 0 && code < 8 ? offsets[code][0] : 0.0f;
    const float dy = code >= 0 && code < 8 ? offsets[code][1] : 0.0f;
    const auto model = ModelOrNull();
    if (!model)
        return;
    const auto points = composition::CompositionTools::SelectedPathPoints(*model);
    // Selected path points take precedence: when there are any, the selected clips stay where they
    // are, even if no point turns out to belong to a mask.
    if (!points.empty()) {
        for (const auto& point : points) {
            // A point knows its path and the path its mask, both by identifier, so two lookups are
            // needed. A point whose path or mask cannot be found is skipped.
            const auto path = model->ObjectAs<ledra::MotionPath>(point->ParentPathID(), common::TypeMotionPath);
            const auto mask = path ? model->ObjectAs<ledra::Mask>(path->ParentID(), common::TypeNone) : nullptr;
            if (!mask)
                continue;
            const int time = model->ObjectPlayheadTime(mask->ID());
            // An animated path is keyed before the point moves, and the position is read after
            // that. A static path needs no keys.
            if (!mask->Properties()->IsStatic("motionPath"))
                KeyMaskPathAtTime(mask, time);
            const Point2 at = PointAt(*point->Properties(), "position", time);
            common::PropertyEditing::SetValueAtFrame(model, point, "position", time, Point2{at.x + dx, at.y + dy},
                                                     Translated(QT_TR_NOOP("Position(s)")));
        }
        return;
    }
    const auto sequence = model->Sequence();
    if (!sequence)
        return;
    const double rate = sequence->Settings().FrameRate();
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    for (const auto& clip : SequenceTools::SelectedVisualObjects(*model)) {
        // Each clip gets its own time, since the playhead falls at a different place within each.
        // Without a usable frame rate the position is read and written at time 0.
        const int time = rate > 0 ? int(clip->PlayheadRelativeTime(model->PlayheadFrame(), rate)) : 0;
        const Point2 at = PointAt(*clip->Properties(), "position", time);
        common::CommonModel::Push(self,
                                  new common::MergePropertyCmd(self, common::TypeVisualClip, boost::any(clip),
                                                               "position", Translated(QT_TR_NOOP("Position")), time,
                                                               Point2{at.x + dx, at.y + dy}));
    }
}

} // namespace kesp::ui::sequence
