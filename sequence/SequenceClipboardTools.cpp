// Copy, cut, Select All and paste of clips of the editing sequence, and the clipboard records of
// sequence objects that the copy writes and the paste reads.

#include "commands/ClipCommands.h"
#include "commands/ClipReferences.h"
#include "commands/ConnectAssetInstancesCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/TrackCommands.h"
#include "commands/TransitionCommands.h"
#include "common/AssetUtilities.h"
#include "common/ClipboardText.h"
#include "common/ClipboardUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlWriter.h"
#include "sequence/RelinkAgent.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceEffectCopies.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "text/TextTools.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QObject>

#include <algorithm>
#include <exception>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;
using ClipPtr = SequenceTools::ClipPtr;
using TrackPtr = SequenceTools::TrackPtr;
using AssetPtr = std::shared_ptr<ledra::AbstractAsset>;
namespace MimeFormat = common::MimeFormat;
namespace CompositionTools = composition::CompositionTools;

// The application version is part of the name, so a format built here matches only on a clipboard
// filled by the same version.
QString Versioned(const char* name) { return QLatin1String(name) + QCoreApplication::applicationVersion(); }

// Identifiers travel in the records as text, and ParseId turns them back.
QString IdText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

// Returns null for a clip whose content is not an asset, such as a text clip, so callers must test
// the result before using it.
std::shared_ptr<ledra::SequenceAssetInstance> InstanceOf(const ledra::AbstractSequenceObject& clip)
{
    return clip.ContentType() == ledra::AbstractSequenceObject::Content_Asset ? clip.AssetInstance() : nullptr;
}

// The asset of a template clip travels inside its clipboard record, while another clip's asset is
// looked up in the project by ID. Copy and paste both branch on this test.
bool IsTemplateClip(const ledra::AbstractSequenceObject& clip)
{
    const auto instance = InstanceOf(clip);
    return instance && instance->IsTemplate();
}

/// An element's text as UTF-8, or no text for no element.
struct ElementText {
    QByteArray utf8;
    // Kept apart from the bytes: WriteText looks at this flag alone to decide whether there is an
    // element to write.
    bool null = true;
};

/// The element of a clip or transition as text, written straight from it over `text`, which
/// keeps its room for the next one.
template <typename Object>
void StraightText(const Object& object, ElementText& text)
{
    ledra::XmlTextWriter writer(text.utf8, true);
    object.Write(writer);
    writer.Finish();
    text.null = false;
}

/// The clip's element as text, for the clipboard.
void ClipXml(const ledra::AbstractSequenceObject& clip, ElementText& text) { StraightText(clip, text); }

// Gives a buffer of its own for a single use. The loop over many clips passes one ElementText to
// the overload above instead.
ElementText ClipXml(const ledra::AbstractSequenceObject& clip)
{
    ElementText text;
    ClipXml(clip, text);
    return text;
}

// A clip without a transition on this side gives a null text, which the reader later sees as an
// empty field.
void TransitionXml(const std::shared_ptr<ledra::Transition>& transition, ElementText& text)
{
    if (!transition) {
        text.null = true;
        // The size goes to zero as well because WrittenSize counts these bytes without looking at
        // the flag. A length left over from the previous clip would enlarge the estimate.
        text.utf8.resize(0);
        return;
    }
    StraightText(*transition, text);
}

// An absent element is still written, as a null string. The reader takes the fields by position,
// so leaving one out would shift all those after it.
void WriteText(QDataStream& stream, const ElementText& text)
{
    if (text.null)
        stream << QString();
    else
        ClipboardText::Write(stream, text.utf8);
}

/// The most bytes set aside at once for the records of one copy.
constexpr qint64 kLargestReserve = qint64(1) << 30;

qint64 WrittenSize(const ElementText& text) { return ClipboardText::WrittenSize(text.utf8.size()); }

// QDataStream writes a QString as a four-byte length followed by two bytes for each UTF-16 unit,
// so ten characters take 4 + 2 * 10 = 24 bytes. A null string is the length field alone.
qint64 WrittenSize(const QString& text) { return 4 + 2 * static_cast<qint64>(text.size()); }

/// The fields of a kind-10 record, in the order they are written.
struct ClipRecord {
    ElementText xml;
    // Counted within the tracks of the clip's own kind: the paste applies it to the video tracks
    // for a visual clip and to the audio tracks for an audio clip.
    quint64 trackIndex = 0;
    ElementText incomingXml;
    // Stored beside the element so that the reader can look up the installed plug-in before it
    // builds the transition. It holds the text of the null ID when there is no transition.
    QString incomingPlugin;
    ElementText outgoingXml;
    QString outgoingPlugin;
    // The ID of the copied clip. The paste uses it with linkedId to link the new clips to one
    // another in the way their sources were linked.
    QString id;
    QString linkedId;
    // An XML document of assets for a template clip, and empty for other clips.
    QByteArray assets;
};

/// The most bytes the record takes in the stream, kind included.
qint64 WrittenSize(const ClipRecord& r)
{
    // The bare 4 at the start is the record kind, the 8 is the track index, and the 4 at the end
    // is the length that QDataStream puts before a byte array.
    return 4 + WrittenSize(r.xml) + 8 + WrittenSize(r.incomingXml) + WrittenSize(r.incomingPlugin)
        + WrittenSize(r.outgoingXml) + WrittenSize(r.outgoingPlugin) + WrittenSize(r.id) + WrittenSize(r.linkedId) + 4
        + r.assets.size();
}

// The fields carry no names or tags, so their order and types here must match the reads in
// ReadSequenceObject. A change on one side needs the same change on the other.
void WriteRecord(QDataStream& stream, const ClipRecord& r)
{
    stream << qint32(10);
    WriteText(stream, r.xml);
    stream << r.trackIndex;
    WriteText(stream, r.incomingXml);
    stream << r.incomingPlugin;
    WriteText(stream, r.outgoingXml);
    stream << r.outgoingPlugin << r.id << r.linkedId << r.assets;
}

/// The identifier in a text, or empty for a text that is none.
bool ParseId(const QString& text, qvtl::QvID& id)
{
    // The form of the text is checked before an ID is built from it, because it comes from the
    // clipboard. On failure the caller's ID keeps the value it had.
    if (!MimeFormat::LooksLikeIdentifier(text))
        return false;
    id = qvtl::QvID(text.toLatin1().constData());
    return true;
}

/// The first element of an XML text; null when the text is no readable XML (the reader
/// refuses entities and deep nesting).
ledra::XmlNode RootOf(ledra::XmlDocument& document, const QByteArray& text)
{
    // Absent text and unreadable text both give a null node, so a caller that must tell them apart
    // tests for empty text first, as the transition loop in ReadSequenceObject does.
    if (text.isEmpty() || !document.Read(text))
        return ledra::XmlNode();
    return document.RootElementNode();
}

/// What one record read gives, before it becomes a clip of the lists.
enum class Record { Read, MissingAsset, Damaged };

struct ReadState {
    SequenceCommon::PendingTransitions pending;
};

/// Ties a read transition to the read clips on both sides once both are there.
void TieTransition(const ClipPtr& clip, const std::shared_ptr<ledra::Transition>& transition, bool incoming,
                   SequenceCommon::PendingTransitions& pending)
{
    // The clip at the far end of the transition: the one before this clip for an incoming
    // transition, the one after it for an outgoing one.
    const qvtl::QvID& other = incoming ? transition->FromObjectID() : transition->ToObjectID();
    // A null ID means an open end, where the transition belongs to this clip alone. There is no
    // partner to wait for, so it is attached at once.
    if (other.IsNull()) {
        if (incoming)
            clip->SetIncomingTransition(transition);
        else
            clip->SetOutgoingTransition(transition);
        return;
    }
    // A waiting entry holds 2 if it came from an incoming transition and 3 if it came from an
    // outgoing one. An incoming transition therefore looks for a 3, the outgoing side of its
    // neighbour, and the other way round.
    const int wanted = incoming ? 3 : 2;
    bool matched = false;
    // Entries are filed under the ID of the clip they wait for. If A is read first with a
    // transition to B, it waits under B's ID with side 3. When B arrives with its incoming
    // transition, it finds that entry here.
    const auto range = pending.equal_range(clip->ID());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.side != wanted)
            continue;
        matched = true;
        if (incoming) {
            // Both clips get the transition object of the clip read first, and the one just parsed
            // is dropped, so the pair shares a single object as neighbours in a sequence do.
            clip->SetIncomingTransition(it->second.transition);
            it->second.clip->SetOutgoingTransition(it->second.transition);
        } else {
            clip->SetOutgoingTransition(it->second.transition);
            it->second.clip->SetIncomingTransition(it->second.transition);
        }
    }
    // Until the neighbour turns up, the transition is attached to neither clip. If the neighbour
    // was not among the copied clips the entry stays waiting, and the clip is read without that
    // transition.
    if (!matched)
        pending.emplace(other, SequenceCommon::PendingTransition{clip, transition, incoming ? 2 : 3});
}

/// Fills `r` with the clip's fields; its texts keep their room from one record to the next.
void RecordOf(const SequenceModel& model, const SequenceTools::ClipPtr& clip, ClipRecord& r)
{
    const TrackPtr track = model.CachedTrack(clip->ParentTrackID());
    // The record stores the position of the track and not its ID, so the clip can be pasted into a
    // sequence that has other tracks.
    r.trackIndex = common::TrackCommands::FindTrackIndex(*model.Sequence(), track);
    const auto incoming = clip->IncomingTransition();
    const auto outgoing = clip->OutgoingTransition();
    // The record is reused from clip to clip, and this is the one field that the code below fills
    // only under a condition. Without the reset, an ordinary clip would carry the assets of the
    // template clip before it.
    r.assets.clear();
    if (IsTemplateClip(*clip) && model.Project()) {
        // If the asset is not found the field stays empty, and the paste then skips this clip
        // because no list holds its asset.
        if (const AssetPtr asset = InstanceOf(*clip)->Asset(model.Project()->Assets())) {
            // The clip's own shot first, then the template shots it shows, each once.
            std::vector<AssetPtr> assets{asset};
            if (const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset))
                SequenceCommon::CollectTemplateAssets(model.Project()->Assets(), shot, assets);
            ledra::XmlDocument document;
            ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Assets"));
            for (const AssetPtr& each : assets)
                each->Serialize(document, root);
            r.assets = document.ToByteArray();
        }
    }
    ClipXml(*clip, r.xml);
    TransitionXml(incoming, r.incomingXml);
    // A missing transition writes the text of the null ID, which the reader recognises and does
    // not look up.
    r.incomingPlugin = IdText(incoming ? incoming->PluginID() : qvtl::QvID::Null());
    TransitionXml(outgoing, r.outgoingXml);
    r.outgoingPlugin = IdText(outgoing ? outgoing->PluginID() : qvtl::QvID::Null());
    r.id = IdText(clip->ID());
    r.linkedId = IdText(clip->LinkedObjectID());
}

/// Whether the selection holds anything but clips: masks, effects and property rows are copied
/// and pasted in the order of their rows in the tree, clips by track and time.
bool SelectsMoreThanClips(const QHash<int, QList<qvtl::QvID>>& selection)
{
    // A kind can be present with an empty list, which does not count as a selection.
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind)
        if (!kind.value().isEmpty() && kind.key() != common::TypeVisualClip && kind.key() != common::TypeAudioClip)
            return true;
    return false;
}

} // namespace

namespace SequenceCommon {

// Adds to collected the template shots reachable from shot through its asset layers. The caller
// puts shot itself into collected beforehand. If S shows A and B, and A shows C, a list holding S
// becomes S, A, B, C.
void CollectTemplateAssets(const ledra::AssetList& assets, const std::shared_ptr<ledra::CompositionAsset>& shot,
                           std::vector<AssetPtr>& collected)
{
    // Shots still to walk, so that a deep nesting of shots takes no stack of its own.
    std::vector<std::shared_ptr<ledra::CompositionAsset>> shots;
    if (shot)
        shots.push_back(shot);
    // Seeded with what the caller has already collected, so a shot that contains itself, directly
    // or through others, is not taken again and the walk comes to an end.
    std::unordered_set<qvtl::QvID> seen;
    for (const AssetPtr& asset : collected)
        seen.insert(asset->ID());
    while (!shots.empty()) {
        const auto walked = shots.back();
        shots.pop_back();
        // Pushed last first, so the layers are taken in their order.
        std::vector<std::shared_ptr<ledra::CompositionAsset>> found;
        for (const auto& layer : walked->Layers()) {
            if (layer->Type() != ledra::LayerType_Asset)
                continue;
            const auto used = std::dynamic_pointer_cast<ledra::CompositionAsset>(
                assets.GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID()));
            // The insertion into seen stands last so that it marks only template shots that are
            // really taken. A shot that is not a template is passed over together with everything
            // inside it.
            if (!used || !used->IsTemplate() || !seen.insert(used->ID()).second)
                continue;
            collected.push_back(used);
            found.push_back(used);
        }
        // The stack is popped from its end, so the reversed order makes the first layer's shot the
        // next one to be walked.
        shots.insert(shots.end(), found.rbegin(), found.rend());
    }
}

// Kind 10 writes the whole clip. Kind 11 writes just its ID, which can be read back only where the
// model still has that clip in its cache. The result 10 is the same number the readers return for
// success.
int WriteSequenceObject(const SequenceModel& model, const SequenceObjectPtr& clip, QDataStream& stream, int kind)
{
    if (kind == 10) {
        ClipRecord record;
        RecordOf(model, clip, record);
        WriteRecord(stream, record);
        return 10;
    }
    stream << qint32(kind);
    if (kind == 11)
        stream << IdText(clip->ID());
    return 10;
}

// Writes the object's record, with mode as the record kind. Assets are included only as the last
// field of a kind-10 record of a template clip.
void SerializeAssets(const SequenceModel& model, const SequenceObjectPtr& object, QDataStream& stream, int mode)
{
    WriteSequenceObject(model, object, stream, mode);
}

std::vector<SequenceObjectPtr> OrderByTrack(const SequenceModel& model, const std::set<SequenceObjectPtr>& clips,
                                            bool reverse)
{
    // By track, then video before audio at the same index, then by start: the set itself is
    // ordered by address, which no copy may depend on.
    using Key = std::tuple<long long, int, int>;
    std::vector<std::pair<Key, SequenceObjectPtr>> byTrack;
    byTrack.reserve(clips.size());
    for (const SequenceObjectPtr& clip : clips) {
        // The track is used below without a null test, so each clip passed in must lie on a track
        // that the model can find.
        const auto track = model.ObjectAs<ledra::AbstractSequenceTrack>(clip->ParentTrackID(), common::TypeNone);
        std::size_t count = 0;
        const std::size_t index = common::TrackCommands::FindTrackIndex(*model.Sequence(), track, &count);
        // Reversing subtracts the index from the count. With a count of 3, the indexes 0, 1 and 2
        // give the keys 3, 2 and 1, so the highest index comes first. Signed numbers keep the
        // subtraction from wrapping.
        const long long key =
            reverse ? static_cast<long long>(count) - static_cast<long long>(index) : static_cast<long long>(index);
        // Being second in the key, the kind decides only between equal indexes: the order is video
        // 0, audio 0, video 1, audio 1.
        const int kind = track->Type() == ledra::AbstractSequenceTrack::Audio ? 1 : 0;
        byTrack.emplace_back(Key{key, kind, static_cast<int>(clip->StartFrame())}, clip);
    }
    // Compares the keys alone. The default comparison of the pairs would go on to the clip
    // pointers when two keys are equal.
    std::stable_sort(byTrack.begin(), byTrack.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SequenceObjectPtr> ordered;
    ordered.reserve(byTrack.size());
    for (auto& entry : byTrack)
        ordered.push_back(std::move(entry.second));
    return ordered;
}

// Unlike OrderByTrack, this puts the kind before the index, giving video 0, video 1, audio 0,
// audio 1. PasteAttributes uses it to add masks to the clips in a fixed order.
std::vector<SequenceObjectPtr> InTimelineOrder(const SequenceModel& model, const std::set<SequenceObjectPtr>& clips)
{
    // Video tracks before audio tracks, each kind by track index, each track by start.
    std::multimap<std::tuple<int, std::size_t, int>, SequenceObjectPtr> ordered;
    for (const SequenceObjectPtr& clip : clips) {
        const auto track = model.ObjectAs<ledra::AbstractSequenceTrack>(clip->ParentTrackID(), common::TypeNone);
        const int kind = track->Type() == ledra::AbstractSequenceTrack::Audio ? 1 : 0;
        const std::size_t index = common::TrackCommands::FindTrackIndex(*model.Sequence(), track);
        // A multimap keeps both clips when two of them have the same kind, track index and start;
        // a map would lose one.
        ordered.emplace(std::make_tuple(kind, index, static_cast<int>(clip->StartFrame())), clip);
    }
    std::vector<SequenceObjectPtr> result;
    result.reserve(ordered.size());
    for (const auto& entry : ordered)
        result.push_back(entry.second);
    return result;
}

// Returns 10 for a clip that was read, ReadDamaged for bytes that make no sense, and
// ReadMissingAsset for a sound record whose asset the project lacks. The output arguments are set
// only on success, but pending may already have changed when ReadMissingAsset is returned.
int ReadSequenceObject(const SequenceModel& model, QDataStream& stream, quint64* trackIndex, SequenceObjectPtr* clip,
                       QList<AssetPtr>* assetList, qvtl::QvID* copiedId, qvtl::QvID* copiedLinkedId,
                       PendingTransitions& pending)
{
    auto damaged = [&] { return stream.status() != QDataStream::Ok; };
    qint32 kind = 0;
    stream >> kind;
    if (damaged())
        return ReadDamaged;
    // This kind gives back the cached clip itself and not a new object, so it works only while the
    // clip is known to this model. The caller's asset list is left alone.
    if (kind == 11) {
        QString text;
        stream >> text;
        qvtl::QvID id;
        if (damaged() || !ParseId(text, id) || !model.IsSequenceObjectCached(id))
            return ReadDamaged;
        *clip = model.CachedSequenceObject(id);
        *trackIndex = 0;
        *copiedId = id;
        *copiedLinkedId = (*clip)->LinkedObjectID();
        return 10;
    }
    if (kind != 10)
        return ReadDamaged;
    QByteArray objectXml, incomingXml, outgoingXml;
    QString incomingPlugin, outgoingPlugin, idText, linkedText;
    quint64 index = 0;
    QByteArray assetsXml;
    // The reads follow the order of WriteRecord, and each one runs only while the stream is still
    // good. All fields are taken before any XML is parsed, so when an asset turns out to be
    // missing the stream already stands at the next record.
    ClipboardText::Read(stream, objectXml);
    if (!damaged())
        stream >> index;
    if (!damaged())
        ClipboardText::Read(stream, incomingXml);
    if (!damaged())
        stream >> incomingPlugin;
    if (!damaged())
        ClipboardText::Read(stream, outgoingXml);
    if (!damaged())
        stream >> outgoingPlugin;
    if (!damaged())
        stream >> idText;
    if (!damaged())
        stream >> linkedText;
    if (!damaged())
        stream >> assetsXml;
    qvtl::QvID id;
    qvtl::QvID linked;
    // A bad identifier condemns the whole record. The IDs are needed to link the pasted clips, and
    // a wrong one suggests that the fields are out of step.
    if (damaged() || !ParseId(idText, id) || !ParseId(linkedText, linked))
        return ReadDamaged;
    // Building clips, transitions and assets from XML can throw. The exception is turned into
    // ReadDamaged here so that a bad clipboard does not throw through the paste.
    try {
        ledra::XmlDocument objectDocument;
        const ledra::XmlNode objectRoot = RootOf(objectDocument, objectXml);
        if (objectRoot.IsNull())
            return ReadDamaged;
        // The clip's effects find their plug-ins as when the project is read.
        const auto document = model.Document();
        // Without a document there is no plug-in manager, and null is passed in its place.
        const SequenceObjectPtr read =
            ledra::AbstractSequenceObject::CreateFromXml(objectRoot, document ? document->PluginManager() : nullptr);
        std::shared_ptr<ledra::Transition> incoming;
        std::shared_ptr<ledra::Transition> outgoing;
        const auto plugins = document ? document->PluginManager() : nullptr;
        struct Side {
            const QByteArray* xml;
            const QString* plugin;
            std::shared_ptr<ledra::Transition>* transition;
        };
        for (const Side& side :
             {Side{&incomingXml, &incomingPlugin, &incoming}, Side{&outgoingXml, &outgoingPlugin, &outgoing}}) {
            // Empty text is the normal case of no transition on this side. Text that is present
            // but unreadable makes the whole record damaged.
            if (side.xml->isEmpty())
                continue;
            ledra::XmlDocument transitionDocument;
            const ledra::XmlNode root = RootOf(transitionDocument, *side.xml);
            if (root.IsNull())
                return ReadDamaged;
            // The transition takes the parameters of its installed plug-in that the copy lacks.
            qvtl::QvID pluginId = qvtl::QvID::Null();
            // A null plug-in is passed on when there is no manager, or when the ID is unreadable
            // or null. The transition is then still built from its element.
            const auto plugin = plugins && ParseId(*side.plugin, pluginId) && !pluginId.IsNull()
                ? plugins->FindPlugin(pluginId)
                : nullptr;
            *side.transition = ledra::Transition::CreateFromXml(plugins, plugin, root);
        }
        QList<AssetPtr> assets;
        // Ordinary clips have no asset text. For a template clip the first element is its own
        // asset and the template shots it shows follow, in the order RecordOf wrote them.
        if (!assetsXml.isEmpty()) {
            ledra::XmlDocument document;
            if (!document.Read(assetsXml))
                return ReadDamaged;
            const auto& project = model.Project();
            const auto kespDocument = model.Document();
            const auto plugins = kespDocument ? kespDocument->PluginManager() : nullptr;
            const ledra::XmlNode root = document.RootElementNode();
            // Elements whose names are not those of assets are passed over without failing the
            // record.
            for (auto child = root.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
                if (ledra::AbstractAsset::IsAssetElementName(child.Name()))
                    assets.append(ledra::AbstractAsset::CreateFromXml(
                        child, project ? project->MediaBackend() : nullptr, plugins, nullptr, 0));
        }
        // The ties are made before the asset check below, so a neighbour may hold a transition to
        // a clip that is then rejected. InsertCopiedTransitions leaves such a transition out
        // because the rejected clip has no copy.
        if (incoming)
            TieTransition(read, incoming, true, pending);
        if (outgoing)
            TieTransition(read, outgoing, false, pending);
        // Only a clip that refers to an asset of the project can fail here. A template clip brings
        // its asset with it, and a null asset ID refers to nothing.
        if (const auto instance = InstanceOf(*read); instance && !instance->IsTemplate()
            && !instance->AssetID().IsNull()
            && (!model.Project() || !model.Project()->Assets().GetByID(instance->AssetID())))
            return ReadMissingAsset;
        *clip = read;
        *trackIndex = index;
        *assetList = assets;
        *copiedId = id;
        *copiedLinkedId = linked;
        return 10;
    } catch (const std::exception&) {
        return ReadDamaged;
    }
}

// Reads the count, the header number and then the records. The lists in read can hold clips even
// when the result is not 10: a clip with a missing asset is skipped, and clips read before a
// damaged record remain.
int ReadSequenceObjects(const SequenceModel& model, QDataStream& stream, SequenceClipboardRead& read)
{
    // Clears what an earlier read left in the structure, so an early return does not hand back old
    // clips.
    read = SequenceClipboardRead();
    qint32 count = 0;
    qint32 header = 0;
    stream >> count >> header;
    read.header = header;
    if (stream.status() != QDataStream::Ok || count < 0)
        return ReadMissingAsset;
    // Each record takes four bytes at least.
    const qint64 left = stream.device() ? stream.device()->bytesAvailable() : 0;
    // Checks the count against the bytes that are there before the loop trusts it. A count of
    // 1000, for instance, needs at least 4000 more bytes. A stream without a device has none left,
    // so it passes only with a count of zero.
    if (static_cast<qint64>(count) * 4 > left)
        return ReadMissingAsset;
    // Shared by all records of this read, because the two ends of a transition arrive in different
    // records.
    PendingTransitions pending;
    int result = 10;
    for (qint32 i = 0; i < count; ++i) {
        quint64 index = 0;
        SequenceObjectPtr clip;
        QList<AssetPtr> assets;
        qvtl::QvID id = qvtl::QvID::Null();
        qvtl::QvID linked = qvtl::QvID::Null();
        const int one = ReadSequenceObject(model, stream, &index, &clip, &assets, &id, &linked, pending);
        // After a damaged record the start of the next one is unknown, so reading stops here.
        if (one == ReadDamaged)
            return ReadMissingAsset;
        // A record with a missing asset was read to its end, so the loop can go on. The first such
        // result is kept as the result of the whole read.
        if (one != 10) {
            if (result == 10)
                result = one;
            continue;
        }
        // The five lists grow together, so one index finds the clip, its assets, its track index
        // and its two IDs.
        read.clips.append(clip);
        read.assetLists.append(assets);
        read.trackIndexes.append(index);
        read.copiedIds.append(id);
        read.copiedLinkedIds.append(linked);
    }
    return result;
}

// Judges by the format names alone and reads no data, so a yes does not promise that the content
// can be read.
bool CanPasteMimeData(const std::shared_ptr<SequenceModel>& model, const QMimeData& data)
{
    // Another client's clipboard lists its formats anew on every question: ask once.
    return CanPasteFormats(model, data.formats());
}

// This format and the two below hold bare clip elements, with no count, track index or IDs around
// them. The complete records are under MimeFormat::SequenceObject.
QString SingleVisualClipFormat() { return Versioned("application/kesp-visual-sequence-object-"); }

QString SingleAudioClipFormat() { return Versioned("application/kesp-audio-sequence-object-"); }

// Holds two elements one after the other, the visual clip first and its linked audio clip second.
QString LinkedClipsFormat() { return Versioned("application/kesp-linked-sequence-objects-"); }

// Clips can be pasted without any selection. Masks, effects and properties need something selected
// to receive them, and the first format found in this order decides the answer.
bool CanPasteFormats(const std::shared_ptr<SequenceModel>& model, const QStringList& formats)
{
    const auto has = [&formats](const QString& format) { return formats.contains(format); };
    if (has(MimeFormat::SequenceObject()))
        return true;
    const qvtl::QvID anywhere = qvtl::QvID::Null();
    // Asks for the owners with the same null ID as PasteAttributes, so the question and the paste
    // find the same clips.
    if (has(MimeFormat::Mask()))
        return !common::DataUtilities::SelectionOwningVisualObjects(model, anywhere).empty();
    if (has(MimeFormat::SequenceVisualEffectInstance()) || has(MimeFormat::SequenceAudioEffectInstance())
        || has(MimeFormat::SequenceBehaviorEffectInstance()))
        return !common::DataUtilities::SelectionOwningSequenceObjects(model, anywhere).empty();
    if (has(MimeFormat::PropertyManager()) || has(MimeFormat::MaskMotionPath()) || has(MimeFormat::CurveMotionPath()))
        return !model->Selection().value(common::TypePropertyRow).isEmpty();
    return false;
}

// Tells whether some clip would land on a range that already holds clips, without changing
// anything. It places clips by the rule PasteClips uses for a target track or for the copied track
// indexes.
bool HasPasteConflicts(const SequenceModel& model, int frame, const TrackPtr& targetTrack,
                       const QList<SequenceObjectPtr>& clips, const QList<quint64>& trackIndexes)
{
    if (clips.isEmpty())
        return false;
    const ledra::EditorSequence& sequence = *model.Sequence();
    // The earliest clip goes to the paste frame and the others keep their distance from it.
    int minStart = clips.front()->StartFrame();
    for (const auto& clip : clips)
        minStart = std::min(minStart, static_cast<int>(clip->StartFrame()));
    // The track index of the first clip of each kind, video at 0 and audio at 1, with -1 until one
    // is seen. The other clips of that kind are placed relative to it.
    long long firstIndex[2] = {-1, -1};
    for (int i = 0; i < clips.size() && i < trackIndexes.size(); ++i) {
        const int kind = clips[i]->ObjectKind() == ledra::AbstractSequenceObject::Audio ? 1 : 0;
        if (firstIndex[kind] < 0)
            firstIndex[kind] = static_cast<long long>(trackIndexes[i]);
    }
    for (int i = 0; i < clips.size() && i < trackIndexes.size(); ++i) {
        const auto& clip = clips[i];
        const int kind = clip->ObjectKind() == ledra::AbstractSequenceObject::Audio ? 1 : 0;
        long long index = static_cast<long long>(trackIndexes[i]);
        // The target moves only clips of its own kind; the others keep their copied index. With
        // clips from video tracks 2 and 3 and a target at index 5, the results are 5 + 2 - 2 = 5
        // and 5 + 3 - 2 = 6.
        if (targetTrack && (targetTrack->Type() == ledra::AbstractSequenceTrack::Audio) == (kind == 1))
            index = static_cast<long long>(common::TrackCommands::FindTrackIndex(sequence, targetTrack)) + index
                - firstIndex[kind];
        const std::size_t count = kind == 0 ? sequence.VideoTracks().size() : sequence.AudioTracks().size();
        // There is no track at this index yet, so nothing there can be in the way.
        if (index < 0 || index >= static_cast<long long>(count))
            continue;
        const TrackPtr track = kind == 0 ? TrackPtr(sequence.VideoTracks()[static_cast<std::size_t>(index)])
                                         : TrackPtr(sequence.AudioTracks()[static_cast<std::size_t>(index)]);
        // With a paste at frame 100 and an earliest start of 40, a clip from 60 to 90 is tested at
        // 120 to 150.
        const int start = frame - minStart + clip->StartFrame();
        const int end = frame - minStart + clip->EndFrame();
        if (!track->Objects().FindInRange(start, end).empty())
            return true;
    }
    return false;
}

} // namespace SequenceCommon

// Finds the text that a clipboard command should act on in place of clips, or null. Copy, cut,
// Select All and PasteAttributes ask it first, and it gives an answer only while the viewer is the
// active panel.
std::shared_ptr<ledra::TextBox> SequenceTools::ActiveTextBox(const ModelPtr& model)
{
    const auto& project = model->Project();
    if (!project || !CompositionTools::IsActivePanelType(project, common::PanelTypeViewer))
        return nullptr;
    for (const ClipPtr& clip : SelectedVisualObjects(*model)) {
        if (clip->ContentType() == ledra::AbstractSequenceObject::Content_Text) {
            const auto& box = std::static_pointer_cast<ledra::TextVisualObject>(clip)->Text();
            // A selected text clip is not enough: its text must be in editing mode, or else the
            // clip itself is what gets copied or cut.
            if (box && box->IsEditingMode())
                return box;
            continue;
        }
        const auto instance = InstanceOf(*clip);
        if (!instance || !instance->IsTemplate() || instance->GetAssetType() != ledra::AssetType_Composition)
            continue;
        const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(instance->Asset(project->Assets()));
        const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip);
        // In a template shot the text belongs to a layer, which the clip names by its
        // sub-selection. Without one there is no text to act on, and the search goes to the next
        // selected clip.
        if (!shot || !visual || visual->SubSelectionID().IsNull())
            continue;
        for (const auto& layer : shot->Layers())
            if (layer->ID() == visual->SubSelectionID() && layer->Type() == ledra::LayerType_Text)
                return std::static_pointer_cast<ledra::TextLayer>(layer)->Text();
    }
    return nullptr;
}

// Pastes onto what is selected, and handles one sort of data per call: text if some is being
// edited, otherwise masks, then effects, then properties.
void SequenceTools::PasteAttributes(const ModelPtr& model, const QMimeData* mimeData)
{
    if (!model || !mimeData)
        return;
    // Pasted properties go to the target rows in their tree order, numbered as the tree now is.
    CompositionTools::RenumberTree(*model);
    if (const auto box = ActiveTextBox(model)) {
        common::TextTools::PasteText(model, box, mimeData);
        return;
    }
    // Collects the IDs of what is added, by item type, so that the new items can be selected and
    // shown in the tree at the end.
    QHash<int, QList<qvtl::QvID>> pasted;
    QString failure;
    // Takes the first effect format present, in the order visual, behavior, audio, and gives an
    // empty string when there is none.
    const auto effectFormat = [mimeData]() -> QString {
        for (const QString& format :
             {MimeFormat::SequenceVisualEffectInstance(), MimeFormat::SequenceBehaviorEffectInstance(),
              MimeFormat::SequenceAudioEffectInstance()})
            if (mimeData->hasFormat(format))
                return format;
        return {};
    }();
    if (mimeData->hasFormat(MimeFormat::Mask())) {
        const auto masks = common::ClipboardUtilities::ReadMasks(mimeData->data(MimeFormat::Mask()), failure);
        const auto clips = SequenceCommon::InTimelineOrder(
            *model, common::DataUtilities::SelectionOwningVisualObjects(model, qvtl::QvID::Null()));
        // No transaction: every mask added to every clip is a step of its own.
        for (const auto& mask : masks) {
            for (const ClipPtr& clip : clips) {
                // Each clip gets a mask object of its own. Two masks pasted onto three clips make
                // six copies and six commands.
                const auto copy = ledra::Mask::Copy(*mask, 0);
                CommonModel::Push(model, new common::AppendMaskCmd(model, copy, clip));
                pasted[common::TypeMask].append(copy->ID());
            }
        }
    } else if (!effectFormat.isEmpty()) {
        // Effects are read with the help of the document, so without one this branch adds nothing.
        if (const auto document = model->Document()) {
            const auto effects =
                common::ClipboardUtilities::ReadEffectInstances(*document, mimeData->data(effectFormat), failure);
            if (!effects.isEmpty())
                SequenceEffectCopies::PasteDazezov(model, effects, pasted);
        }
    } else {
        CompositionTools::PastePropertyFormats(model, mimeData, pasted);
    }
    CompositionTools::WarnUnpasted(model, failure);
    CompositionTools::SelectAndExpand(model, pasted);
}

// The caller owns the returned data and must expect null when nothing could be copied. One copy
// can carry several formats side by side, for example complete clip records together with masks.
QMimeData* SequenceTools::CopyClips(const ModelPtr& model)
{
    if (const auto box = ActiveTextBox(model))
        return common::TextTools::CreateTokensMimeData(box);
    // The rows are numbered in tree order only for what is copied in that order: a copy of
    // clips alone is not a walk of every row of the sequence.
    if (SelectsMoreThanClips(model->Selection()))
        CompositionTools::RenumberTree(*model);
    auto mime = std::make_unique<QMimeData>();

    const ObjectSet visuals = SelectedVisualObjects(*model);
    const ObjectSet audios = SelectedAudioObjects(*model);
    const ClipPtr v = visuals.size() == 1 ? *visuals.begin() : nullptr;
    const ClipPtr a = audios.size() == 1 ? *audios.begin() : nullptr;
    // Writes the clip elements back to back without a count, so a reader has to know from the
    // format name how many there are.
    auto single = [&](const QString& format, const QList<ClipPtr>& clips) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        for (const ClipPtr& clip : clips)
            WriteText(stream, ClipXml(*clip));
        mime->setData(format, bytes);
    };
    if (v && a) {
        // The link may be recorded on either clip, so both directions are tested. Two clips that
        // are not linked get no extra format and travel only as records below.
        if (v->LinkedObjectID() == a->ID() || a->LinkedObjectID() == v->ID())
            single(SequenceCommon::LinkedClipsFormat(), {v, a});
    } else if (v) {
        single(SequenceCommon::SingleVisualClipFormat(), {v});
    } else if (a) {
        single(SequenceCommon::SingleAudioClipFormat(), {a});
    }

    if (const ObjectSet clips = SelectedSequenceObjects(*model); !clips.empty()) {
        // The lowest track index comes first. The paste takes the first clip of each kind as its
        // base, so the topmost index in the selection does not pull the others below the target
        // track.
        const std::vector<ClipPtr> ordered = SequenceCommon::OrderByTrack(*model, clips, false);
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The count and a header number, in the order ReadSequenceObjects takes them. The records
        // follow without any separator.
        stream << qint32(ordered.size()) << qint32(-1);
        ClipRecord record;
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            // The same record is refilled for each clip so that its buffers can be used again.
            RecordOf(*model, ordered[i], record);
            // The buffer is taken once, for as many records as the first one, with room to
            // spare: pages never written cost nothing, and what is left over goes at the end.
            if (i == 0 && ordered.size() > 1) {
                // The 8 is the count and header, and 5 / 4 adds a quarter for records longer than
                // the first. If the first takes 4000 bytes and there are 100 clips, the estimate
                // is 8 + 4000 * 100 * 5 / 4 = 500008.
                const qint64 estimate = 8 + WrittenSize(record) * static_cast<qint64>(ordered.size()) * 5 / 4;
                // The limit also keeps the value within an int, which the cast needs. More data
                // than was reserved still fits, since the array grows as it is written.
                bytes.reserve(static_cast<int>(std::min<qint64>(estimate, kLargestReserve)));
            }
            WriteRecord(stream, record);
        }
        // Gives memory back only when the unused part is more than a quarter of the data: 800
        // bytes in a buffer of 1100 are squeezed, but in one of 1000 they are not.
        if (bytes.capacity() - bytes.size() > bytes.size() / 4)
            bytes.squeeze();
        mime->setData(MimeFormat::SequenceObject(), bytes);
    }

    // Masks, effects and property rows exclude one another, in that order. Of the effects, just
    // one type is copied: visual first, then audio, then behavior.
    const bool masks = CompositionTools::CopyMasks(model, {common::TypeMask}, MimeFormat::Mask(), mime.get());
    if (!masks) {
        bool effects = CompositionTools::CopyEffectInstancesOfType(
            model, common::TypeVisualEffect, MimeFormat::SequenceVisualEffectInstance(), mime.get());
        if (!effects)
            effects = CompositionTools::CopyEffectInstancesOfType(
                model, common::TypeAudioEffect, MimeFormat::SequenceAudioEffectInstance(), mime.get());
        if (!effects)
            effects = CompositionTools::CopyEffectInstancesOfType(
                model, common::TypeBehaviorEffect, MimeFormat::SequenceBehaviorEffectInstance(), mime.get());
        if (effects) {
            // Lists the plug-in IDs of the selected effects, each once even if several effects
            // share a plug-in.
            QStringList plugins;
            for (const auto& effect : CompositionTools::SelectedEffectInstances(*model)) {
                const QString id = IdText(effect->PluginID());
                if (!plugins.contains(id))
                    plugins.append(id);
            }
            mime->setData(MimeFormat::EffectPluginId(), MimeFormat::WriteTextList(plugins));
        } else {
            CompositionTools::CopyPropertyRows(model, mime.get());
        }
    }
    // Null tells the caller that there was nothing to copy. CutClips relies on it to leave the
    // selection in place.
    if (mime->formats().isEmpty())
        return nullptr;
    return mime.release();
}

QMimeData* SequenceTools::CutClips(const ModelPtr& model)
{
    if (const auto box = ActiveTextBox(model)) {
        // The text is taken before it is deleted, since afterwards the selection it is read from
        // is gone.
        QMimeData* mime = common::TextTools::CreateTokensMimeData(box);
        const common::CommandTransaction step(model, tr("Cut Text"));
        common::TextTools::DeleteSelection(model, box);
        return mime;
    }
    QMimeData* mime = CopyClips(model);
    // Removal waits until the copy has produced data, so a cut that could copy nothing deletes
    // nothing.
    if (mime)
        RemoveSelection(model);
    return mime;
}

// Selects the clips on all unlocked tracks, or the whole text when one is being edited.
void SequenceTools::SelectAll(const ModelPtr& model)
{
    if (const auto box = ActiveTextBox(model)) {
        common::TextTools::SelectAll(model, box);
        return;
    }
    QHash<int, QList<qvtl::QvID>> selection;
    const ledra::EditorSequence& sequence = *model->Sequence();
    auto gather = [&](const auto& tracks, int kind) {
        for (const auto& track : tracks) {
            if (track->IsLocked() || track->Objects().IsEmpty())
                continue;
            // The entry for a kind is created by its first clip, so a kind without selectable
            // clips does not appear in the selection.
            for (const auto& clip : track->Objects())
                selection[kind].append(clip->ID());
        }
    };
    gather(sequence.VideoTracks(), common::TypeVisualClip);
    gather(sequence.AudioTracks(), common::TypeAudioClip);
    // None and the null ID mean that no clip is singled out as the primary one.
    common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

// Call this once the copies are on their tracks, because it compares their tracks and times. The
// map leads from the ID of a source clip to its copy. With openEnds false, transitions that touch
// a single clip are left out.
void SequenceTools::InsertCopiedTransitions(const ModelPtr& model, const QList<ClipPtr>& sources,
                                            const std::unordered_map<qvtl::QvID, ClipPtr>& copies, bool openEnds)
{
    for (const ClipPtr& clip : sources) {
        const auto it = copies.find(clip->ID());
        if (it == copies.end())
            continue;
        const ClipPtr& copy = it->second;
        // A transition between two clips is inserted from its outgoing side alone. Handling it
        // from the incoming side as well would insert it twice.
        if (const auto outgoing = clip->OutgoingTransition()) {
            ClipPtr toCopy;
            if (!outgoing->ToObjectID().IsNull()) {
                const auto to = copies.find(outgoing->ToObjectID());
                if (to == copies.end())
                    continue;
                toCopy = to->second;
                // The copies must still touch on the same track. If one ends at frame 100 and the
                // next starts at 100 the transition is kept; with a start of 101 it is dropped.
                if (toCopy->ParentTrackID() != copy->ParentTrackID() || copy->EndFrame() != toCopy->StartFrame())
                    continue;
            } else if (!openEnds) {
                continue;
            }
            CommonModel::Push(model, new common::InsertTransitionCmd(model, outgoing->Copy(0), copy, toCopy));
        }
        // From the incoming side only an open start is handled, where no clip stands before this
        // one and no outgoing side could have inserted it.
        if (const auto incoming = clip->IncomingTransition(); openEnds && incoming && incoming->FromObjectID().IsNull())
            CommonModel::Push(model, new common::InsertTransitionCmd(model, incoming->Copy(0), nullptr, copy));
    }
}

// Places copies of the clipboard's clips so that the earliest starts at frame. PasteInsert first
// moves the later clips away, PasteOverlay clears the range under each clip, and PasteNewTracks
// puts the clips on tracks after the present ones.
void SequenceTools::PasteClips(const ModelPtr& model, const QMimeData* mimeData, int frame, const TrackPtr& targetTrack,
                               int mode)
{
    if (!mimeData || !mimeData->hasFormat(MimeFormat::SequenceObject()))
        return;
    const QByteArray bytes = mimeData->data(MimeFormat::SequenceObject());
    QDataStream stream(bytes);
    SequenceCommon::SequenceClipboardRead read;
    // The result is not looked at: whatever clips could be read are pasted, and an empty list ends
    // the paste.
    SequenceCommon::ReadSequenceObjects(*model, stream, read);
    if (read.clips.isEmpty())
        return;

    int minStart = read.clips.front()->StartFrame();
    int maxEnd = read.clips.front()->EndFrame();
    for (const ClipPtr& clip : read.clips) {
        minStart = std::min(minStart, static_cast<int>(clip->StartFrame()));
        maxEnd = std::max(maxEnd, static_cast<int>(clip->EndFrame()));
    }
    // One shift for all clips keeps their spacing. With the earliest start at 40 and a paste at
    // frame 100, the offset is 60.
    const int offset = frame - minStart;
    const int limit = SequenceCommon::MaxFrameCount(*model);
    const ledra::EditorSequence& sequence = *model->Sequence();
    // Counted before the paste adds any track. PasteNewTracks measures from these numbers, which
    // tracks added along the way must not change.
    const std::size_t initial[2] = {sequence.VideoTracks().size(), sequence.AudioTracks().size()};
    const auto& project = model->Project();

    // Groups all the commands below, so that the paste is a single step to undo.
    const common::CommandTransaction step(model, tr("Paste Asset Instances"));
    // The clips the paste overwrites have their pickers cleared from one index of the sequence.
    const common::ClipReferences::PickIndexScope picks(project->Sequence());
    RelinkAgent agent(model);
    if (mode == PasteInsert) {
        // Clips that cross the paste frame are cut first, so that their right-hand parts can move.
        // Everything from the frame on then shifts by the whole pasted span, for example 60 frames
        // for clips from 40 to 100.
        SliceAllClips(model, frame, {});
        SequenceEditRecords unused;
        OffsetClips(model, maxEnd - minStart, frame, {}, true, true, unused);
    }
    // A working copy, because the lists are used up as template clips take their assets from them.
    QList<QList<AssetPtr>> assetLists = read.assetLists;
    long long firstIndex[2] = {-1, -1};
    int placedEnd = 0;
    // Room for every clip read at once: a paste of thousands of clips rehashes nothing.
    std::unordered_map<qvtl::QvID, ClipPtr> copyOfRead;
    copyOfRead.reserve(static_cast<std::size_t>(read.clips.size()));
    QList<ClipPtr> pasted;
    pasted.reserve(read.clips.size());
    for (int i = 0; i < read.clips.size(); ++i) {
        const ClipPtr& clip = read.clips[i];
        const int start = offset + clip->StartFrame();
        // A clip that would start at or beyond the longest allowed sequence is left out, and one
        // that merely ends beyond it is shortened. With an end of 150 and a limit of 140, it ends
        // at 140.
        if (start >= limit)
            continue;
        const int end = std::min(offset + static_cast<int>(clip->EndFrame()), limit);

        AssetPtr newAsset;
        QList<AssetPtr> nested;
        AssetPtr readAsset;
        // A pasted template clip gets its own copy of its asset, so that editing it does not
        // change the clip it was copied from.
        if (IsTemplateClip(*clip)) {
            const qvtl::QvID assetId = InstanceOf(*clip)->AssetID();
            for (int l = 0; l < assetLists.size() && !newAsset; ++l) {
                for (int k = 0; k < assetLists[l].size(); ++k) {
                    if (assetLists[l][k]->ID() != assetId)
                        continue;
                    readAsset = assetLists[l].takeAt(k);
                    // The asset has just been taken out of its list, so what remains are the
                    // template shots nested in it. The list is removed as a whole, and a second
                    // clip of the same shot goes on to the list from its own record.
                    nested = assetLists.takeAt(l);
                    newAsset = readAsset->Copy(project->MediaBackend(), 0);
                    break;
                }
            }
            if (!newAsset)
                continue; // its asset travelled in no list: nothing to show
        }
        // The clip that was read stays as it was; its ID is still needed to find the copy when the
        // transitions are inserted.
        const ClipPtr copy = clip->Copy(1, newAsset);
        SequenceCommon::RenameTemplateProperties(*copy, readAsset, newAsset);

        const int kind = clip->ObjectKind() == ledra::AbstractSequenceObject::Audio ? 1 : 0;
        const long long idx = static_cast<long long>(read.trackIndexes[i]);
        if (firstIndex[kind] < 0)
            firstIndex[kind] = idx;
        const std::size_t count = kind == 0 ? sequence.VideoTracks().size() : sequence.AudioTracks().size();
        TrackPtr track;
        if (mode == PasteNewTracks) {
            // With three video tracks at the start, clips copied from tracks 1 and 2 go to the
            // indexes 3 + 1 - 1 = 3 and 3 + 2 - 1 = 4.
            const long long want = static_cast<long long>(initial[kind]) + idx - firstIndex[kind];
            if (want >= 0)
                track = GetOrInsertTrack(model, kind, static_cast<std::size_t>(want));
        } else if (targetTrack && (targetTrack->Type() == ledra::AbstractSequenceTrack::Audio) == (kind == 1)) {
            // Clips of the target's kind keep their track distance from the first one. A result
            // below zero leaves no track, and the clip is skipped further down.
            const long long want = static_cast<long long>(common::TrackCommands::FindTrackIndex(sequence, targetTrack))
                + idx - firstIndex[kind];
            if (want >= 0)
                track = GetOrInsertTrack(model, kind, static_cast<std::size_t>(want));
        } else if (idx < static_cast<long long>(count)) {
            track = GetOrInsertTrack(model, kind, static_cast<std::size_t>(idx));
        } else {
            // The copied index does not exist in this sequence, so the index just after the last
            // track is asked for.
            track = GetOrInsertTrack(model, kind, count);
        }
        // Tested before the range is cleared and the asset registered, so a clip skipped here
        // removes no other clip and leaves no unused asset behind.
        if (!track || track->IsLocked())
            continue;

        const qvtl::QvID copiedId = read.copiedIds.value(i, qvtl::QvID::Null());
        const qvtl::QvID copiedLinked = read.copiedLinkedIds.value(i, qvtl::QvID::Null());
        if (!copiedId.IsNull() || !copiedLinked.IsNull()) {
            // Both halves of a linked pair are filed under the visual clip's old ID: the visual
            // clip by its own ID, the audio clip by the ID it was linked to. This lets the agent
            // match them whichever was read first.
            if (kind == 0)
                agent.NewVisualBySource()[copiedId] = copy;
            else
                agent.NewAudioBySource()[copiedLinked] = copy;
        }
        // Must come before the insertion, or the new clip would be cleared along with the old
        // ones.
        if (mode == PasteOverlay)
            ClearRange(model, agent, start, end, track, QList<ClipPtr>());
        if (newAsset) {
            // The asset enters the project before the clip that refers to it is inserted.
            common::AssetUtilities::RegisterAsset(model, nullptr, newAsset, 0, 0);
            std::vector<qvtl::QvID> connected{newAsset->ID()};
            for (const AssetPtr& asset : nested) {
                // Nested shots keep the IDs they were read with, by which layers refer to them.
                // One that the project already holds, or that an earlier clip of this paste has
                // brought in, is not registered again.
                if (project->Assets().GetByID(asset->ID()))
                    continue;
                common::AssetUtilities::RegisterAsset(model, nullptr, asset, 0, 0);
                connected.push_back(asset->ID());
            }
            CommonModel::Push(model, new common::ConnectAssetInstancesCmd(model, connected));
        }
        CommonModel::Push(model, new common::InsertObjectCmd(model, copy, track, start, end));
        placedEnd = std::max(placedEnd, end);
        copyOfRead[clip->ID()] = copy;
        pasted.append(copy);
    }

    // Done after the loop, because a transition needs the copies on both of its sides to be in
    // place.
    InsertCopiedTransitions(model, read.clips, copyOfRead, true);

    // The timeline is extended to the end of the last clip that was really placed, not to that of
    // the clips that were skipped.
    ExtendTimeline(model, placedEnd, false);
    // Links wait until all clips are inserted, since the partner of a clip may come later in the
    // list.
    agent.LinkNewPairs();
    agent.LinkPieces();
    agent.Release();

    // The pasted clips become the new selection. If none could be placed the selection becomes
    // empty.
    QHash<int, QList<qvtl::QvID>> selection;
    for (const ClipPtr& copy : pasted)
        selection[copy->ObjectKind() == ledra::AbstractSequenceObject::Audio ? common::TypeAudioClip
                                                                             : common::TypeVisualClip]
            .append(copy->ID());
    int primaryType = common::TypeNone;
    qvtl::QvID primary = qvtl::QvID::Null();
    // A linked pair pasted alone is shown as one item, with its visual clip as the primary object
    // whichever of the two came first.
    if (pasted.size() == 2 && ledra::AbstractSequenceObject::AreLinked(*pasted[0], *pasted[1])) {
        primaryType = common::TypeVisualClip;
        primary = pasted[0]->ObjectKind() == ledra::AbstractSequenceObject::Visual ? pasted[0]->ID() : pasted[1]->ID();
    }
    common::SelectionChangedMsg message(selection, primaryType, primary, 0, 0);
    model->Notify(message);
}

} // namespace kesp::ui::sequence
