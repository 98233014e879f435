#include "composition/tools/CompositionTools.h"

#include "common/ClipboardUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataUtilities.h"
#include "common/MimeFormat.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/LayerFactory.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "text/TextTools.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QMimeData>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <stdexcept>

namespace kesp::ui::composition::CompositionTools {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

/// The paste operations ask and warn as the tools do.
void HandOverMessageFunctions()
{
    PasteUtilities::WarningBox = WarningBox;
    PasteUtilities::QuestionBox = QuestionBox;
}

/// Runs the list reader `read` on the payload, then `paste` with what it kept; a payload it could
/// not read entirely is reported after the paste of the rest.
void ReadAndPaste(const std::shared_ptr<CompositionModel>& model, const QByteArray& bytes,
                  const std::function<void(QDataStream&)>& read, const std::function<void()>& paste)
{
    QDataStream stream(bytes);
    QString pasteError;
    try {
        read(stream);
    } catch (const std::exception& error) {
        pasteError = QString::fromUtf8(error.what());
    }
    HandOverMessageFunctions();
    paste();
    WarnUnpasted(model, pasteError);
}

/// The objects of one object list of the clipboard, read by the list reader `read`, pasted by
/// `paste`; false when the clipboard does not hold the format.
template <class T, class Read, class Paste>
bool PasteObjectList(const std::shared_ptr<CompositionModel>& model, const QMimeData* mimeData, const QString& format,
                     Read read, Paste paste)
{
    if (!mimeData->hasFormat(format))
        return false;
    QList<std::shared_ptr<T>> objects;
    ReadAndPaste(
        model, mimeData->data(format), [&](QDataStream& stream) { read(stream, objects); }, [&] { paste(objects); });
    return true;
}

/// Reads an instance list with the object reader `readOne` under the list rule.
template <class T, class ReadOne>
void ReadInstances(QDataStream& stream, QList<std::shared_ptr<T>>& instances, ReadOne readOne)
{
    common::ClipboardUtilities::ReadList(stream, [&](QString& message) {
        if (std::shared_ptr<T> instance = readOne(message))
            instances.append(std::move(instance));
    });
}

/// Trackers and 3D model instances of the clipboard pasted onto the selected rows; false when
/// the clipboard holds none of them. Instances of models or animations no longer in the project
/// are told and left out.
bool PasteInstanceFormats(const std::shared_ptr<CompositionModel>& model, const QMimeData* mimeData,
                          QHash<int, QList<qvtl::QvID>>& selection)
{
    namespace MF = common::MimeFormat;
    using CU = common::ClipboardUtilities;
    if (PasteObjectList<ledra::Tracker>(
            model, mimeData, MF::Tracker(), [](QDataStream& stream, auto& list) { CU::ReadTrackers(stream, list); },
            [&](const QList<std::shared_ptr<ledra::Tracker>>& trackers) {
                const std::set<std::shared_ptr<ledra::Tracker>> set(trackers.begin(), trackers.end());
                PasteUtilities::PasteTrackers(model, set, selection);
            }))
        return true;
    if (!mimeData->hasFormat(MF::ModelInstance()) && !mimeData->hasFormat(MF::ModelAnimationInstance()))
        return false;
    const std::shared_ptr<common::KespDocument> document = model->Document();
    if (!document)
        return true;
    const CU::IdSet layers = common::DataUtilities::CompositionLayerSets(model->Composition()).first;
    return PasteObjectList<ledra::Model3DAssetInstance>(
               model, mimeData, MF::ModelInstance(),
               [&](QDataStream& stream, auto& list) {
                   ReadInstances(stream, list, [&](QString& message) {
                       return CU::ReadModel3DAssetInstance(*document, layers, stream, message);
                   });
               },
               [&](const auto& list) { PasteUtilities::PasteModel3DInstances(model, list, selection); })
        || PasteObjectList<ledra::Model3DAnimationAssetInstance>(
               model, mimeData, MF::ModelAnimationInstance(),
               [&](QDataStream& stream, auto& list) {
                   ReadInstances(stream, list, [&](QString& message) {
                       return CU::ReadModel3DAnimationAssetInstance(*document, stream, message);
                   });
               },
               [&](const auto& list) { PasteUtilities::PasteModel3DAnimationInstances(model, list, selection); });
}

/// Particle parts of the clipboard pasted onto the selected rows; false when the clipboard holds
/// none of them. They lose their picks of layers that are not in the shot.
bool PasteParticleFormats(const std::shared_ptr<CompositionModel>& model, const QMimeData* mimeData,
                          QHash<int, QList<qvtl::QvID>>& selection)
{
    namespace MF = common::MimeFormat;
    using CU = common::ClipboardUtilities;
    if (PasteObjectList<pyxa::Force>(
            model, mimeData, MF::Force(), [](QDataStream& stream, auto& list) { CU::ReadForces(stream, list); },
            [&](const auto& list) { PasteUtilities::PasteForces(model, list, selection); }))
        return true;
    const auto layers = common::DataUtilities::CompositionLayerSets(model->Composition()).first;
    if (PasteObjectList<pyxa::Deflector>(
            model, mimeData, MF::Deflector(),
            [&layers](QDataStream& stream, auto& list) { CU::ReadDeflectors(stream, layers, list); },
            [&](const auto& list) { PasteUtilities::PasteDeflectors(model, list, selection); }))
        return true;
    if (!mimeData->hasFormat(MF::RootEmitterSystem()) && !mimeData->hasFormat(MF::FreeEmitterSystem())
        && !mimeData->hasFormat(MF::ParticleSystem()))
        return false;
    const std::shared_ptr<common::KespDocument> document = model->Document();
    if (!document)
        return true;
    return PasteObjectList<pyxa::RootEmitterSystem>(
               model, mimeData, MF::RootEmitterSystem(),
               [&](QDataStream& stream, auto& list) { CU::ReadRootEmitterSystems(*document, stream, layers, list); },
               [&](const auto& list) { PasteUtilities::PasteEmitterSystems(model, list, selection); })
        || PasteObjectList<pyxa::FreeEmitterSystem>(
               model, mimeData, MF::FreeEmitterSystem(),
               [&](QDataStream& stream, auto& list) { CU::ReadFreeEmitterSystems(*document, stream, layers, list); },
               [&](const auto& list) { PasteUtilities::PasteMobileEmitterSystems(model, list, selection); })
        || PasteObjectList<pyxa::ParticleSystem>(
               model, mimeData, MF::ParticleSystem(),
               [&](QDataStream& stream, auto& list) { CU::ReadParticleSystems(*document, stream, layers, list); },
               [&](const auto& list) { PasteUtilities::PasteParticleSystems(model, list, selection); });
}

/// Copied masks onto the selected layers; false when the clipboard holds none.
bool PasteMaskFormat(const std::shared_ptr<CompositionModel>& model, const QMimeData* mimeData,
                     QHash<int, QList<qvtl::QvID>>& selection)
{
    if (!mimeData->hasFormat(common::MimeFormat::Mask()))
        return false;
    QString failure;
    const auto masks = common::ClipboardUtilities::ReadMasks(mimeData->data(common::MimeFormat::Mask()), failure);
    HandOverMessageFunctions();
    PasteUtilities::PasteMasks(model, masks, selection);
    WarnUnpasted(model, failure);
    return true;
}

/// The first of `formats` that the clipboard holds, its effects onto the selected layers as one
/// step named `step`; false when it holds none of them.
bool PasteEffectFormats(const std::shared_ptr<CompositionModel>& model, const QMimeData* mimeData,
                        std::initializer_list<QString> formats, const char* step,
                        QHash<int, QList<qvtl::QvID>>& selection)
{
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [mimeData](const QString& format) { return mimeData->hasFormat(format); });
    if (found == formats.end())
        return false;
    const std::shared_ptr<common::KespDocument> document = model->Document();
    if (!document)
        return true;
    QString failure;
    {
        const common::CommandTransaction transaction(model, Tr(step));
        const auto effects =
            common::ClipboardUtilities::ReadEffectInstances(*document, mimeData->data(*found), failure);
        PasteUtilities::PasteDazezov(model, model->Composition(), effects, selection);
    }
    WarnUnpasted(model, failure);
    return true;
}

} // namespace

void WarnUnpasted(const std::shared_ptr<common::CommonModel>& model, const QString& failure)
{
    if (!failure.isEmpty())
        WarningBox(MessageParent(model), Tr("One or more items could not be pasted: \n\n %1").arg(failure),
                   QMessageBox::Ok, QString());
}

bool PasteLayerFormat(const std::shared_ptr<CompositionModel>& model, const QString& format, const QMimeData* mimeData,
                      QHash<int, QList<qvtl::QvID>>& selection)
{
    if (!mimeData || !mimeData->hasFormat(format))
        return false;
    const QByteArray bytes = mimeData->data(format);
    QDataStream stream(bytes);
    const std::shared_ptr<common::KespDocument> document = model->Document();
    if (!document)
        return true;
    QList<std::shared_ptr<ledra::AbstractLayer>> layers;
    QString pasteError;
    try {
        common::ClipboardUtilities::ReadList(stream, [&](QString& message) {
            if (auto layer = common::ClipboardUtilities::ReadLayer(*document, stream, message))
                layers.append(std::move(layer));
        });
    } catch (const std::exception& error) {
        pasteError = QString::fromUtf8(error.what());
    }
    if (!layers.isEmpty()) {
        HandOverMessageFunctions();
        // The layers were just read for this paste: they are renewed in place, not copied.
        PasteUtilities::PasteLayers(model, layers, selection, PasteUtilities::LayersGiven::Taken);
    }
    WarnUnpasted(model, pasteError);
    return true;
}

void Paste(const std::shared_ptr<CompositionModel>& model, const QMimeData* mimeData)
{
    QHash<int, QList<qvtl::QvID>> selection;
    const auto show = qScopeGuard([&model, &selection] { SelectAndExpand(model, selection); });
    RenumberTree(*model);
    if (const std::shared_ptr<ledra::TextLayer> edited = EditedTextLayer(model)) {
        common::TextTools::PasteText(model, edited->Text(), mimeData);
        return;
    }
    if (!LayerFactory::CanCreateFromMimeData(model, mimeData))
        return;
    namespace MF = common::MimeFormat;
    // One kind is pasted: the first the clipboard holds in this order. Masks, effects and the
    // other parts go onto the selected rows; property rows and motion paths onto the selected
    // property rows.
    if (PasteLayerFormat(model, MF::CompositionLayer(), mimeData, selection)
        || PasteMaskFormat(model, mimeData, selection) || PasteInstanceFormats(model, mimeData, selection)
        || PasteEffectFormats(model, mimeData, {MF::VisualEffectInstance(), MF::AudioEffectInstance()},
                              QT_TRANSLATE_NOOP("CompositionTools", "Paste Effect(s)"), selection)
        || PasteEffectFormats(model, mimeData, {MF::GeometryInstance()},
                              QT_TRANSLATE_NOOP("CompositionTools", "Paste Geometry Effect(s)"), selection)
        || PasteEffectFormats(model, mimeData, {MF::BehaviorInstance()},
                              QT_TRANSLATE_NOOP("CompositionTools", "Paste Behavior Effect(s)"), selection)
        || PasteParticleFormats(model, mimeData, selection))
        return;
    PastePropertyFormats(model, mimeData, selection);
}

} // namespace kesp::ui::composition::CompositionTools
