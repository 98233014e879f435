/*
 * Stores two flags per layer, the state found when the command is built and the state asked for.
 * Redo and undo run the same loop and differ in which flag they write and in the selection reset
 * that ends a redo. The entries share ownership of the layers, so the layers stay alive as long as
 * the command does.
 */
#include "commands/LockLayersCmd.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ui::common {

namespace {

/// The field of a layer's locked state.
constexpr int32_t kLockedField = 3003;

} // namespace

LockLayersCmd::LockLayersCmd(const std::shared_ptr<CommonModel>& model_,
                             const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers, bool lock)
    : CommonModelCmd(model_, nullptr)
{
    setText(lock ? tr("Lock Layer(s)") : tr("Unlock Layer(s)"));
    m_entries.reserve(layers.size());
    // Locking one locked and one unlocked layer stores true/true and false/true, so undo unlocks
    // the second and leaves the first locked.
    for (const auto& layer : layers)
        m_entries.push_back({layer, layer->IsLocked(), lock});
}

LockLayersCmd::~LockLayersCmd() = default;

void LockLayersCmd::OnRedo() { Apply(true); }

void LockLayersCmd::OnUndo() { Apply(false); }

void LockLayersCmd::Apply(bool redo)
{
    for (const Entry& entry : m_entries) {
        entry.layer->SetLocked(redo ? entry.lock : entry.wasLocked);
        FieldChangeMsg message;
        message.type = DataUtilities::LayerDataType(entry.layer->Type());
        message.id = entry.layer->ID();
        message.object = entry.layer;
        message.field = kLockedField;
        message.marker = 1;
        model->Notify(message);
    }
    // Sent after the loop, so receivers find the layers already in their new state.
    if (redo) {
        SelectionChangedMsg cleared({}, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(cleared);
    }
}

} // namespace kesp::ui::common
