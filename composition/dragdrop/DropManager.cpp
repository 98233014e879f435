/*
 * Filters the drag and drop events of widgets, asks a validator whether and where a drop may go,
 * and has a delegate carry it out. Entering starts a new drag record, collects the accepted
 * formats and reads the payload; moves only renew the position and the target; the drop builds
 * objects from the record and hands them over. The enter event must therefore come first, since
 * later events rely on the formats and items it stored. Between events, RefreshDragState can work
 * out the target again from the cursor.
 */
#include "composition/dragdrop/DropManager.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/MimeFormat.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/pyxa/Pyxa.h"
#include "projectio/PresetUtilities.h"

#include <QApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

constexpr int kCompositeShotModel = 3;
constexpr int kSequenceModel = 2;

// One function shared by all managers. As a local static it is made on first use, whatever the
// order in which other static objects are set up. While it is empty, ShowMessage uses a message
// box.
DropManager::MessageFunction& Messages()
{
    static DropManager::MessageFunction function;
    return function;
}

std::shared_ptr<ledra::Project> ProjectOf(const std::shared_ptr<CommonModel>& model)
{
    const auto document = model ? model->Document() : nullptr;
    return document ? document->Project() : nullptr;
}

/// The media format a drag reads: the trimmer's when present, else the bin's.
QString MediaFormat(const QMimeData* mime)
{
    if (mime->hasFormat(MimeFormat::MediaTrimmer()))
        return MimeFormat::MediaTrimmer();
    if (mime->hasFormat(MimeFormat::MediaTree()))
        return MimeFormat::MediaTree();
    // An empty name tells ReadDrag that there is no media, and it goes on to the other formats.
    return QString();
}

/// Whether every text of an identifier list or drag list is an identifier.
bool AllIds(const QStringList& texts)
{
    for (const QString& text : texts) {
        if (MimeFormat::IdentifierOf(text).IsNull())
            return false;
    }
    // An empty list passes too.
    return true;
}

/// Whether a plug-in of the list is installed (always, without a model to ask).
bool AnyInstalled(const std::shared_ptr<CommonModel>& model, const QStringList& ids)
{
    const auto document = model ? model->Document() : nullptr;
    const auto plugins = document ? document->PluginManager() : nullptr;
    if (!model)
        return true;
    // A model without a plug-in manager counts as having nothing installed.
    if (!plugins)
        return false;
    // One installed plug-in is enough to let the drag in; AddEffects leaves out the missing ones
    // when the drop comes.
    for (const QString& text : ids) {
        if (plugins->FindPlugin(MimeFormat::IdentifierOf(text)))
            return true;
    }
    return false;
}

} // namespace

// The owner's identifier only limits drags that carry text: their text must then be this
// identifier. A null one turns that test off.
DropManager::DropManager(const qvtl::QvID& ownerID, Validator* validator, Delegate* delegate, QObject* parent)
    : QObject(parent)
    , m_ownerID(ownerID)
    , m_validator(validator)
    , m_delegate(delegate)
{
}

DropManager::~DropManager() = default;

// The application version is part of the name, so a drag from another version of the program has a
// different format and is not recognized.
QString DropManager::Format(const QString& kind)
{
    return QStringLiteral("application/kesp-") + kind + QLatin1Char('-') + QCoreApplication::applicationVersion();
}

std::vector<qvtl::QvID> DropManager::MediaTreeAssetIDs(const QMimeData* data)
{
    return AssetIDs(data, MimeFormat::MediaTree());
}

// Collects the identifiers of all Asset elements at any depth, in document order and with
// duplicates kept. Elements without a readable identifier are skipped, and null data gives an
// empty list.
std::vector<qvtl::QvID> DropManager::AssetIDs(const QMimeData* data, const QString& format)
{
    std::vector<qvtl::QvID> ids;
    if (!data)
        return ids;
    // A streaming read: nesting costs nothing here.
    QXmlStreamReader reader(data->data(format));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Asset"))
            continue;
        const qvtl::QvID id = MimeFormat::IdentifierOf(reader.attributes().value(QLatin1String("ID")).toString());
        if (!id.IsNull())
            ids.push_back(id);
    }
    // Damaged XML gives nothing at all: an error after two good entries drops those two as well.
    if (reader.hasError())
        ids.clear();
    return ids;
}

void DropManager::SetMessageFunction(MessageFunction function) { Messages() = std::move(function); }

void DropManager::ShowMessage(QWidget* parent, const QString& text)
{
    // A set function replaces the box entirely and receives the widget as it is, possibly null;
    // the box is placed over the widget's window.
    if (Messages())
        Messages()(parent, text);
    else
        QMessageBox::warning(parent ? parent->window() : nullptr, QString(), text, QMessageBox::Ok);
}

// Clearing the accepted state makes RefreshDragState do nothing until a later move is accepted,
// and clearing the told state makes that move report its mark even when it is at the old place.
void DropManager::Reject(QDropEvent* event)
{
    event->ignore();
    m_dragAccepted = false;
    m_markTold = false;
    emit SignalDragRejected();
}

// Every accepted move is signalled, but the mark only when it changed. After a rejection, moves
// with marks at (0, 40), (0, 40) and (0, 60) give three move signals and two mark signals.
void DropManager::TellMoved()
{
    emit SignalDragMoved(m_data);
    if (m_markTold && m_data.indicatorPos == m_toldMark)
        return;
    m_toldMark = m_data.indicatorPos;
    m_markTold = true;
    emit SignalDropMarkMoved(m_data);
}

// The index flag and the mark are reset first, so nothing from an earlier position remains. The
// validator is then asked in a fixed order, and each question gets the record with the previous
// answers already in it; changing the order changes what it sees.
void DropManager::RefreshTarget()
{
    m_data.hasDropIndex = true;
    m_data.indicatorPos = QPoint(0, 0);
    m_data.dropIndex = m_validator->DropIndex(m_data);
    m_data.dropFrame = m_validator->DropFrame(m_data);
    m_data.dropLength = m_validator->DropLength(m_data);
}

// Reads the payload into the record once, on entering; false rejects the drag. Media comes first
// and ends the reading, so other formats carried beside it are not checked here.
bool DropManager::ReadDrag(QWidget*, const QMimeData* mime)
{
    const QString media = MediaFormat(mime);
    if (!media.isEmpty()) {
        const auto model = m_model.lock();
        const auto project = ProjectOf(model);
        if (!project)
            return false;
        std::shared_ptr<ledra::CompositionAsset> target;
        double rate = 0.0;
        // Only a timeline model has a frame rate to give. For other models the rate stays 0 and
        // there is no target shot.
        if (const auto* timeline = dynamic_cast<const TimelineModel*>(model.get())) {
            rate = timeline->Settings().FrameRate();
            if (model->ModelKind() == kCompositeShotModel)
                target = std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(model->ID()));
        }
        QList<std::shared_ptr<ledra::AbstractAsset>> assets;
        try {
            AssetInsertUtilities::ReadMediaTreeAssets(project, mime->data(media), assets);
        } catch (const std::exception&) {
            // "Asset not found." (a drag from another project) or a damaged entry.
            return false;
        }
        const bool trimmer = media != MimeFormat::MediaTree();
        if (!AssetInsertUtilities::BuildMediaDropItems(trimmer, target, rate, *project, assets, m_data.mediaItems))
            return false;
        if (trimmer) {
            bool video = true;
            bool audio = true;
            AssetInsertUtilities::ReadTrimmerFlags(mime->data(media), m_data.mediaItems.front()->asset, video, audio);
            m_data.mediaItems.front()->useVideo = video;
            m_data.mediaItems.front()->useAudio = audio;
        }
        // Both start true and an item can only turn them off: two models leave the first one true,
        // a model and a film leave neither. Drop reads them to choose between instances and plain
        // assets.
        m_data.allModels3D = true;
        m_data.allModelAnimations3D = true;
        for (const auto& item : m_data.mediaItems) {
            m_data.allModels3D = m_data.allModels3D && item->asset->Type() == ledra::AssetType_Model3D;
            m_data.allModelAnimations3D =
                m_data.allModelAnimations3D && item->asset->Type() == ledra::AssetType_Model3DAnimation;
        }
        return true;
    }
    // Payloads read by identifier are checked whole here, so that no drop reads a damaged one.
    for (const QString& format : m_data.formats) {
        QStringList texts;
        int code = 0;
        if (MimeFormat::IdentifierDragListFormats().contains(format)) {
            // The code inside the payload must be the one that belongs to its format, because Drop
            // uses it as the data type of the identifiers; another code would deliver them as the
            // wrong kind.
            if (!MimeFormat::ReadIdentifierDragList(mime->data(format), code, texts) || !AllIds(texts)
                || code != MimeFormat::IdentifierDragListCode(format))
                return false;
        } else if (MimeFormat::EffectIdentifierListFormats().contains(format)) {
            if (!MimeFormat::ReadTextList(mime->data(format), texts))
                return false;
            // Text-only behaviours also carry preset paths; every other list only identifiers,
            // and one whose plug-ins are all missing here has nothing to drop.
            if (format != MimeFormat::EffectsResource("behavior-textonly")
                && (!AllIds(texts) || !AnyInstalled(m_model.lock(), texts)))
                return false;
        } else if (MimeFormat::PresetPathListFormats().contains(format)) {
            // Only the list itself is checked. The preset files are opened by AddEffects at the
            // drop, and their errors are shown then.
            if (!MimeFormat::ReadTextList(mime->data(format), texts))
                return false;
        }
    }
    // A transition being moved is a single identifier, kept in the record for the drop. The first
    // of the two formats found settles the drag.
    for (const char* kind : {"visual-transition-object", "audio-transition-object"}) {
        const QString format = Format(QLatin1String(kind));
        if (!mime->hasFormat(format))
            continue;
        QString text;
        if (!MimeFormat::ReadTaggedIdentifier(mime->data(format), text) || MimeFormat::IdentifierOf(text).IsNull())
            return false;
        m_data.transitionID = MimeFormat::IdentifierOf(text);
        return true;
    }
    if (mime->hasFormat(MimeFormat::SequenceObject())) {
        QStringList texts;
        if (!MimeFormat::ReadSequenceDragList(mime->data(MimeFormat::SequenceObject()), m_data.grabOffset, texts)
            || !AllIds(texts))
            return false;
        // The record was made new on entering, so this list starts out empty and holds only the
        // current drag's objects.
        for (const QString& text : texts)
            m_data.sequenceObjectIDs.append(MimeFormat::IdentifierOf(text));
    }
    return true;
}

// Works the target out again while no drag event is being handled, from the cursor and the
// keyboard as they are now. It does nothing unless the last event was accepted.
void DropManager::RefreshDragState()
{
    if (!m_dragAccepted || !m_validator)
        return;
    // No event is being handled here: the last one the drag delivered is gone.
    m_screenOffset.Forget();
    // The validator is asked here with neither event nor widget, so it has to manage with the
    // global position and the modifiers.
    m_data.event = nullptr;
    m_data.widget = nullptr;
    m_data.globalPos = QCursor::pos();
    m_data.modifiers = QApplication::keyboardModifiers();
    // A place that takes no drop leaves the last target as it was and signals nothing; the
    // rejection is left to the next drag event.
    if (!m_validator->CanDrop(m_data))
        return;
    RefreshTarget();
    TellMoved();
}

// Runs one call to the delegate and turns a std::exception, boost::bad_any_cast among them, into a
// message. Drop then goes on, so a failure with one format does not hold back the next.
void DropManager::Guarded(QWidget* watched, const std::function<void()>& call)
{
    // No exception may leave a Qt event handler: the program would end.
    try {
        call();
    } catch (const std::exception& error) {
        ShowMessage(watched, tr("The drop could not be completed: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

// Adds the effects of one format to the table. A text is either a plug-in identifier, made into an
// effect directly, or the path of a preset file whose effects are read. The list of paths already
// read is shared by all formats of the drop.
void DropManager::AddEffects(QWidget* watched, const QMimeData* mime, const QString& format, ObjectTable& objects,
                             QStringList& readPaths) const
{
    const auto model = m_model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto plugins = document ? document->PluginManager() : nullptr;
    if (!plugins)
        return;
    QStringList texts;
    if (!MimeFormat::ReadTextList(mime->data(format), texts))
        return;
    const bool presets = MimeFormat::PresetPathListFormats().contains(format);
    const bool textOnly = format == MimeFormat::EffectsResource("behavior-textonly");
    // Looks only at the formats the validator accepted, so a preset kind it does not take adds
    // nothing to the mask below.
    const auto has = [this](std::initializer_list<const char*> kinds) {
        for (const char* kind : kinds) {
            if (m_data.formats.contains(MimeFormat::EffectsResource(kind)))
                return true;
        }
        return false;
    };
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        const qvtl::QvID id = MimeFormat::IdentifierOf(text);
        // In a preset format every text is taken as a path. Text-only behaviours may carry both,
        // so there an identifier is tried first; in the other formats a text that is no identifier
        // is skipped.
        if (!presets && !id.IsNull()) {
            try {
                if (auto instance = ledra::EffectInstance::Create(*plugins, id))
                    objects[DataType(1902)].append(instance);
            } catch (const std::exception&) {
                // Not installed, or no effect: nothing to drop.
            }
            continue;
        }
        if (!presets && !textOnly)
            continue;
        // A preset path: read once per drop, whatever formats name it.
        if (readPaths.contains(text))
            continue;
        readPaths.append(text);
        unsigned mask = 0;
        if (textOnly) {
            mask = PresetUtilities::AcceptBehavior;
        } else {
            // The mask covers all accepted preset formats, not just the current one, because the
            // path is read only once. With a visual and an audio format naming the same file, the
            // first pass takes both kinds of effects and the second skips the path.
            if (has({"visualpreset", "visualpreset-componly"}))
                mask |= PresetUtilities::AcceptVisual;
            if (has({"audiopreset", "audiopreset-componly"}))
                mask |= PresetUtilities::AcceptAudio;
            if (has({"geometrypreset", "geometrypreset-componly"}))
                mask |= PresetUtilities::AcceptGeometry;
            if (has({"behaviorpreset", "behaviorpreset-componly"}))
                mask |= PresetUtilities::AcceptBehavior;
        }
        if (model->ModelKind() == kCompositeShotModel)
            mask |= PresetUtilities::AcceptCompositeShotOnly;
        ledra::XmlDocument file;
        const int read = file.ReadFile(text);
        int code = PresetUtilities::Success;
        QList<std::shared_ptr<ledra::EffectInstance>> instances;
        // A missing or unopened file is told apart from one that opens but cannot be read, so that
        // the message fits. A failed preset does not stop the texts after it.
        if (read == ledra::XmlDocument::FileMissing || read == ledra::XmlDocument::FileNotOpened)
            code = PresetUtilities::CannotOpen;
        else if (read != ledra::XmlDocument::ReadOk)
            code = PresetUtilities::CannotParse;
        else
            code = PresetUtilities::Read2DPreset(file, plugins, mask, instances);
        if (code != PresetUtilities::Success)
            ShowMessage(watched, PresetUtilities::ErrorText(code));
        for (const auto& instance : instances)
            objects[DataType(1902)].append(instance);
    }
}

// Goes through the formats stored on entering. Identifier payloads are passed to DropMove or
// DropCopy at once, format by format, while new objects are gathered in one table and passed to
// DropExternal at the end.
void DropManager::Drop(QWidget* watched, QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    const auto model = m_model.lock();
    // A link counts as a move, matching the action that eventFilter sets on the event.
    const Qt::DropAction action = event->dropAction() == Qt::LinkAction ? Qt::MoveAction : event->dropAction();
    // Without a model the delegate is still called, with an empty table; CompositionDropDelegate
    // returns at once on that.
    if (!model) {
        Guarded(watched, [&] {
            if (action == Qt::CopyAction)
                m_delegate->DropCopy({}, m_data);
            else if (action == Qt::MoveAction)
                m_delegate->DropMove({}, m_data);
            else
                m_delegate->DropExternal({}, m_data);
        });
        return;
    }
    const auto project = ProjectOf(model);
    const auto document = model->Document();
    ObjectTable objects;
    QStringList readPaths;
    const QStringList effectFormats = MimeFormat::EffectIdentifierListFormats() + MimeFormat::PresetPathListFormats();
    const auto* timeline = dynamic_cast<const TimelineModel*>(model.get());
    for (const QString& format : m_data.formats) {
        if (format == MimeFormat::MediaTree() || format == MimeFormat::MediaTrimmer()) {
            // For other models the media stays out of the table. The delegate then finds it in the
            // record's media items, which is why the last test below looks at them too.
            if (model->ModelKind() != kCompositeShotModel)
                continue;
            ObjectTable media;
            for (const auto& item : m_data.mediaItems) {
                // A drag of models alone gives instances, and one of animations alone gives
                // animation instances. In a mixed drag models go in as assets like the rest, and
                // animations are left out.
                if (m_data.allModels3D) {
                    media[DataType(2700)].append(
                        ledra::Model3DAssetInstance::Create(static_cast<const ledra::Model3DAsset&>(*item->asset)));
                } else if (m_data.allModelAnimations3D) {
                    media[DataType(3100)].append(
                        ledra::Model3DAnimationAssetInstance::Create(item->asset->ID(), item->asset->Name()));
                } else if (item->asset->Type() != ledra::AssetType_Model3DAnimation) {
                    media[DataUtilities::AssetDataType(item->asset->Type())].append(item->asset);
                }
            }
            objects = media;
        } else if (format == MimeFormat::EffectsResource("effect3d")
                   || format == MimeFormat::EffectsResource("preset3d")) {
            if (!timeline)
                continue;
            const ledra::AudioVideoSettings settings = timeline->Settings();
            // The width in square pixels, with any fraction cut off: 1440 at a pixel ratio of 1.25
            // gives 1800.
            const int width = static_cast<int>(settings.Width() * settings.PixelAspectRatioValue());
            QString text;
            MimeFormat::ReadSingleString(mime->data(format), text);
            std::shared_ptr<ledra::AbstractLayer> layer;
            if (format == MimeFormat::EffectsResource("preset3d")) {
                const int code = PresetUtilities::ApplyPresetFile(text, document ? document->PluginManager() : nullptr,
                                                                  width, settings.Height(), layer);
                if (code != PresetUtilities::Success)
                    ShowMessage(watched, PresetUtilities::ErrorText(code));
            } else if (!MimeFormat::IdentifierOf(text).IsNull()) {
                layer =
                    pyxa::Pyxa::CreateEffect3DLayer(MimeFormat::IdentifierOf(text), nullptr, width, settings.Height());
            }
            ObjectTable layers;
            if (layer && (model->ModelKind() == kCompositeShotModel || model->ModelKind() == kSequenceModel)) {
                // In a composite shot the new layer ends at the shot's frame count, 250 for a shot
                // of 250 frames; in a sequence it gets the length the validator worked out.
                layer->SetEndFrame(model->ModelKind() == kCompositeShotModel ? int(settings.FrameCount())
                                                                             : m_data.dropLength);
                layers[DataType(1508)].append(layer);
            }
            objects = layers;
        } else if (format == MimeFormat::EffectsResource("visualtransition")
                   || format == MimeFormat::EffectsResource("audiotransition")) {
            // A new transition of the installed plug-in, with its parameters, as long as the
            // validator placed it.
            QString text;
            if (model->ModelKind() != kSequenceModel || !MimeFormat::ReadSingleString(mime->data(format), text)
                || MimeFormat::IdentifierOf(text).IsNull())
                continue;
            const auto document = model->Document();
            const auto plugins = document ? document->PluginManager() : nullptr;
            const auto plugin = plugins ? plugins->FindPlugin(MimeFormat::IdentifierOf(text)) : nullptr;
            // The plug-in must be of the kind the format names, so a visual transition under the
            // audio format is skipped.
            const int pluginType = format == MimeFormat::EffectsResource("visualtransition") ? 2 : 3;
            if (!plugin || static_cast<int>(plugin->Type()) != pluginType)
                continue;
            objects[DataType(1205)].append(ledra::Transition::Create(plugin, std::max(1, m_data.dropLength), 0));
        } else if (effectFormats.contains(format)) {
            AddEffects(watched, mime, format, objects, readPaths);
        } else if (MimeFormat::IdentifierDragListFormats().contains(format)) {
            int code = 0;
            QStringList texts;
            if (!MimeFormat::ReadIdentifierDragList(mime->data(format), code, texts))
                continue;
            IdTable ids;
            for (const QString& text : texts)
                ids[DataType(code)].append(MimeFormat::IdentifierOf(text));
            // Any other action, such as Qt::IgnoreAction, passes nothing on.
            if (action == Qt::MoveAction)
                Guarded(watched, [&] { m_delegate->DropMove(ids, m_data); });
            else if (action == Qt::CopyAction)
                Guarded(watched, [&] { m_delegate->DropCopy(ids, m_data); });
        } else if (format == Format(QStringLiteral("visual-transition-object"))
                   || format == Format(QStringLiteral("audio-transition-object"))) {
            // The identifier was read and checked on entering. An existing transition is moved
            // even when the action is a copy.
            Guarded(watched, [&] { m_delegate->DropMove({{DataType(1205), {m_data.transitionID}}}, m_data); });
        } else if (format == Format(QStringLiteral("sequence-video-track"))
                   || format == Format(QStringLiteral("sequence-audio-track"))) {
            // A track header moved within its column: the validator's record says from where to where.
            Guarded(watched, [&] { m_delegate->DropMove({}, m_data); });
        } else if (format == MimeFormat::SequenceObject()) {
            const IdTable ids{{DataType(1206), m_data.sequenceObjectIDs}};
            // Here the Ctrl key as held now decides between copy and move, not the action of the
            // event as for the identifier lists above.
            if (QApplication::keyboardModifiers() & Qt::ControlModifier)
                Guarded(watched, [&] { m_delegate->DropCopy(ids, m_data); });
            else
                Guarded(watched, [&] { m_delegate->DropMove(ids, m_data); });
        }
    }
    // Called at most once for all gathered objects together. A drop of identifiers alone leaves
    // both empty and does not come here.
    if (!m_data.mediaItems.isEmpty() || !objects.isEmpty())
        Guarded(watched, [&] { m_delegate->DropExternal(objects, m_data); });
}

// Takes over the four drag events of watched widgets and answers true, so the widget's own
// handlers do not see them. All other events pass on.
bool DropManager::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The stored offset from widget to screen is out of date once the widget has moved or changed
    // size.
    if (type == QEvent::Resize || type == QEvent::Move)
        m_screenOffset.Forget();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QObject::eventFilter(watched, event);
    // Must be handled before the cast below, because a QDragLeaveEvent is not a QDropEvent.
    // Listeners get the same signal as for a rejection.
    if (type == QEvent::DragLeave) {
        m_dragAccepted = false;
        m_markTold = false;
        emit SignalDragRejected();
        event->accept();
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    if (!m_validator) {
        Reject(drop);
        return true;
    }
    // The event, the cursor and the modifiers of the event being handled.
    const auto take = [this, drop, widget] {
        m_data.event = drop;
        m_data.widget = widget;
        m_data.mimeData = drop->mimeData();
        // The event's position is relative to the widget: (30, 20) with an offset of (400, 300)
        // gives (430, 320).
        m_data.globalPos = drop->pos() + m_screenOffset.Of(widget);
        m_data.modifiers = drop->keyboardModifiers();
    };
    const auto accept = [drop] {
        drop->setDropAction(drop->proposedAction() == Qt::LinkAction ? Qt::MoveAction : drop->proposedAction());
        drop->accept();
    };
    if (type == QEvent::DragEnter) {
        m_data = DropData();
        m_dragAccepted = false;
        m_screenOffset.Forget();
        // On entering, one supported action among the possible ones is enough, as the proposed
        // action can still change with the modifier keys. Moves test the proposed action itself.
        if (!(m_validator->SupportedActions() & drop->possibleActions())) {
            Reject(drop);
            return true;
        }
        const QMimeData* mime = drop->mimeData();
        take();
        // A drag without text passes whatever the owner; one with text must carry exactly the
        // owner's identifier.
        if (mime->hasText() && !m_ownerID.IsNull()) {
            const qvtl::QvID text = MimeFormat::IdentifierOf(mime->text().trimmed());
            if (text.IsNull() || text != m_ownerID) {
                Reject(drop);
                return true;
            }
        }
        // Kept in the validator's order, which is the order in which Drop works through them.
        for (const QString& format : m_validator->AcceptedFormats()) {
            if (mime->hasFormat(format))
                m_data.formats.append(format);
        }
        if (m_data.formats.isEmpty() || !ReadDrag(widget, mime)) {
            Reject(drop);
            return true;
        }
        accept();
        if (m_validator->CanDrop(m_data)) {
            m_dragAccepted = true;
            RefreshTarget();
        } else {
            // Still accepted, so that moves on to a place that takes it are delivered.
            drop->setDropAction(Qt::IgnoreAction);
        }
        // SignalDragEnter already carries this mark, so a first move with the same mark does not
        // signal it again.
        m_toldMark = m_data.indicatorPos;
        m_markTold = true;
        emit SignalDragAccepted();
        emit SignalDragEnter(m_data);
        return true;
    }
    if (type == QEvent::DragMove) {
        if (!(m_validator->SupportedActions() & drop->proposedAction())) {
            Reject(drop);
            return true;
        }
        take();
        if (m_validator->CanDrop(m_data)) {
            accept();
            m_dragAccepted = true;
            RefreshTarget();
            TellMoved();
        } else {
            // The formats and the payload stay in the record, so a later move to a place that
            // takes the drop is accepted without reading the drag again.
            Reject(drop);
        }
        return true;
    }
    // Drop.
    take();
    // The formats are empty when no enter event collected any. The validator is asked once more,
    // as position and modifiers may have changed, but the target is not renewed here: the delegate
    // works with the index, frame and length last stored.
    if (m_data.formats.isEmpty() || !m_validator->CanDrop(m_data)) {
        Reject(drop);
        return true;
    }
    m_markTold = false;
    if (m_delegate)
        Drop(widget, drop);
    // Sent after the delegate has finished, and also when there is none.
    emit SignalDrop();
    accept();
    m_dragAccepted = false;
    // Event and mime data belong to the drag that ends here, so the record must not keep pointers
    // to them.
    m_data.event = nullptr;
    m_data.widget = nullptr;
    m_data.mimeData = nullptr;
    return true;
}

} // namespace kesp::ui::common
