/*
 * Turns a button click or a drop into new composite shots, registers them in the project and asks
 * for their panels to be opened. The buttons and the drop handler meet in OpenCompositeShots,
 * which queues the shots' identifiers for the next pass of the event loop. A drag is judged once,
 * on entry, and the files or assets it yields wait in the private state until the drop reads them.
 * Work that needs a project gives up silently when the model is gone, is not a media model or has
 * no current project; exceptions caught in the handlers end in a warning box.
 */
#include "shell/StartPanelWidget.h"

#include "common/AssetInfo.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/pyxa/Pyxa.h"
#include "media/CompositionSettingsDialog.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "platform/KnownFolders.h"
#include "projectio/FileUtilities.h"
#include "projectio/ImageSequenceHelper.h"
#include "projectio/KespFileFilter.h"
#include "projectio/MediaHandler.h"
#include "projectio/PresetUtilities.h"
#include "widgets/AsyncProgressDialog.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <exception>

namespace kesp::ui::common {

namespace {

// Settings group and key of the folder last used for importing footage. ImportFootage both reads
// and writes it, so the two uses must keep the same pair.
const char kRecentGroup[] = "RecentFolders";
const char kRecentKey[] = "AddMedia";

QString Tr(const char* text) { return QCoreApplication::translate("StartPanelWidget", text); }

// The format name ends in the application version, so a drag that carries another version string
// does not match and falls through to the other formats.
QString Effect3DFormat()
{
    return QStringLiteral("application/kesp-effects-resource-effect3d-") + QCoreApplication::applicationVersion();
}

QString Preset3DFormat()
{
    return QStringLiteral("application/kesp-effects-resource-preset3d-") + QCoreApplication::applicationVersion();
}

/// The one string a data stream of the effects browser's drag holds.
QString StreamedString(const QByteArray& payload)
{
    // A truncated payload raises no exception here: QDataStream records the failure in its status
    // and leaves the string empty, so callers have to cope with an empty result.
    QDataStream stream(payload);
    QString text;
    stream >> text;
    return text;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text, const char* style, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("special-style", QLatin1String(style));
    button->setProperty("icon-image", QLatin1String(icon));
    return button;
}

} // namespace

struct StartPanelWidget::Private {
    std::weak_ptr<CommonModel> model;
    QToolButton* toolButtonNewComp = nullptr;
    QToolButton* toolButtonNewCompsFromMedia = nullptr;
    // What the current drag would import: filled by dragEnterEvent, read by dropEvent, emptied on
    // the next entry or when the drag leaves.
    QStringList mediaFiles;
    QStringList imageFiles;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> draggedAssets;

    // Null both when the model has been destroyed and when it is a CommonModel of another kind, so
    // callers need a single check.
    std::shared_ptr<media::MediaModel> MediaModel() const
    {
        return std::dynamic_pointer_cast<media::MediaModel>(model.lock());
    }
    void ClearDrag()
    {
        mediaFiles.clear();
        imageFiles.clear();
        draggedAssets.clear();
    }
};

StartPanelWidget::StartPanelWidget(const std::shared_ptr<CommonModel>& model, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("StartPanelWidget"));
    resize(662, 451);
    d->model = model;
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    d->toolButtonNewComp = MakeButton(this, "toolButtonNewComp", Tr("New Composite Shot"), "new-composite-shot-button",
                                      "new-composite-shot");
    d->toolButtonNewCompsFromMedia =
        MakeButton(this, "toolButtonNewCompsFromMedia", Tr("New Composite Shots\nFrom Footage"),
                   "new-composite-shot-from-clip-button", "new-composite-shot-from-clip");
    grid->addItem(new QSpacerItem(20, 67, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 3);
    grid->addItem(new QSpacerItem(101, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0, 1, 2);
    grid->addWidget(d->toolButtonNewComp, 1, 2);
    grid->addItem(new QSpacerItem(50, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 3);
    grid->addWidget(d->toolButtonNewCompsFromMedia, 1, 4);
    grid->addItem(new QSpacerItem(101, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 5, 1, 2);
    grid->addItem(new QSpacerItem(20, 67, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 3);

    connect(d->toolButtonNewComp, &QToolButton::clicked, this, &StartPanelWidget::NewCompositeShot);
    connect(d->toolButtonNewCompsFromMedia, &QToolButton::clicked, this,
            &StartPanelWidget::NewCompositeShotsFromFootage);
    setAcceptDrops(true);
    setProperty("accept-drop", false);
}

// Defined here because unique_ptr needs the complete Private type to delete it, and the header
// only declares that type.
StartPanelWidget::~StartPanelWidget() = default;

namespace {

/// Shows what went wrong in a handler; what was done before stays.
void Warn(QWidget* parent, const std::exception& error)
{
    QMessageBox::warning(parent ? parent->window() : nullptr, QCoreApplication::applicationName(),
                         QString::fromLocal8Bit(error.what()));
}

void SetAcceptDrop(QWidget* widget, bool accepted)
{
    // A changed dynamic property does not restyle a widget by itself; polishing again makes the
    // style take the new value into account.
    widget->setProperty("accept-drop", accepted);
    widget->style()->polish(widget);
}

/// The frame rate of the project's editing sequence.
double SequenceFrameRate(const ledra::Project& project)
{
    const auto& sequence = project.Sequence();
    // A missing sequence counts as 0.0, and a rate that is not positive becomes 30, so the caller
    // gets a positive rate: 0.0 gives 30, 25.0 stays 25.
    const double rate = sequence ? sequence->Settings().FrameRate() : 0.0;
    return rate > 0.0 ? rate : 30.0;
}

/// The assets of still-image files, in order: a sequence for the first file of each group
/// (later members give nothing), a lone image otherwise.
void AppendImageAssets(const QStringList& files, const std::vector<QStringList>& groups,
                       const std::shared_ptr<ledra::MediaManager>& manager, double frameRate,
                       std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    // With files a1, a2 and b, where a1 and a2 form one group, a1 adds a sequence, a2 adds nothing
    // and b adds a lone image, so two assets result.
    for (const QString& path : files) {
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const QStringList& members) { return members.contains(path); });
        if (group == groups.end()) {
            assets.push_back(ledra::ImageAsset::Create(QFileInfo(path).absoluteFilePath().toStdWString()));
            continue;
        }
        // Paths are compared as exact strings, so the files and the groups have to spell them
        // alike. A group whose first member is not among the files adds nothing.
        if (group->first() != path)
            continue;
        QString first = QDir::toNativeSeparators(group->first());
        QString last = QDir::toNativeSeparators(group->last());
        // A group of one names just one member of a sequence: the first file is looked up from
        // that member, and the last name is passed on empty.
        if (group->size() == 1) {
            first = QDir::toNativeSeparators(ImageSequenceHelper::FirstSequenceFile(path));
            last.clear();
        }
        auto sequence = manager ? manager->CreateImageSequence(first.toStdWString(), last.toStdWString(), frameRate)
                                : ledra::MediaAsset::Create(first.toStdWString(), last.toStdWString());
        sequence->Reload(ledra::MediaAsset::ReloadOption_Reopen);
        assets.push_back(sequence);
    }
}

std::shared_ptr<ledra::AbstractAsset> MediaFileAsset(const QString& path,
                                                     const std::shared_ptr<ledra::MediaManager>& manager)
{
    auto asset = ledra::MediaAsset::Create(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString());
    asset->SetMediaManager(manager);
    asset->Reload(ledra::MediaAsset::ReloadOption_Reopen);
    return asset;
}

} // namespace

void StartPanelWidget::NewCompositeShot()
{
    const auto model = d->MediaModel();
    if (!model || !model->CurrentProject())
        return;
    try {
        const auto shot = RunNewCompositeShotDialog();
        if (!shot)
            return;
        AssetUtilities::RegisterAsset(model, nullptr, shot, 1, 1);
        OpenCompositeShots({shot}, this);
    } catch (const std::exception& error) {
        Warn(this, error);
    }
}

std::shared_ptr<ledra::CompositionAsset> StartPanelWidget::RunNewCompositeShotDialog()
{
    const auto model = d->MediaModel();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project)
        return nullptr;
    // Stays null unless the dialog emits CommitData, which is how a cancelled dialog is told
    // apart. If the signal comes more than once, the last shot wins.
    std::shared_ptr<ledra::CompositionAsset> built;
    auto* dialog = new media::CompositionSettingsDialog(project, nullptr, false, window());
    // The slot writes into a local by reference. That relies on exec() blocking until the dialog
    // is closed; a dialog shown without blocking would need another way to hand over the shot.
    connect(dialog, &media::CompositionSettingsDialog::CommitData, this,
            [&](const CompositionAssetInfo& info) { built = BuildCompositeShot(info); });
    dialog->exec();
    return built;
}

// Only the duration goes into the settings the shot is created with; the dialog's info is applied
// afterwards, with a null project when the model is gone or has none.
std::shared_ptr<ledra::CompositionAsset> StartPanelWidget::BuildCompositeShot(const CompositionAssetInfo& info) const
{
    ledra::AudioVideoSettings settings;
    settings.SetFrameCount(info.duration);
    auto shot = ledra::CompositionAsset::Create(info.name, settings);
    const auto model = d->MediaModel();
    media::MediaCommon::ApplyCompositionAssetInfo(model ? model->CurrentProject() : nullptr, shot, info);
    return shot;
}

void StartPanelWidget::NewCompositeShotsFromFootage()
{
    const auto model = d->MediaModel();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project)
        return;
    try {
        const auto assets = ImportFootage(project->MediaManager(), SequenceFrameRate(*project), this);
        if (!assets.empty())
            OpenCompositeShots(CreateCompositeShots(assets, this), this);
    } catch (const std::exception& error) {
        Warn(this, error);
    }
}

std::vector<std::shared_ptr<ledra::AbstractAsset>> StartPanelWidget::ImportFootage(
    const std::shared_ptr<ledra::MediaManager>& manager, double frameRate, QWidget* parent)
{
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    const auto model = d->MediaModel();
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return assets;
    const int edition = document->ProductEdition();
    // Reads the folder stored by an earlier import and passes the desktop along as the
    // alternative. The key comes first in this call, the group first in SetValue below.
    const QString folder =
        FileUtilities::TemporarySavePath(QLatin1String(kRecentKey), QLatin1String(kRecentGroup),
                                         platform::KnownFolders::Path(platform::KnownFolder::Desktop));
    QString selected = KespFileFilter::AllSupportedMedia(edition);
    const QStringList files = QFileDialog::getOpenFileNames(parent, Tr("Import File"), folder,
                                                            KespFileFilter::ImageFilesFilter(edition), &selected);
    if (files.isEmpty())
        return assets;
    KespUserPref::SetValue(QLatin1String(kRecentGroup), QLatin1String(kRecentKey),
                           QFileInfo(files.first()).absolutePath());
    // Resolved once for the whole pick, so that members of a sequence are seen together; the loop
    // then hands in one file at a time against these same groups.
    const auto groups = ImageSequenceHelper::ResolveImportFiles(files, parent, true);
    const QStringList compositeShots = KespFileFilter::CompositeShotFormats(edition);
    const QStringList images = KespFileFilter::ImageFormats();
    for (const QString& path : files) {
        const QFileInfo info(path);
        // Files that vanished since the pick and composite shot files are passed over without a
        // message. Suffixes are compared without case, so PNG and png are treated alike.
        if (!info.exists() || compositeShots.contains(info.suffix(), Qt::CaseInsensitive))
            continue;
        if (images.contains(info.suffix(), Qt::CaseInsensitive))
            AppendImageAssets({path}, groups, manager, frameRate, assets);
        else
            assets.push_back(MediaFileAsset(path, manager));
    }
    return assets;
}

// Works in two stages: a job behind the progress dialog collects the usable assets, then
// registering and shot making happen here after exec() returns, inside one transaction. The job
// gets both asset lists by reference, so this function relies on exec() not returning while the
// job still uses them.
std::vector<std::shared_ptr<ledra::CompositionAsset>> StartPanelWidget::CreateCompositeShots(
    const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets, QWidget* parent)
{
    const auto model = d->MediaModel();
    const auto document = model ? model->Document() : nullptr;
    if (!document || assets.empty())
        return {};
    const std::shared_ptr<MediaHandler> handler = document->MediaHandler();
    std::vector<std::shared_ptr<ledra::AbstractAsset>> loaded;
    auto* dialog = new AsyncProgressDialog(Tr("Create Composite Shots"), 0, parent ? parent->window() : nullptr);
    QPointer<AsyncProgressDialog> guard(dialog);
    dialog->Start([dialog, handler, &assets, &loaded] {
        emit dialog->SetProgressMax(100);
        emit dialog->SetProgressValue(0);
        emit dialog->SetProgressDescription(Tr("Loading Media..."));
        const float total = static_cast<float>(assets.size());
        int done = 0;
        for (const auto& asset : assets) {
            // A cancel stops between two assets; those already collected go on to become composite
            // shots.
            if (dialog->IsCancelled())
                break;
            if (asset->Type() == ledra::AssetType_Media) {
                emit dialog->SetProgressDescription(
                    Tr("Loading Media File '%1'").arg(QString::fromStdWString(asset->Name())));
                if (handler)
                    handler->SetVFRCacheFile(std::static_pointer_cast<ledra::MediaAsset>(asset));
            }
            if (asset->IsOffline())
                continue;
            loaded.push_back(asset);
            // Offline assets are not counted, so the bar may stop short: with four assets of which
            // one is offline it ends at 3 / 4 * 100 = 75.
            ++done;
            emit dialog->SetProgressValue(static_cast<int>(static_cast<float>(done) / total * 100.0f));
        }
    });
    dialog->exec();

    // One step: the sources, then a composite shot of each.
    CommandTransaction transaction(model, Tr("Make Composite Shots"));
    // The sources are registered before composite shots are made of them, both while the
    // transaction is open.
    for (const auto& asset : loaded)
        AssetUtilities::RegisterAsset(model, nullptr, asset, 1, 1);
    // The result is built before the transaction is destroyed, so the shots fall into the same
    // step; callers open the panels only afterwards.
    return media::MediaCommon::MakeCompositeShots(model, loaded, false);
}

void StartPanelWidget::OpenCompositeShots(const std::vector<std::shared_ptr<ledra::CompositionAsset>>& shots,
                                          QObject* context)
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (shots.empty() || !document || !context)
        return;
    std::vector<qvtl::QvID> ids;
    for (const auto& shot : shots)
        ids.push_back(shot->ID());
    // The zero timeout puts the signals behind the caller's remaining work, and so after the
    // transaction that made the shots has closed. Only identifiers are captured, so the timer does
    // not keep the shots alive.
    QTimer::singleShot(0, context, [ids, controller = document->SignalSlotController()] {
        if (!controller)
            return;
        for (const auto& id : ids)
            emit controller->SignalOpenComposition(id, -100.0);
    });
}

// Sorts a drag into one of three cases, tested in this order: a 3D effect or preset, dragged
// assets, local files. The first matching format decides, so an asset drag with nothing usable is
// refused even when it also carries URLs.
void StartPanelWidget::dragEnterEvent(QDragEnterEvent* event)
{
    d->ClearDrag();
    const QMimeData* mime = event->mimeData();
    if (!mime)
        return;
    const auto model = d->MediaModel();
    const auto project = model ? model->CurrentProject() : nullptr;
    const auto document = model ? model->Document() : nullptr;
    bool accepted = false;
    if (mime->hasFormat(Effect3DFormat()) || mime->hasFormat(Preset3DFormat())) {
        // Accepted on the format alone; the payload is first read in dropEvent.
        accepted = true;
    } else if (mime->hasFormat(media::MediaCommon::MediaTreeFormat())
               || mime->hasFormat(media::MediaCommon::TrimmerFormat())) {
        const bool bin = mime->hasFormat(media::MediaCommon::MediaTreeFormat());
        try {
            if (project)
                for (const auto& asset : media::MediaCommon::ReadDraggedAssets(*project, mime)) {
                    const int kind = asset->Type();
                    // The bin test is a range over the enum, so it relies on the order of the
                    // AssetType values: a type placed between Media and Model3D would be accepted
                    // too. From the trimmer only media and images are taken.
                    const bool takes = bin ? kind >= ledra::AssetType_Media && kind <= ledra::AssetType_Model3D
                                           : kind == ledra::AssetType_Media || kind == ledra::AssetType_Image;
                    if (takes && !asset->IsOffline())
                        d->draggedAssets.push_back(asset);
                }
        } catch (const std::exception&) {
            // "Asset not found." or a damaged payload: this drag makes nothing.
            d->draggedAssets.clear();
        }
        accepted = !d->draggedAssets.empty();
    } else if (mime->hasUrls() && document) {
        const int edition = document->ProductEdition();
        const QStringList mediaFormats = KespFileFilter::MediaFormats(edition);
        const QStringList imageFormats = KespFileFilter::ImageFormats();
        const QStringList compositeShots = KespFileFilter::CompositeShotFormats(edition);
        for (const QUrl& url : mime->urls()) {
            if (!url.isLocalFile())
                continue;
            const QFileInfo info(url.toLocalFile());
            const QString suffix = info.suffix();
            // The media list is the gate for images as well: an image suffix that MediaFormats
            // lacks for this edition is refused even if ImageFormats has it.
            if (!mediaFormats.contains(suffix, Qt::CaseInsensitive)
                || compositeShots.contains(suffix, Qt::CaseInsensitive))
                continue;
            (imageFormats.contains(suffix, Qt::CaseInsensitive) ? d->imageFiles : d->mediaFiles)
                << info.absoluteFilePath();
        }
        accepted = !d->mediaFiles.isEmpty() || !d->imageFiles.isEmpty();
    }
    // Qt delivers no drop for a drag that was not accepted, so this decides whether dropEvent is
    // reached at all.
    if (accepted)
        event->acceptProposedAction();
    SetAcceptDrop(this, accepted);
}

void StartPanelWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    d->ClearDrag();
    SetAcceptDrop(this, false);
    QWidget::dragLeaveEvent(event);
}

void StartPanelWidget::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight is switched off here.
    SetAcceptDrop(this, false);
    const QMimeData* mime = event->mimeData();
    if (!mime)
        return;
    event->acceptProposedAction();
    const auto model = d->MediaModel();
    const auto project = model ? model->CurrentProject() : nullptr;
    const auto document = model ? model->Document() : nullptr;
    if (!project || !document)
        return;
    try {
        const bool effect = mime->hasFormat(Effect3DFormat());
        if (effect || mime->hasFormat(Preset3DFormat())) {
            // The effect is known before anything is asked: a damaged identifier makes nothing.
            qvtl::QvID effectId = qvtl::QvID::Null();
            if (effect) {
                try {
                    effectId = qvtl::QvID(StreamedString(mime->data(Effect3DFormat())).toStdString().c_str());
                } catch (const std::exception&) {
                    return;
                }
                // An identifier that parses but has no effect name ends the drop before the user
                // is asked for any settings.
                if (pyxa::Pyxa::Effect3DName(effectId).empty())
                    return;
            }
            const auto shot = RunNewCompositeShotDialog();
            if (!shot)
                return;
            const ledra::AudioVideoSettings& settings = shot->Settings();
            // The layer's width is the shot's width stretched by the pixel aspect ratio and cut to
            // a whole number: 1441 at a ratio of 1.5 gives 2161.5, then 2161. A ratio of 1.0
            // leaves the width as it is.
            const int width = static_cast<int>(std::trunc(settings.PixelAspectRatioValue() * settings.Width()));
            std::shared_ptr<ledra::AbstractLayer> layer;
            if (effect)
                layer = pyxa::Pyxa::CreateEffect3DLayer(effectId, nullptr, width, settings.Height());
            else if (PresetUtilities::ApplyPresetFile(StreamedString(mime->data(Preset3DFormat())),
                                                      document->PluginManager(), width, settings.Height(), layer)
                     != 1000)
                return; // a preset that cannot be used leaves the project as it was
            // Null when the effect could not be turned into a layer or the preset filled none; the
            // new shot is then dropped unregistered.
            if (!layer)
                return;
            // The layer spans the whole shot. It is tied to its parent and inserted before the
            // shot is registered, so the project receives a shot that already holds its layer.
            layer->SetEndFrame(static_cast<int>(settings.FrameCount()));
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
            shot->Layers().PushBack(layer);
            AssetUtilities::RegisterAsset(model, nullptr, shot, 0, 1);
            OpenCompositeShots({shot}, this);
            return;
        }
        // The assets were read when the drag entered. They go straight to MakeCompositeShots,
        // without the progress dialog and the registering of sources that dropped files go
        // through; the last argument is true for the trimmer only.
        const bool bin = mime->hasFormat(media::MediaCommon::MediaTreeFormat());
        if ((bin || mime->hasFormat(media::MediaCommon::TrimmerFormat())) && !d->draggedAssets.empty()) {
            OpenCompositeShots(media::MediaCommon::MakeCompositeShots(model, d->draggedAssets, !bin), this);
            return;
        }
        if (!mime->hasUrls())
            return;
        // Media files come first and images after them, whatever their order in the drop: b.png
        // dropped ahead of a.mov still gives the asset of a.mov first.
        std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
        for (const QString& path : d->mediaFiles)
            assets.push_back(MediaFileAsset(path, project->MediaManager()));
        const auto groups = ImageSequenceHelper::ResolveImportFiles(d->imageFiles, this, false);
        AppendImageAssets(d->imageFiles, groups, project->MediaManager(),
                          project->Sequence() ? project->Sequence()->Settings().FrameRate() : 0.0, assets);
        if (!assets.empty())
            OpenCompositeShots(CreateCompositeShots(assets, this), this);
    } catch (const std::exception& error) {
        Warn(this, error);
    }
}

} // namespace kesp::ui::common
