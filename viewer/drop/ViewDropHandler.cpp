/*
 * Reacts to the signals of a view's drop manager, with a different job for each timeline kind.
 * Over the sequence, moves feed the drop preview and a rejected drag takes it back. Over a
 * composite shot, the accepted drag records whether the shot is 3D, and the drop compares that
 * with the state afterwards to announce a change once. The proxy is held weakly, and the handlers
 * do nothing once it is gone.
 */
#include "viewer/drop/ViewDropHandler.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "render/TimelineProxy.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceDropPreview.h"
#include "sequence/SequenceModel.h"

#include <boost/any.hpp>

namespace kesp::ui::viewer {

namespace {

constexpr int kFieldIs3D = 1705;

} // namespace

// The validator and both delegates are made whatever kind of timeline the proxy shows;
// DelegateForKind picks the one in use.
ViewDropHandler::ViewDropHandler(const std::shared_ptr<TimelineProxy>& proxy)
    : m_proxy(proxy)
    , m_validator(proxy)
    , m_sequenceDelegate(proxy)
    , m_compositionDelegate(proxy)
{
}

ViewDropHandler::~ViewDropHandler() = default;

// The reference points into this handler, so it must not be used after the handler is destroyed.
common::DropManager::Delegate& ViewDropHandler::DelegateForKind(int proxyKind)
{
    if (proxyKind == 0)
        return m_sequenceDelegate;
    return m_compositionDelegate;
}

// Call it once per manager: Qt keeps duplicate connections, so a second call would run each
// handler twice per signal. The connections end when the handler is destroyed.
void ViewDropHandler::Connect(common::DropManager* manager)
{
    using common::DropManager;
    connect(manager, &DropManager::SignalDragMoved, this, &ViewDropHandler::OnDragMoved);
    connect(manager, &DropManager::SignalDragAccepted, this, &ViewDropHandler::OnDragAccepted);
    connect(manager, &DropManager::SignalDragRejected, this, &ViewDropHandler::OnDragRejected);
    connect(manager, &DropManager::SignalDrop, this, &ViewDropHandler::OnDrop);
}

void ViewDropHandler::OnDragAccepted()
{
    const auto proxy = m_proxy.lock();
    if (!proxy || proxy->ProxyType() != 1)
        return;
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(proxy->Model());
    const auto shot = model ? model->Composition() : nullptr;
    // Taken before the drop can alter the shot. Without a shot the state counts as not 3D.
    m_was3DAtDragEnter = shot && shot->Is3D();
}

void ViewDropHandler::OnDragMoved(const common::DropManager::DropData& data)
{
    const auto proxy = m_proxy.lock();
    if (!proxy || proxy->ProxyType() != 0)
        return;
    const auto model = std::dynamic_pointer_cast<sequence::SequenceModel>(proxy->Model());
    if (!model)
        return;
    sequence::SequenceDropPreview& preview = model->DropPreview();
    // The mode is worked out from the dragged formats only while it still has this value; once
    // another is chosen, later moves keep it.
    if (preview.mode == 10)
        preview.mode = sequence::SequenceCommon::DropModeFromMime(data.formats);
    preview.Update(data);
}

void ViewDropHandler::OnDragRejected()
{
    const auto proxy = m_proxy.lock();
    if (!proxy)
        return;
    if (proxy->ProxyType() != 0) {
        m_was3DAtDragEnter = false;
        return;
    }
    const auto model = std::dynamic_pointer_cast<sequence::SequenceModel>(proxy->Model());
    if (!model)
        return;
    sequence::SequenceDropPreview& preview = model->DropPreview();
    preview.RemoveItems();
    preview.RestoreViewerMode();
    preview.Reset();
}

void ViewDropHandler::OnDrop()
{
    const auto proxy = m_proxy.lock();
    if (!proxy || proxy->ProxyType() == 0)
        return;
    // A shot that was 3D before the drag has nothing new to announce. The flag is cleared so that
    // it cannot carry over to the next drop.
    if (m_was3DAtDragEnter) {
        m_was3DAtDragEnter = false;
        return;
    }
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(proxy->Model());
    const auto shot = model ? model->Composition() : nullptr;
    if (!shot || !shot->Is3D()) {
        m_was3DAtDragEnter = false;
        return;
    }
    common::FieldChangeMsg message;
    message.broadcast = true;
    message.type = common::TypeCompositionAsset;
    message.id = shot->ID();
    // The object goes out as a pointer to the base class, so a receiver that unpacks it by exact
    // type must ask for AbstractAsset.
    message.object = std::shared_ptr<ledra::AbstractAsset>(shot);
    message.field = kFieldIs3D;
    message.marker = 1;
    model->Notify(message);
}

} // namespace kesp::ui::viewer
