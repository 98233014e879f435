// Matching the editing sequence's settings to the first material put into it.

#include "commands/LayerEditCommands.h"
#include "common/AssetUtilities.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <QMessageBox>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace kesp::ui::sequence {

namespace {

using AssetPtr = std::shared_ptr<ledra::AbstractAsset>;

constexpr int kLargestSide = 8192;

// The cap is the smaller of the reported texture limit and kLargestSide: a limit of 16384 gives
// 8192, a limit of 4096 stays 4096.
int CapWidth() { return std::min(glarn::GlarnOpenGLInfo::MaxTextureWidth(), kLargestSide); }
int CapHeight() { return std::min(glarn::GlarnOpenGLInfo::MaxTextureHeight(), kLargestSide); }

// Relative test: the difference may be at most one part in 10^12 of the smaller rate. 24 and
// 23.976 differ by 0.024, far beyond that, so they count as different rates. When one side is 0
// the other must be 0 too.
bool SameRate(double a, double b) { return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b)); }
// Absolute test, suited to ratios near 1: 1.0 and 1.0000000001 match, 1.0 and 1.0667 do not.
bool SameAspect(double a, double b) { return std::abs(a - b) <= 1e-9; }

/// Whether the asset plays in time: media and composite shots (their rate and sample rate
/// count); images and planes give only a size and a pixel aspect.
bool Timed(const ledra::AbstractAsset& asset)
{
    return asset.Type() == ledra::AssetType_Media || asset.Type() == ledra::AssetType_Composition;
}

/// The native sample rate of a timed asset's sound; 0 without.
int SampleRate(const AssetPtr& asset)
{
    if (!asset->HasAudio())
        return 0;
    if (asset->Type() == ledra::AssetType_Media) {
        const auto stream = std::static_pointer_cast<ledra::MediaAsset>(asset)->AudioStream();
        // A media asset that reports audio but has no stream yields 0, which callers read as "no
        // rate known" and not as a mismatch.
        return stream ? stream->SourceSampleRate() : 0;
    }
    if (asset->Type() == ledra::AssetType_Composition)
        return ledra::AudioVideoSettings::AudioSampleRateValue(
            std::static_pointer_cast<ledra::CompositionAsset>(asset)->Settings().AudioSampleRate());
    return 0;
}

void SetAspect(ledra::AudioVideoSettings& settings, double aspect)
{
    // A ratio with a code of its own is stored through that code; the number is written as well
    // just for PAR_Custom, because that code does not say which ratio is meant.
    const ledra::PAR code = ledra::AudioVideoSettings::PARFromValue(aspect);
    settings.SetPixelAspectRatio(code);
    if (code == ledra::PAR_Custom)
        settings.SetCustomPixelAspectRatio(aspect);
}

} // namespace

// Decides whether the user should be asked. True needs an empty sequence, assets that agree among
// themselves, and a sequence setting that differs from theirs. The first asset sets the reference
// values, the later ones are checked against them, and a disagreement gives false because no
// single setting would fit all of them.
bool SequenceTools::SettingsDifferFromSequence(const ledra::EditorSequence& sequence,
                                               const QList<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    if (!sequence.IsEmpty())
        return false;
    int width = 0;
    int height = 0;
    double aspect = 1.0;
    double rate = 0.0;
    int sampleRate = 0;
    bool first = true;
    for (const AssetPtr& asset : assets) {
        // A null asset is given a type that sorts after AssetType_Composition, so the range test
        // below rejects it before asset is dereferenced. Reordering the enum would affect this.
        const auto type = asset ? asset->Type() : ledra::AssetType_Model3D;
        if (type > ledra::AssetType_Composition || !asset->HasVideo())
            return false;
        const bool timed = Timed(*asset);
        if (first) {
            first = false;
            width = asset->Width();
            height = asset->Height();
            aspect = asset->PixelAspectRatioValue();
            if (timed) {
                rate = common::AssetUtilities::AssetFrameRate(asset);
                sampleRate = SampleRate(asset);
            }
            // A first asset larger than the cap cannot be matched exactly, so no change is
            // offered.
            if (width > CapWidth() || height > CapHeight())
                return false;
            continue;
        }
        if (asset->Width() != width || asset->Height() != height || !SameAspect(asset->PixelAspectRatioValue(), aspect))
            return false;
        if (!timed)
            continue;
        if (!SameRate(common::AssetUtilities::AssetFrameRate(asset), rate))
            return false;
        // Silent assets are passed over, and the first known sample rate becomes the reference: 0,
        // 48000, 48000 leaves 48000, while 48000 followed by 44100 ends with false.
        if (const int own = SampleRate(asset)) {
            if (sampleRate > 0 && own != sampleRate)
                return false;
            sampleRate = own;
        }
    }
    const ledra::AudioVideoSettings& settings = sequence.Settings();
    if (sampleRate > 0 && sampleRate != ledra::AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate()))
        return true;
    // A rate of 0 means the reference came from an image or plane, which says nothing about frame
    // rate.
    if (rate != 0.0 && !SameRate(rate, settings.FrameRate()))
        return true;
    return width != settings.Width() || height != settings.Height()
        || !SameAspect(aspect, settings.PixelAspectRatioValue());
}

// Asks the user and, on Yes, changes the sequence and then rewrites the caller's insert position,
// in point and length in the new rate. On No the three references keep their values, so the caller
// can go on with the insertion either way.
void SequenceTools::MatchSequenceSettings(const ModelPtr& model,
                                          const QList<std::shared_ptr<ledra::AbstractAsset>>& assets,
                                          ClipSource& source, int& length, int& frame, bool useTrimmerRange)
{
    const auto document = model->Document();
    QMessageBox box(document ? document->MainWindow() : nullptr);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setText(tr("The Editor Sequence settings differ to this clip you are adding.\n\nDo you want to change the "
                   "Editor Sequence's settings to match the clip?"));
    box.setProperty("add-messagebox-remember-choice", QVariant(QStringLiteral("ShowMatchClipDialog")));
    if (box.exec() != QMessageBox::Yes)
        return;
    // The old rate has to be read before the settings are applied, since the conversions below
    // need both rates.
    const double oldRate = model->Sequence()->Settings().FrameRate();
    ApplyAssetSettingsToSequence(model, source);
    const double newRate = model->Sequence()->Settings().FrameRate();
    if (oldRate != newRate) {
        frame = static_cast<int>(ledra::AudioVideoSettings::SourceFrameToConformedFrame(frame, oldRate, newRate));
        source.inPoint =
            static_cast<int>(ledra::AudioVideoSettings::SourceFrameToConformedFrame(source.inPoint, oldRate, newRate));
    }
    // The length is counted anew at the new rate, so this must follow the settings change and come
    // before the limit check.
    ConformInsertLength(model, assets, useTrimmerRange, length);
    const int limit = SequenceCommon::MaxFrameCount(*model->Sequence());
    // Cuts the clip at the end of the sequence's range: with a limit of 1000, a frame of 900 and a
    // length of 300, the length becomes 100.
    if (frame + length > limit)
        length = limit - frame;
}

void SequenceTools::ApplyAssetSettingsToSequence(const ModelPtr& model, const ClipSource& source)
{
    const AssetPtr& asset = source.asset;
    if (!asset)
        return;
    const ledra::AudioVideoSettings& current = model->Sequence()->Settings();
    // Edits are made on a copy, so the copy can be compared with the current settings at the end.
    ledra::AudioVideoSettings settings = current;
    const auto type = asset->Type();
    if (type > ledra::AssetType_Composition || (type == ledra::AssetType_Media && !asset->HasVideo()))
        return;
    // Sides are held between 1 and the cap: 0 becomes 1, and 10000 becomes 8192 where the cap is
    // 8192.
    settings.SetWidth(std::max(1, std::min(asset->Width(), CapWidth())));
    settings.SetHeight(std::max(1, std::min(asset->Height(), CapHeight())));
    SetAspect(settings, asset->PixelAspectRatioValue());
    // Images and planes leave the sequence's frame rate alone. Others are held to 1 through 100,
    // so a 120 fps clip sets 100.
    if (Timed(*asset))
        settings.SetFrameRate(std::clamp(common::AssetUtilities::AssetFrameRate(asset), 1.0, 100.0));
    if (type == ledra::AssetType_Media) {
        if (const int sampleRate = SampleRate(asset))
            settings.SetAudioSampleRate(ledra::AudioVideoSettings::AudioSampleRateFromValue(sampleRate));
    }
    // Without this test a command that changes nothing would be pushed.
    if (settings == current)
        return;
    common::CommonModel::Push(model, new common::EditSequenceCmd(model, settings));
}

// Replaces length just when the first asset is online media with video; in other cases the
// caller's length stands. The rate comes from the sequence as it is now, so a settings change must
// be made first.
void SequenceTools::ConformInsertLength(const ModelPtr& model,
                                        const QList<std::shared_ptr<ledra::AbstractAsset>>& assets,
                                        bool useTrimmerRange, int& length)
{
    const AssetPtr first = assets.isEmpty() ? nullptr : assets.front();
    if (!first || first->Type() != ledra::AssetType_Media || first->IsOffline() || !first->HasVideo())
        return;
    const double rate = model->Sequence()->Settings().FrameRate();
    length = useTrimmerRange ? common::AssetUtilities::DefaultClipLength(first, rate)
                             : common::AssetUtilities::AssetFrameCount(first, rate);
}

} // namespace kesp::ui::sequence
