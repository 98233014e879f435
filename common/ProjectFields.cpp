#include "common/ProjectFields.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldTable.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "engines/ledra/text/TextBox.h"
#include "qvtl/gl/QvAntialiasingMode.h"

#include <QtGlobal>

#include <string>

namespace kesp::ui::common {

namespace {

using namespace kesp::ledra;

const FieldTable<Project>& ProjectTable()
{
    static const FieldTable<Project> table = [] {
        FieldTable<Project> t;
        t.Add<BPC>(
            FieldColorBitDepth, QT_TRANSLATE_NOOP("DataUtilities", "Set Color Bit Depth"),
            [](Project& p) { return p.Settings().ColorBitDepth(); },
            [](Project& p, BPC v) { p.Settings().SetColorBitDepth(v); });
        // The settings keep the mode as its number.
        t.Add<qvtl::gl::QvAntialiasingMode>(
            FieldAntialiasing, QT_TRANSLATE_NOOP("DataUtilities", "Set Antialiasing"),
            [](Project& p) { return static_cast<qvtl::gl::QvAntialiasingMode>(p.Settings().AntialiasingMode()); },
            [](Project& p, qvtl::gl::QvAntialiasingMode v) { p.Settings().SetAntialiasingMode(static_cast<int>(v)); });
        t.Add<int>(
            FieldReflectionMapSize, QT_TRANSLATE_NOOP("DataUtilities", "Set Reflection Map Size"),
            [](Project& p) { return p.Settings().ReflectionMapSize(); },
            [](Project& p, int v) { p.Settings().SetReflectionMapSize(v); });
        t.Add<int>(
            FieldModelTextureMaxSize, QT_TRANSLATE_NOOP("DataUtilities", "Set Model Texture Max Size"),
            [](Project& p) { return p.Settings().ModelTextureMaxSize(); },
            [](Project& p, int v) { p.Settings().SetModelTextureMaxSize(v); });
        t.Add<int>(
            FieldShadowMapSize, QT_TRANSLATE_NOOP("DataUtilities", "Set Shadow Map Size"),
            [](Project& p) { return p.Settings().ShadowMapSize(); },
            [](Project& p, int v) { p.Settings().SetShadowMapSize(v); });
        t.Add<bool>(
            FieldUseLinearColor, QT_TRANSLATE_NOOP("DataUtilities", "Set Use Linear Color"),
            [](Project& p) { return p.Settings().UseLinearColor(); },
            [](Project& p, bool v) { p.Settings().SetUseLinearColor(v); });
        return t;
    }();
    return table;
}

const FieldTable<EditorSequence>& SequenceTable()
{
    static const FieldTable<EditorSequence> table = [] {
        FieldTable<EditorSequence> t;
        t.Add<std::wstring>(
            FieldSequenceName, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence Name"),
            [](EditorSequence& s) { return s.Name(); }, [](EditorSequence& s, const std::wstring& v) { s.SetName(v); });
        t.Add<int>(
            FieldSequenceInPoint, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence In Point"),
            [](EditorSequence& s) { return s.InPoint(); }, [](EditorSequence& s, int v) { s.SetInPoint(v); });
        t.Add<int>(
            FieldSequenceOutPoint, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence Out Point"),
            [](EditorSequence& s) { return s.OutPoint(); }, [](EditorSequence& s, int v) { s.SetOutPoint(v); });
        t.Add<int>(
            FieldSequenceCTI, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence CTI"),
            [](EditorSequence& s) { return s.CurrentFrame(); }, [](EditorSequence& s, int v) { s.SetCurrentFrame(v); });
        t.Add<double>(
            FieldSequenceFrameRate, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence Frame Rate"),
            [](EditorSequence& s) { return s.Settings().FrameRate(); },
            [](EditorSequence& s, double v) { s.Settings().SetFrameRate(v); });
        t.Add<int>(
            FieldSequenceLength, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence Length"),
            [](EditorSequence& s) { return s.Settings().FrameCount(); },
            [](EditorSequence& s, int v) { s.Settings().SetFrameCount(v); });
        t.Add<int>(
            FieldSequenceWidth, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence Width"),
            [](EditorSequence& s) { return s.Settings().Width(); },
            [](EditorSequence& s, int v) { s.Settings().SetWidth(v); });
        t.Add<int>(
            FieldSequenceHeight, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence Height"),
            [](EditorSequence& s) { return s.Settings().Height(); },
            [](EditorSequence& s, int v) { s.Settings().SetHeight(v); });
        t.Add<PAR>(
            FieldSequencePixelAspectRatio, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence Pixel Aspect Ratio"),
            [](EditorSequence& s) { return s.Settings().PixelAspectRatio(); },
            [](EditorSequence& s, PAR v) { s.Settings().SetPixelAspectRatio(v); });
        t.Add<AudioSamplingRate>(
            FieldSequenceAudioSampleRate, QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence Audio Sample Rate"),
            [](EditorSequence& s) { return s.Settings().AudioSampleRate(); },
            [](EditorSequence& s, AudioSamplingRate v) { s.Settings().SetAudioSampleRate(v); });
        t.Add<double>(
            FieldSequenceCustomPixelAspectRatio,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Sequence Custom Pixel Aspect Ratio"),
            [](EditorSequence& s) { return s.Settings().PixelAspectRatioValue(); },
            [](EditorSequence& s, double v) { s.Settings().SetCustomPixelAspectRatio(v); });
        return t;
    }();
    return table;
}

FieldTable<AbstractSequenceTrack> CommonTrackRows()
{
    FieldTable<AbstractSequenceTrack> t;
    t.Add<std::wstring>(
        FieldTrackName, QT_TRANSLATE_NOOP("DataUtilities", "Set Track Name"),
        [](AbstractSequenceTrack& k) { return k.Name(); },
        [](AbstractSequenceTrack& k, const std::wstring& v) { k.SetName(v); });
    t.Add<bool>(
        FieldTrackLocked, QT_TRANSLATE_NOOP("DataUtilities", "Set Track Locked"),
        [](AbstractSequenceTrack& k) { return k.IsLocked(); },
        [](AbstractSequenceTrack& k, bool v) { k.SetLocked(v); });
    return t;
}

const FieldTable<AbstractSequenceTrack>& VideoTrackTable()
{
    static const FieldTable<AbstractSequenceTrack> table = [] {
        FieldTable<AbstractSequenceTrack> t = CommonTrackRows();
        t.Add<bool>(
            FieldVideoTrackVisible, QT_TRANSLATE_NOOP("DataUtilities", "Set Video Track Visible"),
            [](AbstractSequenceTrack& k) { return static_cast<VideoTrack&>(k).IsVisible(); },
            [](AbstractSequenceTrack& k, bool v) { static_cast<VideoTrack&>(k).SetVisible(v); });
        return t;
    }();
    return table;
}

const FieldTable<AbstractSequenceTrack>& AudioTrackTable()
{
    static const FieldTable<AbstractSequenceTrack> table = [] {
        FieldTable<AbstractSequenceTrack> t = CommonTrackRows();
        t.Add<bool>(
            FieldAudioTrackMuted, QT_TRANSLATE_NOOP("DataUtilities", "Set Audio Track Muted"),
            [](AbstractSequenceTrack& k) { return static_cast<AudioTrack&>(k).IsMuted(); },
            [](AbstractSequenceTrack& k, bool v) { static_cast<AudioTrack&>(k).SetMuted(v); });
        t.Add<bool>(
            FieldAudioTrackSolo, QT_TRANSLATE_NOOP("DataUtilities", "Set Audio Track Solo"),
            [](AbstractSequenceTrack& k) { return static_cast<AudioTrack&>(k).IsSolo(); },
            [](AbstractSequenceTrack& k, bool v) { static_cast<AudioTrack&>(k).SetSolo(v); });
        return t;
    }();
    return table;
}

// A visual clip that is not based on an asset has no asset instance.
std::shared_ptr<SequenceAssetInstance> InstanceOf(AbstractSequenceObject& clip)
{
    if (clip.Type() == AbstractSequenceObject::Visual && !static_cast<VisualObject&>(clip).IsBasedOnAsset())
        return nullptr;
    return clip.AssetInstance();
}

FieldTable<AbstractSequenceObject> CommonClipRows()
{
    FieldTable<AbstractSequenceObject> t;
    t.Add<std::wstring>(
        FieldClipName, QT_TRANSLATE_NOOP("DataUtilities", "Set Clip Name"),
        [](AbstractSequenceObject& c) { return c.Name(); },
        [](AbstractSequenceObject& c, const std::wstring& v) { c.SetName(v); });
    t.AddReadOnly<int>(FieldClipStartFrame, [](AbstractSequenceObject& c) { return c.StartFrame(); });
    t.Add<int>(
        FieldClipEnd, QT_TRANSLATE_NOOP("DataUtilities", "Set Clip End"),
        [](AbstractSequenceObject& c) { return c.EndFrame(); },
        [](AbstractSequenceObject& c, int v) { c.SetEndFrame(v); });
    // Without an asset instance the field reads 0 and a write stores nothing.
    t.Add<int>(
        FieldClipInstanceStart, QT_TRANSLATE_NOOP("DataUtilities", "Set Clip Instance Start"),
        [](AbstractSequenceObject& c) {
            const auto instance = InstanceOf(c);
            return instance ? instance->InstanceStart() : 0;
        },
        [](AbstractSequenceObject& c, int v) {
            if (const auto instance = InstanceOf(c))
                instance->SetInstanceStart(v);
        });
    t.Add<LabelNumber>(
        FieldClipLabel, QT_TRANSLATE_NOOP("DataUtilities", "Set Clip Label"),
        [](AbstractSequenceObject& c) { return c.Label(); },
        [](AbstractSequenceObject& c, LabelNumber v) { c.SetLabel(v); });
    return t;
}

const FieldTable<AbstractSequenceObject>& VisualClipTable()
{
    static const FieldTable<AbstractSequenceObject> table = [] {
        FieldTable<AbstractSequenceObject> t = CommonClipRows();
        // Blend mode and motion blur belong to visual objects: an audio clip has neither.
        t.Add<Blend>(
            FieldClipBlendMode, QT_TRANSLATE_NOOP("DataUtilities", "Set Clip Blend Mode"),
            [](AbstractSequenceObject& c) { return static_cast<VisualObject&>(c).BlendMode(); },
            [](AbstractSequenceObject& c, Blend v) { static_cast<VisualObject&>(c).SetBlendMode(v); });
        t.Add<bool>(
            FieldClipMotionBlur, QT_TRANSLATE_NOOP("DataUtilities", "Set Clip Motion Blur"),
            [](AbstractSequenceObject& c) { return static_cast<VisualObject&>(c).IsMotionBlurEnabled(); },
            [](AbstractSequenceObject& c, bool v) { static_cast<VisualObject&>(c).SetMotionBlurEnabled(v); });
        // Proxy media belongs to asset-based visual clips; other visual clips read false and store nothing.
        t.Add<bool>(
            FieldClipUseProxyMedia, QT_TRANSLATE_NOOP("DataUtilities", "Set Clip Use Proxy Media"),
            [](AbstractSequenceObject& c) {
                return InstanceOf(c) != nullptr && static_cast<AssetVisualObject&>(c).UseProxyMedia();
            },
            [](AbstractSequenceObject& c, bool v) {
                if (InstanceOf(c))
                    static_cast<AssetVisualObject&>(c).SetUseProxyMedia(v);
            });
        return t;
    }();
    return table;
}

const FieldTable<AbstractSequenceObject>& AudioClipTable()
{
    static const FieldTable<AbstractSequenceObject> table = CommonClipRows();
    return table;
}

const FieldTable<Transition>& TransitionTable()
{
    static const FieldTable<Transition> table = [] {
        FieldTable<Transition> t;
        t.Add<int>(
            FieldTransitionLength, QT_TRANSLATE_NOOP("DataUtilities", "Set Transition Length"),
            [](Transition& x) { return x.Length(); }, [](Transition& x, int v) { x.SetLength(v); });
        t.Add<int>(
            FieldTransitionRelativeStartFrame,
            QT_TRANSLATE_NOOP("DataUtilities", "Set Transition Relative Start Frame"),
            [](Transition& x) { return x.RelativeStartFrame(); },
            [](Transition& x, int v) { x.SetRelativeStartFrame(v); });
        return t;
    }();
    return table;
}

const FieldTable<TextBox>& TextBoxTable()
{
    static const FieldTable<TextBox> table = [] {
        FieldTable<TextBox> t;
        t.Add<float>(
            FieldTextBoxMinX, QT_TRANSLATE_NOOP("DataUtilities", "Set Text Box MinX"),
            [](TextBox& b) { return b.MinX(); }, [](TextBox& b, float v) { b.SetMinX(v); });
        t.Add<float>(
            FieldTextBoxMaxX, QT_TRANSLATE_NOOP("DataUtilities", "Set Text Box MaxX"),
            [](TextBox& b) { return b.MaxX(); }, [](TextBox& b, float v) { b.SetMaxX(v); });
        t.Add<float>(
            FieldTextBoxMinY, QT_TRANSLATE_NOOP("DataUtilities", "Set Text Box MinY"),
            [](TextBox& b) { return b.MinY(); }, [](TextBox& b, float v) { b.SetMinY(v); });
        t.Add<float>(
            FieldTextBoxMaxY, QT_TRANSLATE_NOOP("DataUtilities", "Set Text Box MaxY"),
            [](TextBox& b) { return b.MaxY(); }, [](TextBox& b, float v) { b.SetMaxY(v); });
        t.Add<bool>(
            FieldTextBoxEnable, QT_TRANSLATE_NOOP("DataUtilities", "Set Text Box Enable"),
            [](TextBox& b) { return b.BackgroundEnable(); }, [](TextBox& b, bool v) { b.SetBackgroundEnabled(v); });
        // The unlinked state travels unchanged in both directions.
        t.Add<bool>(
            FieldTextBoxUnlinked, QT_TRANSLATE_NOOP("DataUtilities", "Set Text Box Unlinked"),
            [](TextBox& b) { return b.BackgroundExpandUnlinked(); },
            [](TextBox& b, bool v) { b.SetBackgroundExpandLink(v); });
        return t;
    }();
    return table;
}

const FieldTable<BinFolder>& BinFolderTable()
{
    static const FieldTable<BinFolder> table = [] {
        FieldTable<BinFolder> t;
        t.Add<std::wstring>(
            FieldFolderName, QT_TRANSLATE_NOOP("DataUtilities", "Set Folder Name"),
            [](BinFolder& f) { return f.Name(); }, [](BinFolder& f, const std::wstring& v) { f.SetName(v); });
        return t;
    }();
    return table;
}

} // namespace

bool ProjectFields::Handles(int type)
{
    switch (type) {
    case TypeProject:
    case TypeSequence:
    case TypeVideoTrack:
    case TypeAudioTrack:
    case TypeVisualClip:
    case TypeAudioClip:
    case TypeTransition:
    case TypeTextBox:
    case TypeBinFolder: return true;
    default: return false;
    }
}

boost::any ProjectFields::Get(int type, const boost::any& object, int field)
{
    switch (type) {
    case TypeProject: return ProjectTable().Get(object, field);
    case TypeSequence: return SequenceTable().Get(object, field);
    case TypeVideoTrack: return VideoTrackTable().Get(object, field);
    case TypeAudioTrack: return AudioTrackTable().Get(object, field);
    case TypeVisualClip: return VisualClipTable().Get(object, field);
    case TypeAudioClip: return AudioClipTable().Get(object, field);
    case TypeTransition: return TransitionTable().Get(object, field);
    case TypeTextBox: return TextBoxTable().Get(object, field);
    case TypeBinFolder: return BinFolderTable().Get(object, field);
    default: throw std::invalid_argument("Unknown object type or field");
    }
}

const char* ProjectFields::Set(int type, const boost::any& object, int field, const boost::any& value)
{
    switch (type) {
    case TypeProject: return ProjectTable().Set(object, field, value);
    case TypeSequence: return SequenceTable().Set(object, field, value);
    case TypeVideoTrack: return VideoTrackTable().Set(object, field, value);
    case TypeAudioTrack: return AudioTrackTable().Set(object, field, value);
    case TypeVisualClip: return VisualClipTable().Set(object, field, value);
    case TypeAudioClip: return AudioClipTable().Set(object, field, value);
    case TypeTransition: return TransitionTable().Set(object, field, value);
    case TypeTextBox: return TextBoxTable().Set(object, field, value);
    case TypeBinFolder: return BinFolderTable().Set(object, field, value);
    default: throw std::invalid_argument("Unknown object type");
    }
}

} // namespace kesp::ui::common
