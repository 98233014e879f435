#include "composition/tools/CompositionTools.h"

#include "app/KespDocument.h"
#include "common/ClipboardUtilities.h"
#include "common/MimeFormat.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "text/TextTools.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QMimeData>
#include <QScopeGuard>
#include <QStringList>

#include <exception>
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

} // namespace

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
        PasteUtilities::PasteLayers(model, layers, selection);
    }
    if (!pasteError.isEmpty())
        WarningBox(MessageParent(model), Tr("One or more items could not be pasted: \n\n %1").arg(pasteError),
                   QMessageBox::Ok, QString());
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
    if (!mimeData)
        return;
    if (PasteLayerFormat(model, common::MimeFormat::CompositionLayer(), mimeData, selection))
        return;
    PastePropertyFormats(model, mimeData, selection);
}

} // namespace kesp::ui::composition::CompositionTools
