// The clip inserts of the sequence panel: a plane (after its settings dialog), a text clip and a
// grade clip at the playhead, each one undo step that selects the new clip.

#include "sequence/SequenceActions.h"

#include "commands/ClipCommands.h"
#include "common/AssetInfo.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "media/PlaneSettingsDialog.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace kesp::ui::sequence {

namespace {

const char* const kContext = "kesp::ui::sequence::SequenceActions";

QString Translated(const char* text) { return QCoreApplication::translate(kContext, text); }

/// Puts `clip` over start .. start + the default length on the first free unlocked video track
/// (lengthening the sequence and adding a track when needed) and selects it; all inside the
/// caller's step.
void PlaceAndSelect(const std::shared_ptr<SequenceModel>& model, const std::shared_ptr<ledra::VisualObject>& clip,
                    int start, int end, const std::shared_ptr<ledra::VideoTrack>& track)
{
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::InsertObjectCmd(self, clip, track, start, end));
    common::SelectionChangedMsg select({{common::TypeVisualClip, {clip->ID()}}}, 1000, qvtl::QvID::Null(), 0, 0);
    select.broadcast = true;
    model->Notify(select);
}

struct Span {
    int start;
    int end;
    std::shared_ptr<ledra::VideoTrack> track;
};

/// The playhead span of a new clip; the sequence is lengthened and the track chosen first.
Span PrepareSpan(const std::shared_ptr<SequenceModel>& model)
{
    Span span;
    span.start = model->PlayheadFrame();
    span.end = span.start + common::KespUserPref::SequenceObjectDefaultImageLength();
    SequenceTools::ExtendTimeline(model, span.end, false);
    span.track = SequenceTools::FindOrCreateFreeVideoTrack(model, span.start, span.end);
    return span;
}

int RoundHalfAway(double value) { return int(value > 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5)); }

} // namespace

void SequenceActions::ShowPlaneDialog()
{
    const auto model = ModelOrNull();
    if (!model || !model->Project())
        return;
    // The dialog deletes itself when it closes; a cancelled one commits nothing.
    auto* dialog = new media::PlaneSettingsDialog(model->Project(), nullptr, PanelWidget());
    connect(dialog, &media::PlaneSettingsDialog::CommitData, this,
            [this](const common::SolidAssetInfo& info) { InsertPlaneClip(info); });
    dialog->exec();
}

void SequenceActions::InsertPlaneClip(const common::SolidAssetInfo& assetInfo)
{
    const auto model = ModelOrNull();
    if (!model || !model->Sequence())
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Translated(QT_TR_NOOP("Insert Plane Clip")));
    const Span span = PrepareSpan(model);
    const auto asset = ledra::SolidAsset::Create(assetInfo.name, assetInfo.color, assetInfo.width, assetInfo.height,
                                                 ledra::AudioVideoSettings::PARValue(assetInfo.pixelAspectRatio));
    common::AssetUtilities::RegisterAsset(self, nullptr, asset, 0, 1);
    PlaceAndSelect(model, ledra::AssetVisualObject::Create(asset), span.start, span.end, span.track);
}

void SequenceActions::InsertTextClip()
{
    const auto model = ModelOrNull();
    if (!model || !model->Sequence())
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Translated(QT_TR_NOOP("Insert Text Clip")));
    // The viewer's tool is no part of the step: undoing the insert leaves the text tool on.
    if (const auto document = model->Document(); document && document->Signals())
        emit document->Signals()->SetTextEditToolMode();
    const Span span = PrepareSpan(model);
    const ledra::AudioVideoSettings settings = model->Settings();
    // Point text over the sequence's frame, one empty paragraph, centred vertically.
    auto box = ledra::TextBox::Create();
    box->SetMode(ledra::TextBox::TextMode_Point);
    box->SetMinX(-0.5f * float(settings.Width()));
    box->SetMaxX(0.5f * float(settings.Width()));
    box->SetMinY(-0.5f * float(settings.Height()));
    box->SetMaxY(0.5f * float(settings.Height()));
    box->SetVerticalAlignment(ledra::TextBox::TextAlignment_Center);
    auto clip = ledra::TextVisualObject::Create(box);
    clip->SetName(Translated(QT_TR_NOOP("Text")).toStdWString());
    PlaceAndSelect(model, clip, span.start, span.end, span.track);
}

void SequenceActions::InsertGradeClip()
{
    const auto model = ModelOrNull();
    if (!model || !model->Sequence())
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Translated(QT_TR_NOOP("Insert Grade Clip")));
    const Span span = PrepareSpan(model);
    const ledra::AudioVideoSettings settings = model->Settings();
    const int width = RoundHalfAway(double(settings.Width()) * settings.PixelAspectRatioValue());
    auto clip = ledra::GradeVisualObject::Create(width, settings.Height());
    clip->SetName(Translated(QT_TR_NOOP("Grade")).toStdWString());
    PlaceAndSelect(model, clip, span.start, span.end, span.track);
}

} // namespace kesp::ui::sequence
