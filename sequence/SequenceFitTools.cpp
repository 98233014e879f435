/*
 * Sets the in and out points of the sequence, and scales and places a visual clip against the
 * frame at the playhead. Both in/out entry points end in one helper that pushes a field command
 * for each value that differs. The clip methods work out numbers from the sequence settings and
 * the clip's picture, then write them as property values at the playhead's time within the clip.
 * Fitting calls the position reset once more after its other writes, because the position of a
 * text clip is worked out from its transformation. A missing model, project or sequence ends a
 * call quietly with no edit.
 */
#include "sequence/SequenceTools.h"

#include "commands/SetFieldCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/TimelineModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "inspector/PropertyEditing.h"

#include <boost/any.hpp>

#include <memory>
#include <optional>
#include <utility>

namespace kesp::ui::sequence {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;

std::shared_ptr<ledra::EditorSequence> SequenceOf(const common::CommonModel& model)
{
    // Null for a missing project as well as a missing sequence, so callers need one test; a
    // non-null result also means model.Project() may be dereferenced.
    const auto& project = model.Project();
    return project ? project->Sequence() : nullptr;
}

void SetInOut(const std::shared_ptr<common::CommonModel>& model, int in, int out, const QString& text)
{
    const auto sequence = model ? SequenceOf(*model) : nullptr;
    if (!sequence)
        return;
    common::CommandTransaction transaction(model, text);
    const boost::any object = sequence;
    const auto set = [&](int field, int value) {
        common::CommonModel::Push(
            model, new common::SetFieldCmd(model, common::TypeSequence, object, field, value, boost::any(), nullptr));
    };
    // Each point is compared first, so setting the range that is already there pushes no command
    // at all.
    if (in != sequence->InPoint())
        set(common::FieldSequenceInPoint, in);
    if (out != sequence->OutPoint())
        set(common::FieldSequenceOutPoint, out);
}

/// The asset a clip shows when it is in the project and has video.
std::shared_ptr<ledra::AbstractAsset> PictureAsset(const ledra::Project& project,
                                                   const ledra::AbstractSequenceObject& clip)
{
    const auto instance = clip.AssetInstance();
    const auto asset = instance ? instance->Asset(project.Assets()) : nullptr;
    return asset && asset->HasVideo() ? asset : nullptr;
}

/// The picture size of a visual clip as it shows on the frame; none for a clip without video.
std::optional<std::pair<int, int>> PictureSize(const ledra::Project& project, const ledra::AbstractSequenceObject& clip)
{
    // The static casts below rely on the content type naming the real class of the clip; a new
    // content type needs its own case or it counts as having no picture.
    switch (clip.ContentType()) {
    case ledra::AbstractSequenceObject::Content_Asset: {
        const auto asset = PictureAsset(project, clip);
        if (!asset)
            return std::nullopt;
        // The width is in display pixels, with the fraction cut off: 721 stored pixels at a ratio
        // of 1.25 give 901.
        return std::pair{static_cast<int>(asset->Width() * asset->PixelAspectRatioValue()), asset->Height()};
    }
    case ledra::AbstractSequenceObject::Content_Text: {
        const auto& box = static_cast<const ledra::TextVisualObject&>(clip).Text();
        if (!box)
            return std::nullopt;
        // The cast turns a box less than one unit wide or high into 0, which FitClipsToFrame then
        // refuses.
        return std::pair{static_cast<int>(box->Width()), static_cast<int>(box->Height())};
    }
    case ledra::AbstractSequenceObject::Content_Grade: {
        const auto& grade = static_cast<const ledra::GradeVisualObject&>(clip);
        return std::pair{grade.Width(), grade.Height()};
    }
    }
    return std::nullopt;
}

/// The point through the column-major matrix, x and y divided by w unless w is 0.
std::pair<float, float> Map(const ledra::Matrix4& m, float x, float y)
{
    // The points lie in the plane z = 0, so the third matrix column adds nothing and is left out.
    const float px = m(0, 0) * x + m(0, 1) * y + m(0, 3);
    const float py = m(1, 0) * x + m(1, 1) * y + m(1, 3);
    const float pw = m(3, 0) * x + m(3, 1) * y + m(3, 3);
    return pw != 0.0f ? std::pair{px / pw, py / pw} : std::pair{px, py};
}

int PlayheadTime(const ledra::EditorSequence& sequence, const ledra::AbstractSequenceObject& clip)
{
    // Property values are written at a time counted relative to the clip, not at the sequence
    // frame, hence the conversion with the sequence's frame rate.
    return static_cast<int>(clip.PlayheadRelativeTime(sequence.CurrentFrame(), sequence.Settings().FrameRate()));
}

void Write(const std::shared_ptr<common::CommonModel>& model, const SequenceTools::ClipPtr& clip, const char* key,
           int time, const ledra::PropertyValue& value, const char* label)
{
    // Values are written through a TimelineModel; with any other kind of model the call does
    // nothing.
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model);
    if (!timeline)
        return;
    // The label arrives untranslated and is looked up here, so callers mark it with
    // QT_TRANSLATE_NOOP in this same context; under another context the lookup would miss it.
    common::PropertyEditing::SetValueAtFrame(timeline, common::PropertyEditing::PropertyOwner(clip), key, time, value,
                                             QCoreApplication::translate("SequenceTools", label));
}

} // namespace

void SequenceTools::SetInOutToContents(const std::shared_ptr<common::CommonModel>& model)
{
    const auto sequence = model ? SequenceOf(*model) : nullptr;
    if (!sequence)
        return;
    int in = 0;
    int out = 0;
    common::AssetUtilities::SequenceContentRange(sequence, in, out);
    SetInOut(model, in, out, tr("Set In/Out Points To Contents"));
}

void SequenceTools::SetInOutToView(const std::shared_ptr<common::CommonModel>& model, int in, int out)
{
    SetInOut(model, in, out, tr("Set In/Out Points To View"));
}

void SequenceTools::FitClipsToFrame(const std::shared_ptr<common::CommonModel>& model, const ClipPtr& clip, int kind)
{
    const auto sequence = model ? SequenceOf(*model) : nullptr;
    // Kind 0 fits both axes separately, 1 fits the width and 2 the height; other values are
    // refused, as are clips that are not visual.
    if (!sequence || !clip || clip->Type() != ledra::AbstractSequenceObject::Visual || kind < 0 || kind > 2)
        return;
    const ledra::AudioVideoSettings& settings = sequence->Settings();
    // The pixel aspect ratio is applied to the frame just as PictureSize applies it to an asset,
    // so the two widths can be divided by each other.
    const int frameWidth = static_cast<int>(settings.Width() * settings.PixelAspectRatioValue());
    const int frameHeight = settings.Height();
    const auto size = PictureSize(*model->Project(), *clip);
    // Nothing to fit: no picture, or one without a width or a height (an empty text box), which
    // would give no finite scale.
    if (!size || size->first <= 0 || size->second <= 0)
        return;
    // Scales are percentages. A 960 x 720 picture in a 1920 x 1080 frame gives sx = 200 and sy =
    // 150: kind 0 stretches it to fill the frame, kind 1 uses 200 twice and gets 1920 x 1440, kind
    // 2 uses 150 twice and gets 1440 x 1080.
    const double sx = static_cast<double>(frameWidth) / size->first * 100.0;
    const double sy = static_cast<double>(frameHeight) / size->second * 100.0;
    ledra::Scale3D scale(sx, sy, 0.0);
    // The axes are linked just for the two uniform fits; kind 0 may need different values for x
    // and y, so it writes false.
    bool linked = false;
    if (kind == 1) {
        scale = ledra::Scale3D(sx, sx, 0.0);
        linked = true;
    } else if (kind == 2) {
        scale = ledra::Scale3D(sy, sy, 0.0);
        linked = true;
    }
    ResetPosition(model, clip);
    const int time = PlayheadTime(*sequence, *clip);
    Write(model, clip, "scale", time, ledra::PropertyValue(scale), QT_TRANSLATE_NOOP("SequenceTools", "Scale"));
    Write(model, clip, "scaleLinked", time, ledra::PropertyValue(linked),
          QT_TRANSLATE_NOOP("SequenceTools", "Scale Linked"));
    Write(model, clip, "rotationZ", time, ledra::PropertyValue(0.0f), QT_TRANSLATE_NOOP("SequenceTools", "Rotation"));
    Write(model, clip, "anchorPoint", time, ledra::PropertyValue(Point2{0.0f, 0.0f}),
          QT_TRANSLATE_NOOP("SequenceTools", "Anchor Point"));
    // This has to follow the writes above: for text the position comes from the world
    // transformation, which the new scale, rotation and anchor point change.
    ResetPosition(model, clip);
}

void SequenceTools::ResetPosition(const std::shared_ptr<common::CommonModel>& model, const ClipPtr& clip)
{
    const auto sequence = model ? SequenceOf(*model) : nullptr;
    if (!sequence || !clip || clip->Type() != ledra::AbstractSequenceObject::Visual)
        return;
    const auto& project = model->Project();
    const int time = PlayheadTime(*sequence, *clip);
    // This default stays for assets and grades; the text case alone computes another position.
    Point2 position{0.0f, 0.0f};
    switch (clip->ContentType()) {
    case ledra::AbstractSequenceObject::Content_Asset:
        // An asset that is not in the project or has no video gets no position written at all,
        // rather than a zero one.
        if (!PictureAsset(*project, *clip))
            return;
        break;
    case ledra::AbstractSequenceObject::Content_Text: {
        const auto& text = static_cast<const ledra::TextVisualObject&>(*clip);
        if (!text.Text())
            return;
        const auto& box = *text.Text();
        const ledra::Matrix4 m = text.WorldTransformationAtTime(project, time, false, qvtl::QvID::Null());
        // The position is the mapped origin minus the middle of the two mapped box corners. With
        // the origin at (100, 50) and the corners at (80, 40) and (180, 100), the middle is (130,
        // 70) and the position (-30, -20). In an affine matrix the translation is in both terms
        // and cancels, so the clip's present place does not matter.
        const auto o = Map(m, 0.0f, 0.0f);
        const auto a = Map(m, box.MinX(), box.MinY());
        const auto b = Map(m, box.MaxX(), box.MaxY());
        position = Point2{o.first - (a.first + b.first) / 2.0f, o.second - (a.second + b.second) / 2.0f};
        break;
    }
    case ledra::AbstractSequenceObject::Content_Grade: break;
    }
    Write(model, clip, "position", time, ledra::PropertyValue(position),
          QT_TRANSLATE_NOOP("SequenceTools", "Position"));
}

} // namespace kesp::ui::sequence
