/*
 * Pastes property rows and motion paths from the clipboard onto the selected property rows, as a
 * single undoable step. The formats present are checked first, so a clipboard with none of them
 * opens no step and returns false. Each list is decoded by ReadObjects and passed straight to
 * PasteUtilities, which gets the caller's map for the rows it creates. An exception from reading
 * or pasting ends the work there, and its text is reported through WarnUnpasted.
 */
#include "composition/tools/CompositionTools.h"

#include "common/ClipboardUtilities.h"
#include "common/CommandTransaction.h"
#include "common/MimeFormat.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QMimeData>

#include <exception>
#include <stdexcept>

namespace kesp::ui::composition::CompositionTools {

namespace {

/// The objects of an object list under `format`, read by the list reader `read`.
template <class T, class Read>
QList<std::shared_ptr<T>> ReadObjects(const QMimeData& mimeData, const QString& format, Read read)
{
    QList<std::shared_ptr<T>> objects;
    const QByteArray bytes = mimeData.data(format);
    QDataStream stream(bytes);
    // An exception from read leaves before the return, so the objects decoded up to then are
    // dropped and nothing of that list is pasted.
    read(stream, objects);
    return objects;
}

} // namespace

bool PastePropertyFormats(const std::shared_ptr<common::TimelineModel>& model, const QMimeData* mimeData,
                          QHash<int, QList<qvtl::QvID>>& created)
{
    namespace MimeFormat = common::MimeFormat;
    if (!mimeData)
        return false;
    const bool properties = mimeData->hasFormat(MimeFormat::PropertyManager());
    const bool masks = mimeData->hasFormat(MimeFormat::MaskMotionPath());
    const bool curves = mimeData->hasFormat(MimeFormat::CurveMotionPath());
    if (!properties && !masks && !curves)
        return false;
    QString failure;
    try {
        const common::CommandTransaction step(model, QCoreApplication::translate("PasteUtilities", "Paste Properties"));
        const auto readPath = [](QDataStream& stream, QList<std::shared_ptr<ledra::MotionPath>>& paths) {
            common::ClipboardUtilities::ReadMotionPaths(stream, paths);
        };
        // The formats do not exclude each other: a clipboard with mask paths and properties gets
        // both pasted, in this order. A throw in an earlier one skips the later ones.
        if (masks)
            PasteUtilities::PasteMotionPath(
                model, ReadObjects<ledra::MotionPath>(*mimeData, MimeFormat::MaskMotionPath(), readPath), created);
        if (curves)
            PasteUtilities::PasteMotionPath(
                model, ReadObjects<ledra::MotionPath>(*mimeData, MimeFormat::CurveMotionPath(), readPath), created);
        if (properties) {
            const QList<std::shared_ptr<ledra::PropertyManager>> managers = ReadObjects<ledra::PropertyManager>(
                *mimeData, MimeFormat::PropertyManager(),
                [](QDataStream& stream, QList<std::shared_ptr<ledra::PropertyManager>>& read) {
                    common::ClipboardUtilities::ReadPropertyManagers(stream, read);
                });
            if (!managers.isEmpty())
                PasteUtilities::PasteProperties(model, managers, created);
        }
    } catch (const std::exception& error) {
        // The transaction was closed by unwinding before this handler runs, so the warning below
        // is shown outside the step.
        failure = QString::fromUtf8(error.what());
    }
    WarnUnpasted(model, failure);
    // True means that a format was present, also when its paste failed.
    return true;
}

} // namespace kesp::ui::composition::CompositionTools
