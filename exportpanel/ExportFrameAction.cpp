/*
 * Exports the current frame of the project's active timeline as a still image and, if asked,
 * brings the file back into the project. Export runs the dialog, whose signal calls
 * ExportWithSettings; that renders into a buffer described by FrameRequestFor, stores it through
 * WriteImage and then pushes the import commands. WriteImage writes under a temporary name, and
 * Publish moves the finished file to its final one. Messages from the model only re-evaluate
 * whether the action is enabled, using the same timeline lookup as the export.
 */
#include "exportpanel/ExportFrameAction.h"

#include "commands/ClipCommands.h"
#include "commands/InsertFolderCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/InsertTrackCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvImageFileOpenEXR.h"
#include "exportpanel/ExportFrameDialog.h"
#include "exportpanel/ExportFrameDialogModel.h"
#include "projectio/MediaHandler.h"
#include "render/RenderManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace kesp::ui::exporter {

namespace {

constexpr int kTimelineKind = 11000;
constexpr int kTimelineId = 11001;

QString Tr(const char* text) { return QCoreApplication::translate("ExportFrameAction", text); }

// At most one of the two pointers is set, chosen by `kind`. Both stay null when the kind is
// another one or the object cannot be found, so users must test the pointers and not rely on
// `kind` alone.
struct ActiveTimeline {
    int kind = 0;
    qvtl::QvID id = qvtl::QvID::Null();
    std::shared_ptr<ledra::EditorSequence> sequence;
    std::shared_ptr<ledra::CompositionAsset> composition;
};

/// The project's active timeline; kind 0 when the metadata names none.
ActiveTimeline FindActiveTimeline(const std::shared_ptr<ledra::Project>& project)
{
    ActiveTimeline active;
    if (!project)
        return active;
    const auto& metadata = project->Metadata();
    const qvtl::QvID& owner = project->ID();
    // Both entries must be present; a project with only one of them counts as having no active
    // timeline.
    if (!metadata.HasIntegerValue(owner, kTimelineKind) || !metadata.HasQvIDValue(owner, kTimelineId))
        return active;
    active.id = metadata.QvIDValue(owner, kTimelineId);
    // Returning before `kind` is read keeps it at 0 whenever the ID is null.
    if (active.id == qvtl::QvID::Null())
        return active;
    active.kind = metadata.IntegerValue(owner, kTimelineKind);
    // A sequence is taken from the project directly, without looking up the ID. A composition is
    // looked up, and the cast gives null when the asset is of another type.
    if (active.kind == common::TypeSequence)
        active.sequence = project->Sequence();
    else if (active.kind == common::TypeCompositionAsset)
        active.composition = std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(active.id));
    return active;
}

// Shows the wait cursor for the length of a scope, so every early return restores it. Qt stacks
// override cursors and each set needs exactly one restore; a copy would restore twice, hence the
// deleted copy operations.
class OverrideCursor {
public:
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

// Order 2 is the one FrameRequestFor picks for RGBA; the other orders it uses have three channels.
int ChannelCount(int channelOrder) { return channelOrder == 2 ? 4 : 3; }

// Used both for the size of the render buffer and for the EXR row size, so the two stay in step.
int BytesPerChannel(int bitDepth) { return bitDepth == 1002 ? 4 : (bitDepth == 1001 ? 2 : 1); }

/// The 18-byte header and the pixels of an uncompressed true-colour TGA, rows top-down.
bool WriteTga(QIODevice& out, const glarn::FrameRequest& request)
{
    const int channels = ChannelCount(request.channelOrder);
    // Starts at zero, so the fields not set below say that there is no ID text, no colour map and
    // an origin of 0, 0.
    unsigned char header[18] = {};
    header[2] = 2;
    // Sizes are stored low byte first: a width of 1920 (0x0780) becomes 0x80, 0x07.
    header[12] = static_cast<unsigned char>(request.width & 0xFF);
    header[13] = static_cast<unsigned char>((request.width >> 8) & 0xFF);
    header[14] = static_cast<unsigned char>(request.height & 0xFF);
    header[15] = static_cast<unsigned char>((request.height >> 8) & 0xFF);
    header[16] = static_cast<unsigned char>(channels * 8);
    // 0x20 marks the first row as the top one; the 8 added for four channels is the number of
    // alpha bits.
    header[17] = channels == 4 ? 0x28 : 0x20;
    if (out.write(reinterpret_cast<const char*>(header), sizeof header) != qint64(sizeof header))
        return false;
    // Widened before multiplying, so large pictures do not overflow an int. The rows must be
    // packed without padding, as they are written in one piece.
    const qint64 bytes = qint64(request.width) * request.height * channels;
    return out.write(static_cast<const char*>(request.buffer), bytes) == bytes;
}

bool WriteQtImage(QIODevice& out, const ExportFrameSettings& settings, const glarn::FrameRequest& request)
{
    const int channels = ChannelCount(request.channelOrder);
    QImage::Format format = QImage::Format_RGB888;
    if (channels == 4)
        format = settings.format == ExportFrameSettings::Format_TIF ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_ARGB32;
    // The row size is given because QImage otherwise expects rows padded to four bytes: 101 RGB
    // pixels take 303 bytes here, not 304.
    const QImage image(static_cast<const uchar*>(request.buffer), request.width, request.height,
                       request.width * channels, format);
    const QByteArray name = ExportFrameSettings::Extension(settings.format).toLatin1();
    return image.save(&out, name.constData());
}

/// Moves the finished file `written` to `target`: over it with overwrite on, else to the first
/// free name from it. The name written, empty when the move failed (`written` is then removed).
QString Publish(const QString& written, const QString& target, bool overwrite)
{
    if (overwrite) {
        // std::rename serves here because QFile::rename refuses an existing target. On POSIX
        // systems it replaces the old file in one step.
        if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) == 0)
            return target;
        QFile::remove(written);
        return QString();
    }
    // QFile::rename never replaces a file: one that appeared meanwhile moves us to the next name.
    QString candidate = target;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        if (QFile::rename(written, candidate))
            return candidate;
        // A failed rename with the name still free has another cause, such as a folder that cannot
        // be written, so further names would not help.
        if (!QFileInfo::exists(candidate))
            break;
        candidate = ExportFrameDialogModel::FreePath(candidate);
    }
    QFile::remove(written);
    return QString();
}

} // namespace

struct ExportFrameAction::Private {
    // Set while the dialog's own event loop runs, so that triggering the action again does not
    // open a second dialog.
    bool exporting = false;
};

ExportFrameAction::ExportFrameAction(QWidget* parent)
    : QAction(QCoreApplication::translate("ExportFrameAction", "Export Frame..."), parent)
    , d(std::make_unique<Private>())
{
    // Disabled until a model is there and UpdateEnabled finds a timeline with content.
    setEnabled(false);
    connect(this, &QAction::triggered, this, &ExportFrameAction::Export);
}

ExportFrameAction::~ExportFrameAction() { Detach(); }

void ExportFrameAction::ModelChanged(const std::shared_ptr<common::CommonModel>&,
                                     const std::shared_ptr<common::CommonModel>&)
{
    UpdateEnabled();
}

void ExportFrameAction::OnMessage(const common::Message& message)
{
    // Only the messages that can change what the active timeline shows; every one re-checks
    // the active timeline itself, so a change elsewhere leaves the state as it is.
    switch (message.Type()) {
    case common::MsgFieldChange:
        // The casts in this function rely on Type() matching the message's class; nothing tests
        // that at run time.
        if (static_cast<const common::FieldChangeMsg&>(message).field == kTimelineKind)
            UpdateEnabled();
        break;
    case common::MsgInsert: {
        const int type = static_cast<const common::InsertMsg&>(message).type;
        if ((type >= 1500 && type <= 1507) || type == 1203 || type == 1204)
            UpdateEnabled();
        break;
    }
    case common::MsgRemove: {
        // Removal looks at the same types as insertion, since what fills a timeline can also empty
        // it. The two conditions must be changed together.
        const int type = static_cast<const common::RemoveMsg&>(message).type;
        if ((type >= 1500 && type <= 1507) || type == 1203 || type == 1204)
            UpdateEnabled();
        break;
    }
    default: break;
    }
}

void ExportFrameAction::UpdateEnabled()
{
    const auto model = Model();
    setEnabled(model && IsAvailable(model->Project()));
}

bool ExportFrameAction::IsAvailable(const std::shared_ptr<ledra::Project>& project, const qvtl::QvID* id)
{
    const ActiveTimeline active = FindActiveTimeline(project);
    // Covers a missing project as well, for which the lookup returns a null ID.
    if (active.id == qvtl::QvID::Null())
        return false;
    // With `id` given, the question becomes whether that very timeline is the active one and has
    // content.
    if (id && *id != active.id)
        return false;
    if (active.kind == common::TypeSequence)
        return active.sequence && !active.sequence->IsEmpty();
    if (active.kind == common::TypeCompositionAsset)
        return active.composition && !active.composition->Layers().IsEmpty();
    return false;
}

// Describes the picture to render and sizes `buffer` to hold it. The request keeps a bare pointer
// into `buffer`, so the caller must neither resize nor destroy it until the picture has been
// rendered and written.
glarn::FrameRequest ExportFrameAction::FrameRequestFor(const ExportFrameSettings& settings, int width, int height,
                                                       std::vector<std::uint8_t>& buffer)
{
    glarn::FrameRequest request;
    const bool exr = settings.format == ExportFrameSettings::Format_EXR;
    // Only EXR keeps a float depth, held to the two known codes: 1000 becomes 1001 and anything
    // above 1002 becomes 1002. Other formats are rendered with 8 bits whatever the setting says.
    request.bitDepth = exr ? std::min(std::max(settings.colorBitDepth, 1001), 1002) : 1000;
    // Without alpha the order follows the code that stores the pixels: 1 for those WriteQtImage
    // reads as RGB888, and 0 for EXR and for TGA, whose pixels are stored blue first.
    if (settings.channels == 1)
        request.channelOrder = 2;
    else
        request.channelOrder = settings.format == ExportFrameSettings::Format_TGA || exr ? 0 : 1;
    request.opaque = settings.channels != 1;
    request.premultiplied = settings.alphaMode == 1;
    // Drawn at the file's depth over black: opaque for RGB, transparent where nothing covers for
    // RGBA (the shot has no background of its own).
    request.options.bitDepth = request.bitDepth;
    request.options.backgroundColor = {0.0f, 0.0f, 0.0f, request.opaque ? 1.0f : 0.0f};
    request.linear = settings.linearColor;
    request.scaleMode = 2;
    request.reserved = 0;
    request.width = width;
    request.height = height;
    const std::uint64_t bytes = glarn::Glarn::FrameBufferSize(width, height, request.channelOrder)
        * std::uint64_t(BytesPerChannel(request.bitDepth));
    buffer.assign(std::size_t(bytes), 0);
    request.bufferSize = buffer.size();
    // A null pointer stands for an empty buffer; ExportWithSettings then skips the rendering, and
    // WriteImage refuses such a request.
    request.buffer = buffer.empty() ? nullptr : buffer.data();
    return request;
}

// Returns the path really written, which differs from `outputPath` when overwriting is off and the
// name was taken. An empty string means failure.
QString ExportFrameAction::WriteImage(const ExportFrameSettings& settings, const glarn::FrameRequest& request)
{
    if (!request.buffer || request.width <= 0 || request.height <= 0 || settings.outputPath.isEmpty())
        return QString();
    const QFileInfo target(settings.outputPath);
    // No folder is made here; ExportWithSettings does that before calling.
    if (!target.absoluteDir().exists())
        return QString();
    // Written beside the target under a name of its own first, so that a failed write never
    // touches the file it would replace.
    const QString suffix = target.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + target.completeSuffix();
    QFile written;
    // "shot.v2.png" is first written under a name such as "shot.writing-1a2b3c.v2.png". Beside the
    // target it lies in the same folder, so the final move is a plain rename.
    for (int attempt = 0; attempt < 100 && !written.isOpen(); ++attempt) {
        written.setFileName(target.absolutePath() + QLatin1Char('/') + target.baseName() + QStringLiteral(".writing-")
                            + QString::number(QRandomGenerator::global()->generate(), 16) + suffix);
        // NewOnly makes the open fail on an existing file, so a name in use is never taken over.
        // That failure is an OpenError and leads to another random name; other errors end the
        // attempts.
        if (!written.open(QIODevice::WriteOnly | QIODevice::NewOnly) && written.error() != QFileDevice::OpenError)
            break;
    }
    if (!written.isOpen())
        return QString();
    bool ok = false;
    switch (settings.format) {
    // Written data may still sit in QFile's buffer, so a full disk may show only at the flush,
    // which therefore counts towards success.
    case ExportFrameSettings::Format_TGA: ok = WriteTga(written, request) && written.flush(); break;
    case ExportFrameSettings::Format_EXR: {
        // The data type has to match the depth the buffer was rendered at, as the row size below
        // does.
        const int dataType = request.bitDepth == 1002 ? 60 : 50;
        constexpr int kCompression = 1;
        // Leaving the switch here keeps `ok` false, so the empty temporary file is removed below.
        if (!tso::media::QvImageFileOpenEXR::CodecSupportsDataType(dataType, kCompression))
            break;
        const std::size_t rowBytes =
            std::size_t(request.width) * ChannelCount(request.channelOrder) * BytesPerChannel(request.bitDepth);
        // The EXR writer opens the file by name, so this handle is closed first; the file itself
        // stays and keeps the name taken.
        written.close();
        ok = tso::media::QvImageFileOpenEXR::CompressToFile(request.width, request.height, 1.0f, request.channelOrder,
                                                            dataType, settings.linearColor ? 0 : 2, request.buffer,
                                                            rowBytes, written.fileName().toStdWString(), kCompression)
            == 0;
        break;
    }
    default: ok = WriteQtImage(written, settings, request) && written.flush(); break;
    }
    written.close();
    // The error is read after closing, so trouble at that point counts too. Until Publish runs the
    // target has not been touched, and removing the temporary file undoes the attempt.
    if (!ok || written.error() != QFileDevice::NoError) {
        QFile::remove(written.fileName());
        return QString();
    }
    return Publish(written.fileName(), target.absoluteFilePath(), settings.overwrite);
}

void ExportFrameAction::Export()
{
    const auto model = Model();
    if (!model || d->exporting)
        return;
    const auto document = model->Document();
    if (!document)
        return;
    const ActiveTimeline active = FindActiveTimeline(document->Project());
    QWidget* parent = parentWidget() ? parentWidget()->window() : nullptr;
    // The dialog can be destroyed while exec() is running, for instance together with its parent.
    // QPointer then turns null, and the test after exec() keeps a deleted dialog from being used.
    QPointer<ExportFrameDialog> dialog;
    if (active.kind == common::TypeSequence && active.sequence)
        dialog = new ExportFrameDialog(document, active.sequence, parent);
    else if (active.kind == common::TypeCompositionAsset && active.composition)
        dialog = new ExportFrameDialog(document, active.composition, parent);
    else
        return;
    // The export runs from this signal while the dialog is still open. The `exporting` flag does
    // not block it, as only Export tests that flag.
    connect(dialog.data(), &ExportFrameDialog::ExportFrame, this, &ExportFrameAction::ExportWithSettings);
    d->exporting = true;
    dialog->exec();
    d->exporting = false;
    if (dialog)
        dialog->deleteLater();
}

bool ExportFrameAction::ExportWithSettings(const ExportFrameSettings& settings)
{
    const auto model = Model();
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return false;
    const auto project = document->Project();
    // Looked up again rather than taken from the dialog, so the export follows the timeline that
    // is active at this moment.
    const ActiveTimeline active = FindActiveTimeline(project);
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    OverrideCursor busy;

    // Without a timeline these stay 0 and neither render call is made, so the function ends in the
    // same message as a failed render.
    int frame = 0;
    int width = 0;
    int height = 0;
    if (active.sequence) {
        frame = active.sequence->CurrentFrame();
        width = active.sequence->Settings().Width();
        height = active.sequence->Settings().Height();
    } else if (active.composition) {
        frame = active.composition->CurrentFrame();
        width = active.composition->Settings().Width();
        height = active.composition->Settings().Height();
    }
    std::vector<std::uint8_t> buffer;
    const glarn::FrameRequest request = FrameRequestFor(settings, width, height, buffer);
    bool rendered = false;
    if (const auto& renderManager = document->RenderManager(); renderManager && request.buffer) {
        if (active.sequence)
            rendered = renderManager->RenderSequenceSnapshot(active.sequence, frame, request) == 0;
        else if (active.composition)
            rendered = renderManager->RenderCompositionSnapshot(active.composition, frame, request) == 0;
    }
    // A folder that is not there yet (the pictures folder of a new home, one typed in the
    // dialog) is made for the frame.
    if (rendered && !settings.outputPath.isEmpty())
        QDir().mkpath(QFileInfo(settings.outputPath).absolutePath());
    // The import below must use this name and not `outputPath`, since the file may have moved to
    // the next free name.
    const QString written = rendered ? WriteImage(settings, request) : QString();
    if (written.isEmpty()) {
        QMessageBox::critical(window, QString(), Tr("The frame could not be exported."), QMessageBox::Ok);
        return false;
    }
    // 0 stops after the file is written; 2 and 3 also place the picture on the timeline, and other
    // values only add it to the project's assets.
    if (settings.reimport == 0)
        return true;

    // Opened only once the file exists, so a failed export pushes no command. It lives until the
    // function returns and thus spans every command pushed below.
    common::CommandTransaction transaction(model, Tr("Import Frame"));
    // The bin folder of exported frames, found again by its stored identifier.
    const QString kOptions = QStringLiteral("Options");
    const QString kFolderKey = QStringLiteral("ExportFrameBinFolderID");
    std::shared_ptr<ledra::BinFolder> folder;
    const QString storedId = common::KespUserPref::Value(kOptions, kFolderKey, QString()).toString();
    if (!storedId.isEmpty()) {
        // Stored text that is no valid ID can make the constructor throw; it is then treated like
        // a folder that was not found.
        try {
            const qvtl::QvID id(storedId.toLatin1().constData());
            if (id != qvtl::QvID::Null())
                folder = project->Bin()->FindFolderByID(id);
        } catch (const std::runtime_error&) {
            folder.reset();
        }
    }
    // The ID is kept in the user's preferences, not in the project. A project without that folder
    // gets a new one, whose ID replaces the stored one.
    if (!folder) {
        folder = ledra::BinFolder::Create(Tr("Frames").toStdWString());
        common::KespUserPref::SetValue(kOptions, kFolderKey, QString::fromStdString(folder->ID().ToStdString()));
        common::CommonModel::Push(model, new common::InsertFolderCmd(model, folder, nullptr, 0));
    }

    // The assets are compared by exact text, so the path has to be in the same native form in
    // which it is given to ImageAsset::Create below.
    const std::wstring path = QDir::toNativeSeparators(written).toStdWString();
    std::shared_ptr<ledra::ImageAsset> image;
    // The search runs to the end, so of several assets with this path the last one is used.
    for (const auto& asset : project->Assets().GetByType(ledra::AssetType_Image)) {
        auto candidate = std::static_pointer_cast<ledra::ImageAsset>(asset);
        if (candidate->Filename() == path)
            image = candidate;
    }
    // An asset for this path exists already when an earlier export was overwritten. It is put to
    // sleep and woken again instead of being registered a second time, and listeners are told only
    // after that.
    if (image) {
        if (const auto& handler = document->MediaHandler()) {
            handler->SleepAsset(image, true);
            handler->WakeAsset(image);
        }
        common::FieldChangeMsg changed;
        changed.type = 1402;
        changed.id = image->ID();
        changed.object = std::static_pointer_cast<ledra::AbstractAsset>(image);
        changed.field = 2501;
        model->Notify(changed);
    } else {
        image = ledra::ImageAsset::Create(path);
        common::AssetUtilities::RegisterAsset(model, folder, image, 1, 1);
        // False here means that the import failed; the exported file stays on disk.
        if (image->Status() != ledra::ImageAsset::Status_Found) {
            QMessageBox::critical(window, QString(), Tr("The frame could not be imported."), QMessageBox::Ok);
            return false;
        }
    }

    if (settings.reimport != 2 && settings.reimport != 3)
        return true;
    // 2 uses the user's default image length and 3 a single frame. The end is passed as start plus
    // length, so one frame at 120 gives 120 and 121.
    const int length = settings.reimport == 2 ? common::KespUserPref::SequenceObjectDefaultImageLength() : 1;
    if (active.sequence) {
        const auto& tracks = active.sequence->VideoTracks();
        // The last track takes the picture unless an object already covers the current frame
        // there. Otherwise a new track is inserted behind it: with three tracks, at index 3.
        std::shared_ptr<ledra::VideoTrack> track = tracks.empty() ? nullptr : tracks.back();
        if (!track || track->Objects().FindOnFrame(frame)) {
            track = ledra::VideoTrack::Create(active.sequence, Tr("Frame").toStdWString());
            common::CommonModel::Push(model, new common::InsertTrackCmd(model, track, active.sequence, tracks.size()));
        }
        common::CommonModel::Push(
            model,
            new common::InsertObjectCmd(model, ledra::AssetVisualObject::Create(image), track, frame, frame + length));
    } else if (active.composition) {
        // A composition gets a new layer for each picture, at index 0, so no search for a free
        // place is needed.
        auto layer = ledra::AssetLayer::Create(image->ID(), image->Name(), frame, frame + length, true, false);
        common::CommonModel::Push(model, new common::InsertLayerCmd(model, layer, active.composition, 0));
    }
    return true;
}

} // namespace kesp::ui::exporter
