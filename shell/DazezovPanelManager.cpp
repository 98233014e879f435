/*
 * Creates panels and their shared models on demand and keeps them in tables until they are closed.
 * Panel looks a type up and falls back to CreatePanel, which gathers the models and the document a
 * type needs, lets PanelFamily build it, and otherwise assembles a TypedPanel itself. Composite
 * shots take a separate path, keyed by identifier, with their models coming from the document's
 * model manager. The panel tables hold QPointers, so an entry can outlive its panel; lookups
 * therefore test the pointer as well as the entry.
 */
#include "shell/DazezovPanelManager.h"

#include "common/CommandProcessor.h"
#include "common/ModelManager.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dialogs/HistoryWidget.h"
#include "dialogs/LibraryWebView.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "media/MediaModel.h"
#include "sequence/SequenceModel.h"
#include "shell/CompositionTimelinePanel.h"
#include "shell/DazezovScreen.h"
#include "shell/PanelFamily.h"
#include "shell/PanelTypes.h"
#include "shell/TypedPanel.h"
#include "shell/WindowSystemModel.h"
#include "timeline/AudioMetersWidget.h"
#include "trimmer/TrimmerModel.h"

#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kesp::ui {
namespace {

using namespace common;

enum class Box { None, NoSpacing, StyleSpacing };

// With Box::None the panel gets no layout at all. The branches of CreatePanel that add to
// panel->layout() therefore depend on their type having one of the other values.
void AddBox(QWidget* panel, Box box)
{
    if (box == Box::None)
        return;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (box == Box::NoSpacing)
        layout->setSpacing(0);
}

} // namespace

DazezovPanelManager::DazezovPanelManager(DazezovScreen* screen, std::weak_ptr<WindowSystemModel> model)
    : m_screen(screen)
    , m_model(std::move(model))
{
}

DazezovPanelManager::~DazezovPanelManager() = default;

std::shared_ptr<WindowSystemModel> DazezovPanelManager::LockedModel() const
{
    // Building a shared_ptr from an expired weak_ptr throws std::bad_weak_ptr, whereas lock()
    // would return null. Callers can use the result without a test.
    return std::shared_ptr<WindowSystemModel>(m_model);
}

std::shared_ptr<KespDocument> DazezovPanelManager::LockedDocument() const
{
    std::shared_ptr<KespDocument> document = LockedModel()->Document();
    // A missing document raises the same exception as a missing window-system model, so callers
    // have one failure to handle.
    if (!document)
        throw std::bad_weak_ptr();
    return document;
}

AbstractPanel* DazezovPanelManager::Panel(PanelType type)
{
    const auto it = m_panels.constFind(type);
    // An existing entry is final even when its pointer is null: a panel destroyed elsewhere is not
    // made again until ClosePanel has removed the entry.
    if (it != m_panels.constEnd())
        return it->data();
    if (type == PanelTypeNone || type == PanelTypeComposition)
        return nullptr;
    if (!IsPanelType(type)) {
        m_panels.insert(type, QPointer<AbstractPanel>());
        return nullptr;
    }
    // If creation throws, the insert below is not reached, so a later call tries again.
    AbstractPanel* panel = CreatePanel(type);
    m_panels.insert(type, panel);
    return panel;
}

AbstractPanel* DazezovPanelManager::CreatePanel(PanelType type)
{
    // The type must have passed IsPanelType in Panel, because the result of the table lookup is
    // dereferenced directly.
    const PanelTypeInfo& info = *FindPanelType(type);
    QWidget* screen = m_screen.data();

    // How each type is built: the model its content shares, whether it follows the
    // window-system model, whether it needs the document, and the layout of a base panel.
    std::shared_ptr<CommonModel> contentModel;
    qvtl::QvID id = qvtl::QvID::Null();
    bool attach = false;
    bool needsDocument = false;
    Box box = Box::None;
    switch (type) {
    case PanelTypeMedia: contentModel = Model(type); break;
    case PanelTypeEditor:
        contentModel = Model(type);
        // The editor panel carries the identifier of the sequence model, so PanelByID can find it
        // by that identifier.
        id = contentModel->ID();
        attach = true;
        break;
    case PanelTypeTrimmer: contentModel = Model(type); break;
    case PanelTypeDazezov:
        needsDocument = true;
        box = Box::NoSpacing;
        break;
    case PanelTypeAudioMeters:
    case PanelTypeExport: needsDocument = true; break;
    case PanelTypeViewer: attach = true; break;
    case PanelTypeStart:
        // Its insert commands go through the media bin's model.
        contentModel = Model(PanelTypeMedia);
        attach = true;
        break;
    case PanelTypeHistory:
        needsDocument = true;
        box = Box::NoSpacing;
        break;
    case PanelTypeControls:
    case PanelTypeText:
    case PanelTypeLayer:
    case PanelTypeTrack:
    case PanelTypeLifetime:
    case PanelTypeLayout:
        attach = true;
        box = Box::NoSpacing;
        break;
    case PanelTypeAudioMixer:
    case PanelTypeScopes:
    case PanelTypePreview360:
        attach = true;
        box = Box::StyleSpacing;
        break;
    case PanelTypeLibrary: box = Box::NoSpacing; break;
    default: return nullptr;
    }

    // Everything that can fail is looked up before the panel exists.
    const std::shared_ptr<WindowSystemModel> model = attach ? LockedModel() : nullptr;
    const std::shared_ptr<KespDocument> document = needsDocument ? LockedDocument() : nullptr;

    // A type that PanelFamily does not build returns null here and goes on to the generic
    // TypedPanel below.
    if (AbstractPanel* member = PanelFamily::Create(type, screen, contentModel, document)) {
        // Not every family panel needs to observe the window-system model; the cast picks out
        // those that do, and attach decides whether the type is connected.
        if (auto* observer = dynamic_cast<ModelObserverAdaptor<WindowSystemModel>*>(member); observer && attach)
            observer->SetModel(model);
        return member;
    }
    auto* panel = new TypedPanel(info, id, screen, contentModel);
    AddBox(panel, box);
    if (attach)
        panel->SetModel(model);
    if (type == PanelTypeHistory)
        panel->layout()->addWidget(new HistoryWidget(document->CommandProcessor().UndoStack(), panel));
    if (type == PanelTypeDazezov) {
        // The effects browser is the panel's only child and takes its focus.
        auto* browser = new effects::DazezovPanelTreeWidget(document, panel);
        panel->layout()->addWidget(browser);
        panel->setFocusProxy(browser);
    }
    if (type == PanelTypeAudioMeters) {
        auto* meters = new common::AudioMetersWidget(panel);
        meters->SetDocument(document);
    }
    if (type == PanelTypeLibrary) {
        // Without a library view the panel is still returned, with an empty layout.
        if (LibraryWebView* library = LibraryWebView::Shared())
            panel->layout()->addWidget(library);
    }
    return panel;
}

CompositionTimelinePanel* DazezovPanelManager::CompositionPanel(const qvtl::QvID& compositionId, double subFrame)
{
    auto it = m_compositionPanels.find(compositionId);
    if (it == m_compositionPanels.end()) {
        // The window-system model and the composite shot's model are both obtained before the
        // panel is allocated, so a throw from either leaves neither a stray panel nor a table
        // entry.
        const std::shared_ptr<WindowSystemModel> model = LockedModel();
        const auto compositionModel = CompositionModel(compositionId);
        auto* panel = new CompositionTimelinePanel(compositionModel, m_screen.data());
        panel->SetModel(model);
        it = m_compositionPanels.emplace(compositionId, panel).first;
    }

    // Looked up again outside the creation branch because the playhead must also move when the
    // panel already exists.
    const auto compositionModel = CompositionModel(compositionId);
    const ledra::AudioVideoSettings settings = compositionModel->Settings();
    ledra::KespTime time(settings);
    time.SetSubFrame(subFrame);
    const int frame = time.Frame();
    // Positions outside the composite shot leave the playhead alone. With 250 frames, 0 to 249 are
    // accepted, while 250 and anything negative are ignored.
    if (frame >= 0 && frame < settings.FrameCount())
        compositionModel->SetPlayheadFrame(frame, false);
    return it->second.data();
}

std::shared_ptr<CommonModel> DazezovPanelManager::Model(PanelType type)
{
    // Each type's model is made once and then shared: the media and start panels, for example,
    // both receive the one stored under PanelTypeMedia.
    if (const auto it = m_models.constFind(type); it != m_models.constEnd())
        return *it;
    std::shared_ptr<CommonModel> model;
    switch (type) {
    case PanelTypeMedia: model = media::MediaModel::Create(LockedDocument()); break;
    case PanelTypeEditor: {
        // Rebuilt from the project's sequence at once: until then it holds no rows and sends
        // no messages.
        const auto sequenceModel = sequence::SequenceModel::Create(LockedDocument());
        sequenceModel->Reset();
        model = sequenceModel;
        break;
    }
    case PanelTypeTrimmer: model = trimmer::TrimmerModel::Create(LockedDocument()); break;
    // Returning here skips the insert, so types without a shared model leave no entry in the
    // cache.
    default: return nullptr;
    }
    m_models.insert(type, model);
    return model;
}

std::shared_ptr<composition::CompositionModel> DazezovPanelManager::CompositionModel(const qvtl::QvID& compositionId)
{
    const std::shared_ptr<KespDocument> document = LockedDocument();
    // A document without a model manager is reported like an unknown composite shot, which lets
    // CurrentTimeline::Model treat both as nothing to follow.
    if (!document->ModelManager())
        throw std::out_of_range("The document holds no composite-shot models.");
    // The cache holds composite-shot models only: the start-up's factory makes them.
    return std::static_pointer_cast<composition::CompositionModel>(document->ModelManager()->At(compositionId));
}

void DazezovPanelManager::ClosePanel(PanelType type)
{
    const auto it = m_panels.find(type);
    if (it == m_panels.end())
        return;
    // A copy is taken because the iterator is no longer valid once the entry is removed.
    const QPointer<AbstractPanel> panel = *it;
    if (panel) {
        // Obtained before anything changes: if the document has gone this throws, and the panel
        // and its entry both stay. An entry whose panel is already dead needs no document and is
        // simply removed.
        const std::shared_ptr<KespDocument> document = LockedDocument();
        m_lastContainer.insert(type, panel->ContainerID());
        if (const auto& shortcuts = document->ShortcutsController())
            shortcuts->RemoveContext(panel->ID());
    }
    // The entry goes before the panel, so a lookup made during the panel's destruction does not
    // find it. Deleting a null pointer does nothing.
    m_panels.remove(type);
    delete panel.data();
}

void DazezovPanelManager::CloseCompositionPanel(const qvtl::QvID& compositionId)
{
    const auto it = m_compositionPanels.find(compositionId);
    if (it == m_compositionPanels.end())
        return;
    const QPointer<CompositionTimelinePanel> panel = it->second;
    // Same order as in ClosePanel: the table forgets the panel first, then the copied pointer
    // deletes it. No container is remembered for composite shots.
    m_compositionPanels.erase(it);
    delete panel.data();
}

void DazezovPanelManager::CloseUnplacedPanels()
{
    // Types are collected first because ClosePanel removes entries from the table being walked.
    // Composite-shot panels are not considered.
    std::vector<int> unplaced;
    for (auto it = m_panels.constBegin(); it != m_panels.constEnd(); ++it) {
        if (*it && !(*it)->parentWidget())
            unplaced.push_back(it.key());
    }
    for (const int type : unplaced)
        ClosePanel(PanelType(type));
}

AbstractPanel* DazezovPanelManager::PanelByID(const qvtl::QvID& id) const
{
    if (const auto it = m_compositionPanels.find(id); it != m_compositionPanels.end() && it->second)
        return it->second.data();
    for (const QPointer<AbstractPanel>& panel : m_panels) {
        if (panel && panel->ID() == id)
            return panel.data();
    }
    return nullptr;
}

qvtl::QvID DazezovPanelManager::PanelID(PanelType type) const
{
    // value() adds no entry for an unknown type, so asking does not change what Contains reports.
    // A dead panel also gives the null identifier.
    const QPointer<AbstractPanel> panel = m_panels.value(type);
    return panel ? panel->ID() : qvtl::QvID::Null();
}

bool DazezovPanelManager::Contains(PanelType type) const { return m_panels.contains(type); }

AbstractPanel* DazezovPanelManager::ActivePanel() const
{
    // Panels by type are searched before composite-shot panels; being active is not enough without
    // a parent widget.
    for (const QPointer<AbstractPanel>& panel : m_panels) {
        if (panel && panel->IsActive() && panel->parentWidget())
            return panel.data();
    }
    for (const auto& [id, panel] : m_compositionPanels) {
        if (panel && panel->IsActive() && panel->parentWidget())
            return panel.data();
    }
    return nullptr;
}

std::list<AbstractPanel*> DazezovPanelManager::CompositionPanels() const
{
    std::vector<std::pair<int, AbstractPanel*>> positioned;
    for (const auto& [id, panel] : m_compositionPanels) {
        if (!panel)
            continue;
        // Once the screen has gone every panel gets -1, and the list simply keeps the table's
        // order.
        const int position = m_screen ? m_screen->TabPosition(panel->ContainerID(), panel->ID()) : -1;
        positioned.emplace_back(position, panel.data());
    }
    // The table has no useful order of its own, so tab positions 2, 0, 1 come out as 0, 1, 2. Only
    // positions are compared, and panels with equal ones, such as the first tabs of two
    // containers, keep their relative order.
    std::stable_sort(positioned.begin(), positioned.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::list<AbstractPanel*> panels;
    for (const auto& entry : positioned)
        panels.push_back(entry.second);
    return panels;
}

const QHash<int, qvtl::QvID>& DazezovPanelManager::LastContainer() const { return m_lastContainer; }

} // namespace kesp::ui
