/*
 * Turns the current selection into clipboard data for copy and cut. Text being edited comes first;
 * otherwise the tree is renumbered and the object kinds are tried in a fixed order until one has
 * selected items, with property rows as the last resort. Most object kinds go through one shared
 * template that collects the objects, sorts them by tree order and writes them as XML texts, while
 * masks and effects have writers of their own. Cut picks a step from a table, copies, and then
 * removes the selected items within one transaction.
 */
#include "composition/tools/CompositionTools.h"

#include "common/ClipboardUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "text/TextTools.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QMimeData>

#include <algorithm>
#include <unordered_set>

namespace kesp::ui::composition::CompositionTools {

namespace {

using common::ClipboardUtilities;
using common::TimelineModel;
using common::TimelineSelection::ItemsOfType;
using common::TimelineSelection::ItemsOfTypes;

// The context must equal the one in the QT_TRANSLATE_NOOP entries of CutSteps, or the step texts
// would not find their translations.
QString Tr(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

/// The order number of the row registered for the identifier.
uint64_t OrderOf(const TimelineModel& model, const qvtl::QvID& id)
{
    // An ID without a row counts as 0 and therefore sorts to the front.
    const std::shared_ptr<common::TreeItem> row = model.Rows().FindByID(id);
    return row ? row->Order() : 0;
}

qvtl::QvID IdOf(const std::shared_ptr<ledra::AbstractLayer>& layer) { return layer->ID(); }
qvtl::QvID IdOf(const std::shared_ptr<common::TreeItem>& row) { return row->ID(); }
// Lets SortByOrder treat all object kinds alike. The pointer is dereferenced, so lists to be
// sorted must not contain null.
template <class T>
qvtl::QvID IdOf(const std::shared_ptr<T>& object)
{
    return object->ID();
}

// Relies on the order numbers stored in the rows, which are only as current as the last
// RenumberTree. std::sort is not stable, so items with equal numbers may end up in either order.
template <class T>
void SortByOrder(const TimelineModel& model, QList<std::shared_ptr<T>>& list)
{
    std::sort(list.begin(), list.end(), [&model](const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
        return OrderOf(model, IdOf(a)) < OrderOf(model, IdOf(b));
    });
}

/// The selected objects of the kinds (looked up with kind 1000) in tree order; empty when none.
template <class T>
QList<std::shared_ptr<T>> SelectedInTreeOrder(const TimelineModel& model, const QSet<int>& kinds)
{
    QList<std::shared_ptr<T>> objects;
    // The order in which the selection yields the IDs does not matter, because the list is sorted
    // afterwards.
    for (const qvtl::QvID& id : ItemsOfTypes(model.Selection(), kinds))
        objects.append(model.ObjectAs<T>(id, common::TypeNone));
    SortByOrder(model, objects);
    return objects;
}

/// The writer shared by the object kinds whose payload is a plain object list.
template <class T>
bool CopyObjects(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                 QMimeData* mimeData)
{
    const QList<std::shared_ptr<T>> objects = SelectedInTreeOrder<T>(*model, kinds);
    // Returning false before anything is written lets callers chain these functions with || and
    // move on to the next kind.
    if (objects.isEmpty())
        return false;
    QStringList texts;
    // Each object becomes a text of its own. Three selected forces give three texts under one
    // format, in tree order.
    for (const std::shared_ptr<T>& object : objects)
        texts << ClipboardUtilities::XmlText(*object);
    mimeData->setData(format, ClipboardUtilities::WriteXmlTexts(texts));
    return true;
}

/// The plug-in list of every selected effect, each plug-in once.
void WritePluginList(const TimelineModel& model, QMimeData* mimeData)
{
    // The set removes duplicates: three effects of which two share a plug-in give a count of 2
    // followed by two IDs. Its iteration order is unspecified, so readers must not rely on the
    // order of the IDs.
    std::unordered_set<qvtl::QvID> plugins;
    for (const std::shared_ptr<ledra::EffectInstance>& effect : SelectedEffectInstances(model))
        plugins.insert(effect->PluginID());
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The count is cast to a type of fixed width, because the size of size_t differs between
    // platforms and the reader must extract the same number of bytes.
    stream << static_cast<qint32>(plugins.size());
    for (const qvtl::QvID& plugin : plugins)
        stream << QString::fromStdString(plugin.ToStdString());
    mimeData->setData(common::MimeFormat::EffectPluginId(), bytes);
}

/// Adds the selected key frames of a path's shape property to `into`: for a mask's path the
/// row's own property of the mask, for a curve the curve property of the effect's channel.
void CollectPathKeyFrames(const TimelineModel& model, const common::TreeItem& row, const ledra::MotionPath& path,
                          const std::set<std::shared_ptr<ledra::KeyFrame>>& selected,
                          std::set<std::shared_ptr<ledra::KeyFrame>>& into)
{
    std::shared_ptr<ledra::PropertyManager> properties;
    std::string key;
    // The parent of a mask shape is looked up as a mask, that of any other path as an effect
    // instance, so path.Type() must be tested before the lookup.
    if (path.Type() == ledra::MotionPath::MaskShape) {
        properties = model.ObjectAs<ledra::Mask>(path.ParentID(), common::TypeNone)->Properties();
        key = row.PropertyKey();
    } else {
        properties = model.ObjectAs<ledra::EffectInstance>(path.ParentID(), common::TypeNone)->Properties();
        // The curve's property name depends on the channel the effect currently has set; an effect
        // without a "channels" property is treated as channel 0.
        key = ledra::Curves2DInstanceData::PropertyNameForChannel(
            properties->HasProperty("channels") ? boost::get<int>(properties->StaticValue("channels")) : 0);
    }
    if (!properties || !properties->HasProperty(key))
        return;
    // Only key frames that belong to this property and are also selected are added. The target is
    // a set, so several rows can add to it without duplicates.
    properties->KeyFrames(key).ForEach([&](const std::shared_ptr<ledra::KeyFrame>& keyFrame) {
        if (selected.count(keyFrame))
            into.insert(keyFrame);
    });
}

/// The copy of the selected property rows, as far as any has an editor whose value can travel:
/// the curve paths among them (and the mask shapes with `maskPaths`), then the property values.
void CopyProperties(const std::shared_ptr<TimelineModel>& model, QMimeData* mimeData, bool maskPaths)
{
    QList<std::shared_ptr<common::TreeItem>> rows;
    for (const qvtl::QvID& id : ItemsOfType(model->Selection(), common::TypePropertyRow)) {
        // Selected IDs that no longer have a row are skipped, which keeps null out of the list
        // before it is sorted.
        if (std::shared_ptr<common::TreeItem> row = model->Rows().FindByID(id))
            rows.append(std::move(row));
    }
    SortByOrder(*model, rows);
    // Filtering after the sort is fine, because remove_if keeps the remaining rows in their order.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const std::shared_ptr<common::TreeItem>& row) {
                                  return !PasteUtilities::IsClipboardProperty(row->Editor());
                              }),
               rows.end());
    // With no suitable row left, mimeData stays exactly as the caller passed it.
    if (rows.isEmpty())
        return;
    const std::set<std::shared_ptr<ledra::KeyFrame>> keyFrames = common::TimelineSelection::KeyFrames(*model);
    const std::set<std::shared_ptr<common::TreeItem>> selectedRows = common::TimelineSelection::PropertyItems(*model);
    // Mask shapes and curves have separate clipboard formats, so each type gets its own pass with
    // fresh lists of paths and key frames.
    for (const ledra::MotionPath::PathType type : {ledra::MotionPath::MaskShape, ledra::MotionPath::Curve}) {
        if (type == ledra::MotionPath::MaskShape && !maskPaths)
            continue;
        std::vector<std::shared_ptr<ledra::MotionPath>> paths;
        std::set<std::shared_ptr<ledra::KeyFrame>> pathKeyFrames;
        for (const std::shared_ptr<common::TreeItem>& row : rows) {
            // The pointer form of any_cast gives null for rows with another kind of editor, and
            // those are skipped in both passes.
            const auto* editor = boost::any_cast<common::MotionPathEditor>(&row->Editor());
            if (!editor || !editor->path || editor->path->Type() != type)
                continue;
            CollectPathKeyFrames(*model, *row, *editor->path, keyFrames, pathKeyFrames);
            paths.push_back(editor->path);
        }
        // A format is only written when it has content, so its presence tells a paste that paths
        // of that type exist.
        if (paths.empty())
            continue;
        // The clipboard gets the paths built here from the collected paths and their selected key
        // frames, not the list of the project's own paths.
        const std::vector<std::shared_ptr<ledra::MotionPath>> copies =
            PasteUtilities::BuildMotionPathClipboard(model, paths, pathKeyFrames);
        mimeData->setData(type == ledra::MotionPath::MaskShape ? common::MimeFormat::MaskMotionPath()
                                                               : common::MimeFormat::CurveMotionPath(),
                          ClipboardUtilities::WriteMotionPaths(
                              QList<std::shared_ptr<ledra::MotionPath>>(copies.begin(), copies.end())));
    }
    // A null manager means there are no property values to offer, and the format is left out.
    if (const std::shared_ptr<ledra::PropertyManager> manager =
            PasteUtilities::BuildPropertyClipboard(model, selectedRows, keyFrames))
        mimeData->setData(common::MimeFormat::PropertyManager(), ClipboardUtilities::WritePropertyManagers({manager}));
}

/// The steps of cut: the kinds tested, the kinds removed and the step's text.
struct CutStep {
    // A single selected item of any of these kinds is enough to choose the step.
    QSet<int> tested;
    // Equal to the tested kinds except in the effect step, which takes its set from
    // RemovableEffectKinds().
    QSet<int> removed;
    // Holds the untranslated literal, which lives as long as the program; Tr() is applied when the
    // step is used.
    const char* text;
};

// The order of the table is the order of precedence. With a layer and a mask selected, the first
// entry matches and the step is "Cut Layer(s)"; the mask entry is not reached.
const std::vector<CutStep>& CutSteps()
{
    using namespace common;
    // Built once on first use. The texts are only marked for translation here, so a change of
    // language later still takes effect.
    static const std::vector<CutStep> steps{
        {LayerKinds(), LayerKinds(), QT_TRANSLATE_NOOP("CompositionTools", "Cut Layer(s)")},
        {{TypeMask}, {TypeMask}, QT_TRANSLATE_NOOP("CompositionTools", "Cut Mask(s)")},
        {{TypeTracker}, {TypeTracker}, QT_TRANSLATE_NOOP("CompositionTools", "Cut Tracker(s)")},
        {{TypeVisualEffect, TypeAudioEffect, TypeGeometryEffect, TypeBehaviorEffect},
         RemovableEffectKinds(),
         QT_TRANSLATE_NOOP("CompositionTools", "Cut Effect(s)")},
        {{TypeModel3DInstance},
         {TypeModel3DInstance},
         QT_TRANSLATE_NOOP("CompositionTools", "Cut 3D Model Instance(s)")},
        {{TypeModel3DAnimationInstance},
         {TypeModel3DAnimationInstance},
         QT_TRANSLATE_NOOP("CompositionTools", "Cut 3D Model Animation Instance(s)")},
        {{TypeForce}, {TypeForce}, QT_TRANSLATE_NOOP("CompositionTools", "Cut Force(s)")},
        {{TypeDeflector}, {TypeDeflector}, QT_TRANSLATE_NOOP("CompositionTools", "Cut Deflector(s)")},
        {{TypeEmitter}, {TypeEmitter}, QT_TRANSLATE_NOOP("CompositionTools", "Cut Emitter System(s)")},
        {{TypeMobileEmitter},
         {TypeMobileEmitter},
         QT_TRANSLATE_NOOP("CompositionTools", "Cut Mobile Emitter System(s)")},
        {{TypeParticleSystem}, {TypeParticleSystem}, QT_TRANSLATE_NOOP("CompositionTools", "Cut Particle System(s)")},
        {{TypeKeyFrame}, {TypeKeyFrame}, QT_TRANSLATE_NOOP("CompositionTools", "Cut KeyFrame(s)")}};
    return steps;
}

} // namespace

// Gives the rows the numbers that all sorting here compares. It has to run after the tree has
// changed and before anything is sorted, or the order reflects an earlier state of the tree.
void RenumberTree(const TimelineModel& model)
{
    const std::shared_ptr<common::TreeItem> root = model.PropertyTreeModel().RootItem();
    if (!root)
        return;
    // Numbering starts again from 0 on each call, so numbers from different calls must not be
    // compared.
    uint64_t counter = 0;
    root->Renumber(counter);
}

// Sorts in place by the numbers from the last RenumberTree and does not renumber by itself.
void SortByTreeOrder(const TimelineModel& model, QList<std::shared_ptr<ledra::AbstractLayer>>& list)
{
    SortByOrder(model, list);
}

// The same rule as for layers, with the rows themselves as the list; each row is still looked up
// again by its ID.
void SortByTreeOrder(const TimelineModel& model, QList<std::shared_ptr<common::TreeItem>>& list)
{
    SortByOrder(model, list);
}

// Null means that copy and cut should act on the selected objects. If several text layers are
// selected, the first one found in editing mode is returned.
std::shared_ptr<ledra::TextLayer> EditedTextLayer(const std::shared_ptr<CompositionModel>& model)
{
    // Text editing only counts while the viewer is the active panel; from other panels the
    // selection is copied as objects.
    if (!IsActivePanelType(model->Project(), common::PanelTypeViewer))
        return nullptr;
    for (const qvtl::QvID& id : ItemsOfType(model->Selection(), common::TypeTextLayer)) {
        // The static cast relies on the ID coming from the selection's text layer list, as no
        // check is made at run time.
        auto layer =
            std::static_pointer_cast<ledra::TextLayer>(model->ObjectAs<ledra::AbstractLayer>(id, common::TypeNone));
        if (layer->Text() && layer->Text()->IsEditingMode())
            return layer;
    }
    return nullptr;
}

// Like the other Copy functions for one kind of object, returns false and leaves mimeData
// untouched when nothing of the given kinds is selected.
bool CopyLayers(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                QMimeData* mimeData)
{
    return CopyObjects<ledra::AbstractLayer>(model, kinds, format, mimeData);
}

// Masks do not use CopyObjects, because WriteMasks produces their payload from the whole list
// instead of one XML text per object.
bool CopyMasks(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
               QMimeData* mimeData)
{
    const QList<std::shared_ptr<ledra::Mask>> masks = SelectedInTreeOrder<ledra::Mask>(*model, kinds);
    if (masks.isEmpty())
        return false;
    mimeData->setData(format, ClipboardUtilities::WriteMasks(masks));
    return true;
}

bool CopyTrackers(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                  QMimeData* mimeData)
{
    return CopyObjects<ledra::Tracker>(model, kinds, format, mimeData);
}

// Follows the same pattern as the masks, with WriteEffectInstances as the writer.
bool CopyEffectInstances(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                         QMimeData* mimeData)
{
    const QList<std::shared_ptr<ledra::EffectInstance>> effects =
        SelectedInTreeOrder<ledra::EffectInstance>(*model, kinds);
    if (effects.isEmpty())
        return false;
    mimeData->setData(format, ClipboardUtilities::WriteEffectInstances(effects));
    return true;
}

// Restricts the copy to one effect kind, since each kind is stored under a format of its own.
bool CopyEffectInstancesOfType(const std::shared_ptr<TimelineModel>& model, int kind, const QString& format,
                               QMimeData* mimeData)
{
    return CopyEffectInstances(model, QSet<int>{kind}, format, mimeData);
}

bool CopyModel3DInstances(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                          QMimeData* mimeData)
{
    return CopyObjects<ledra::Model3DAssetInstance>(model, kinds, format, mimeData);
}

bool CopyModel3DAnimationInstances(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds,
                                   const QString& format, QMimeData* mimeData)
{
    return CopyObjects<ledra::Model3DAnimationAssetInstance>(model, kinds, format, mimeData);
}

bool CopyForces(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                QMimeData* mimeData)
{
    return CopyObjects<pyxa::Force>(model, kinds, format, mimeData);
}

bool CopyDeflectors(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                    QMimeData* mimeData)
{
    return CopyObjects<pyxa::Deflector>(model, kinds, format, mimeData);
}

bool CopyEmitterSystems(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                        QMimeData* mimeData)
{
    return CopyObjects<pyxa::RootEmitterSystem>(model, kinds, format, mimeData);
}

bool CopyMobileEmitterSystems(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds,
                              const QString& format, QMimeData* mimeData)
{
    return CopyObjects<pyxa::FreeEmitterSystem>(model, kinds, format, mimeData);
}

bool CopyParticleSystems(const std::shared_ptr<TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                         QMimeData* mimeData)
{
    return CopyObjects<pyxa::ParticleSystem>(model, kinds, format, mimeData);
}

// The caller owns the returned object. Outside text editing it is never null, but it may hold no
// format at all when nothing that can be copied is selected.
QMimeData* CopyToClipboard(const std::shared_ptr<CompositionModel>& model)
{
    using namespace common;
    if (const std::shared_ptr<ledra::TextLayer> edited = EditedTextLayer(model))
        return TextTools::CreateTokensMimeData(edited->Text());
    // Must come before the copy functions, as they sort by the numbers assigned here.
    RenumberTree(*model);
    auto mimeData = std::make_unique<QMimeData>();
    const std::set<std::shared_ptr<ledra::AbstractLayer>> layers = SelectedLayers(*model);
    // A single layer is offered under this format in addition to the general layer format written
    // below; with two or more layers only the general one is present.
    if (layers.size() == 1)
        mimeData->setData(MimeFormat::SingleLayer(), [&layers] {
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << ClipboardUtilities::XmlText(**layers.begin());
            return bytes;
        }());
    // The || stops at the first kind that has something selected. With masks and forces selected,
    // only the masks are copied.
    if (CopyLayers(model, LayerKinds(), MimeFormat::CompositionLayer(), mimeData.get())
        || CopyMasks(model, {TypeMask}, MimeFormat::Mask(), mimeData.get())
        || CopyTrackers(model, {TypeTracker}, MimeFormat::Tracker(), mimeData.get()))
        return mimeData.release();
    if (CopyEffectInstancesOfType(model, TypeVisualEffect, MimeFormat::VisualEffectInstance(), mimeData.get())
        || CopyEffectInstancesOfType(model, TypeAudioEffect, MimeFormat::AudioEffectInstance(), mimeData.get())
        || CopyEffectInstancesOfType(model, TypeGeometryEffect, MimeFormat::GeometryInstance(), mimeData.get())
        || CopyEffectInstancesOfType(model, TypeBehaviorEffect, MimeFormat::BehaviorInstance(), mimeData.get())) {
        // Written only when effects were copied, so that the plug-ins they need can be read
        // without parsing the effects.
        WritePluginList(*model, mimeData.get());
        return mimeData.release();
    }
    // These kinds are tried only when no layer, mask, tracker or effect was copied.
    if (CopyModel3DInstances(model, {TypeModel3DInstance}, MimeFormat::ModelInstance(), mimeData.get())
        || CopyModel3DAnimationInstances(model, {TypeModel3DAnimationInstance}, MimeFormat::ModelAnimationInstance(),
                                         mimeData.get())
        || CopyForces(model, {TypeForce}, MimeFormat::Force(), mimeData.get())
        || CopyDeflectors(model, {TypeDeflector}, MimeFormat::Deflector(), mimeData.get())
        || CopyEmitterSystems(model, {TypeEmitter}, MimeFormat::RootEmitterSystem(), mimeData.get())
        || CopyMobileEmitterSystems(model, {TypeMobileEmitter}, MimeFormat::FreeEmitterSystem(), mimeData.get())
        || CopyParticleSystems(model, {TypeParticleSystem}, MimeFormat::ParticleSystem(), mimeData.get()))
        return mimeData.release();
    // Reached only when no object kind matched, so property rows and their key frames never mix
    // with copied objects.
    CopyProperties(model, mimeData.get(), true);
    return mimeData.release();
}

// Adds to the caller's mimeData and leaves out the mask shape paths. The tree is not renumbered
// here, so rows are sorted by the numbers they already have.
void CopyPropertyRows(const std::shared_ptr<common::TimelineModel>& model, QMimeData* mimeData)
{
    CopyProperties(model, mimeData, false);
}

// The caller owns the result. One call carries out at most one step: the first in the table that
// matches the selection.
QMimeData* CutToClipboard(const std::shared_ptr<CompositionModel>& model)
{
    if (const std::shared_ptr<ledra::TextLayer> edited = EditedTextLayer(model))
        return common::TextTools::CutText(model, edited->Text());
    for (const CutStep& step : CutSteps()) {
        if (ItemsOfTypes(model->Selection(), step.tested).isEmpty())
            continue;
        // Groups everything the removal pushes under the step's translated text. It must stay in
        // scope until RemoveSelectionOfKind has returned.
        const common::CommandTransaction transaction(model, Tr(step.text));
        // The copy has to come first, because it reads the selection and the objects that the next
        // line removes.
        std::unique_ptr<QMimeData> mimeData(CopyToClipboard(model));
        RemoveSelectionOfKind(model, step.removed);
        return mimeData.release();
    }
    // Nothing in the selection can be cut, for example when only property rows are selected. The
    // project stays unchanged and the caller gets an empty object instead of null.
    return new QMimeData;
}

} // namespace kesp::ui::composition::CompositionTools
