// The handlers of the editing actions that act on the selected clips or on the place the
// timeline's context menu was opened at.

#include "sequence/SequenceActions.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "dialogs/PasteAttributesDialog.h"
#include "dialogs/RemoveAttributesDialog.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "media/AssetEditing.h"
#include "sequence/RippleEditTools.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "text/commands/TextParagraphCmd.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

#include <iterator>
#include <stdexcept>

namespace kesp::ui::sequence {

namespace {

using ObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

// The dialogs take the top-level window rather than the panel as parent; with no panel they get
// none.
QWidget* WindowOf(QWidget* panel) { return panel ? panel->window() : nullptr; }

// Builds a clip from clipboard XML and returns null for everything that does not give a clip of
// the wanted kind: empty text, unreadable XML, an exception while the clip is created, or a clip
// of the other kind. Callers therefore need just one null test.
ObjectPtr ObjectFromXml(const QString& xml, ledra::AbstractSequenceObject::ObjectType kind)
{
    ledra::XmlDocument document;
    if (xml.isEmpty() || !document.Read(xml))
        return nullptr;
    try {
        const ObjectPtr clip = ledra::AbstractSequenceObject::CreateFromXml(document.RootElementNode());
        return clip && clip->ObjectKind() == kind ? clip : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

/// The strings of a clipboard format, in order; those a failed stream did not give are empty.
QStringList Strings(const QMimeData& data, const QString& format, int count)
{
    // The stream reads from this local array through a pointer, so the array has to outlive it.
    QByteArray bytes = data.data(format);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QStringList strings;
    for (int i = 0; i < count; ++i) {
        QString text;
        stream >> text;
        // The list gets `count` entries whatever the data holds, which is why callers may use at()
        // without checking the size. QDataStream keeps its first error, so after a failed read the
        // remaining strings are empty too.
        strings.append(stream.status() == QDataStream::Ok ? text : QString());
    }
    return strings;
}

} // namespace

ObjectPtr SequenceActions::VisualObjectFromXml(const QString& xml)
{
    return ObjectFromXml(xml, ledra::AbstractSequenceObject::Visual);
}

ObjectPtr SequenceActions::AudioObjectFromXml(const QString& xml)
{
    return ObjectFromXml(xml, ledra::AbstractSequenceObject::Audio);
}

void SequenceActions::Cut()
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    // When there is nothing to cut, the null result leaves the clipboard's present contents in
    // place. Otherwise the clipboard takes ownership of the data, so it is not deleted here.
    if (QMimeData* data = SequenceTools::CutClips(model))
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void SequenceActions::Copy()
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    if (QMimeData* data = SequenceTools::CopyClips(model))
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void SequenceActions::ShowPasteAttributesDialog(QWidget* panel)
{
    const auto model = ModelOrNull();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!model || !data)
        return;
    ObjectPtr visual;
    ObjectPtr audio;
    const QString linked = SequenceCommon::LinkedClipsFormat();
    const QString visualFormat = SequenceCommon::SingleVisualClipFormat();
    const QString audioFormat = SequenceCommon::SingleAudioClipFormat();
    // The linked format is tried first because it carries a pair: the visual clip's XML, then the
    // audio clip's. One of the two may be unreadable and the dialog still opens with the other.
    // The single formats fill one side and leave the other null.
    if (data->hasFormat(linked)) {
        const QStringList pair = Strings(*data, linked, 2);
        visual = VisualObjectFromXml(pair.at(0));
        audio = AudioObjectFromXml(pair.at(1));
    } else if (data->hasFormat(visualFormat)) {
        visual = VisualObjectFromXml(Strings(*data, visualFormat, 1).at(0));
    } else if (data->hasFormat(audioFormat)) {
        audio = AudioObjectFromXml(Strings(*data, audioFormat, 1).at(0));
    } else {
        return;
    }
    // A payload no clip can be read from (another program's, or damaged) offers nothing.
    const auto selected = SequenceTools::SelectedSequenceObjects(*model);
    // One readable clip is enough to go on; the dialog receives null for the other.
    if (selected.empty() || (!visual && !audio))
        return;
    const std::set<ObjectPtr> targets(selected.begin(), selected.end());
    common::PasteAttributesDialog dialog(model, visual, audio, targets, WindowOf(panel));
    // The dialog lives on the stack, and deleting it on close would free memory that was not
    // allocated with new. The attribute is cleared in case the dialog's constructor sets it.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.exec();
}

void SequenceActions::ShowRemoveAttributesDialog(QWidget* panel)
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    const auto selected = SequenceTools::SelectedSequenceObjects(*model);
    const std::set<ObjectPtr> targets(selected.begin(), selected.end());
    common::RemoveAttributesDialog dialog(model, model->Sequence(), targets, WindowOf(panel));
    // Also a stack object, so it must not delete itself when it closes.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.exec();
}

void SequenceActions::SliceAtPlayhead()
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    // The selection is taken before the cut and used again after it, so the pieces the cut adds on
    // the right are not part of the new selection.
    const auto selected = SequenceTools::SelectedSequenceObjects(*model);
    if (selected.empty())
        return;
    SequenceTools::SliceSelectedClips(model, std::vector<ObjectPtr>(selected.begin(), selected.end()),
                                      model->PlayheadFrame());
    // The clips that were selected stay selected: their left pieces keep their identifiers.
    QHash<int, QList<qvtl::QvID>> selection;
    // The identifiers are sorted by data type, because the selection message keeps one list per
    // type. A linked video and audio pair ends up as one entry in each list.
    for (const ObjectPtr& clip : selected) {
        switch (clip->ObjectKind()) {
        case ledra::AbstractSequenceObject::Visual: selection[common::TypeVisualClip].append(clip->ID()); break;
        case ledra::AbstractSequenceObject::Audio: selection[common::TypeAudioClip].append(clip->ID()); break;
        default: throw std::invalid_argument("Unknown object type");
        }
    }
    PostSelection(selection);
}

void SequenceActions::RippleDeleteGap()
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    // The frame and track come from where the context menu was opened, not from the playhead or
    // the selection.
    const ContextTarget& target = Target();
    RippleEditTools::RippleDeleteGap(model, target.frame, target.track);
}

void SequenceActions::RippleDeleteClip()
{
    const auto model = ModelOrNull();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return;
    const auto selected = SequenceTools::SelectedSequenceObjects(*model);
    const RippleEditTools::ClipSet clips(selected.begin(), selected.end());
    RippleEditTools::TrackSet tracks;
    // This call does two jobs: it decides whether the selected clips can be removed this way, and
    // it fills `tracks` for the deletion below. When it refuses, nothing has been changed.
    if (!RippleEditTools::CanRippleDeleteClip(*sequence, clips, &tracks))
        return;
    SequenceEditRecords records;
    RippleEditTools::RippleDeleteClips(model, tracks, clips, records);
}

void SequenceActions::OpenInTrimmer()
{
    const auto model = ModelOrNull();
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return;
    const auto selected = SequenceTools::SelectedSequenceObjects(*model);
    // Two selected clips are accepted when the first names the second as its linked object, as
    // with a video clip and its sound. The size is tested first, so std::next is not dereferenced
    // on a shorter selection.
    const bool pair =
        selected.size() == 2 && (*selected.begin())->LinkedObjectID() == (*std::next(selected.begin()))->ID();
    if (selected.size() != 1 && !pair)
        return;
    // Of a linked pair, the first in the selection's order is the one handed over.
    const ObjectPtr& clip = *selected.begin();
    // The trimmer panel is opened and made active before the message with the clip goes out, so a
    // panel that opens on the signal is there to receive it. Without a controller the message is
    // still sent.
    if (const auto& controller = document->SignalSlotController()) {
        emit controller->SignalOpenPanelFromType(common::PanelTypeTrimmer);
        emit controller->SignalSetPanelActive(common::PanelType(common::PanelTypeTrimmer));
    }
    common::FieldChangeMsg change;
    change.broadcast = true;
    change.type = common::TypeSequenceObject;
    change.id = clip->ID();
    change.object = clip;
    change.field = 2258;
    change.marker = 1;
    model->Notify(change);
}

void SequenceActions::ConvertTextBoxMode(int newMode)
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    const auto document = model->Document();
    // Selected clips that are not text, or have no text box, are passed over. The present mode is
    // not compared with the new one, so a box already in that mode gets a command as well.
    for (const ObjectPtr& clip : SequenceTools::SelectedVisualObjects(*model)) {
        const auto* text = dynamic_cast<const ledra::TextVisualObject*>(clip.get());
        if (!text || !text->Text())
            continue;
        const auto& box = text->Text();
        const common::SetTextParagraphModeCmd::Bounds oldBounds{box->MinX(), box->MinY(), box->MaxX(), box->MaxY()};
        common::SetTextParagraphModeCmd::Bounds bounds = oldBounds;
        // Four zeros mean the box has no extent of its own, so the extent of the text as laid out
        // is used for the new bounds. If it cannot be measured, the bounds stay zero. The command
        // gets the old bounds unchanged next to the new ones.
        if (oldBounds.minX == 0 && oldBounds.minY == 0 && oldBounds.maxX == 0 && oldBounds.maxY == 0) {
            QPointF min;
            QPointF max;
            if (document && document->TextData() && document->TextData()->GetTextBoundingBox(box.get(), min, max))
                bounds = {float(min.x()), float(max.y()), float(max.x()), float(min.y())};
        }
        common::CommonModel::Push(
            model, new common::SetTextParagraphModeCmd(model, box, int(box->Mode()), newMode, oldBounds, bounds));
    }
}

void SequenceActions::ShowClipProperties(QWidget* panel)
{
    const auto model = ModelOrNull();
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return;
    const auto selected = SequenceTools::SelectedSequenceObjects(*model);
    if (selected.empty())
        return;
    // With several clips selected, the properties shown are those of the first in the selection's
    // order; the others are not looked at.
    const ObjectPtr& clip = *selected.begin();
    const auto instance = clip->AssetInstance();
    if (clip->ContentType() != ledra::AbstractSequenceObject::Content_Asset || !instance)
        return;
    // Not const, because a template's asset is replaced below by the one it was made from. Either
    // lookup may find nothing, hence the test before the editor is opened.
    auto asset = instance->Asset(project->Assets());
    // A clip of a template plays its own copy of the shot: the template's settings are those of
    // the shot it was made from.
    if (asset && asset->Type() == ledra::AssetType_Composition) {
        const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
        if (shot && shot->IsTemplate())
            asset = project->Assets().GetByID(shot->TemplateParentCompositionID());
    }
    if (asset)
        common::AssetEditing::EditAsset(asset, model, WindowOf(panel));
}

} // namespace kesp::ui::sequence
