/*
 * Swaps the strategy object of a texture in both directions through Apply. Redo passes the new
 * strategy and undo the one captured at construction, and Apply wraps the swap in a remove and an
 * insert message when there is a model.
 */
#include "commands/SetFrameStrategyCmd.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/pyxa/objects/ParticleTexture.h"

namespace kesp::ui::common {

namespace {

/// The composite-shot model's row of an object; null for other models and unknown objects.
std::shared_ptr<TreeItem> RowOf(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& id)
{
    if (model->ModelKind() != 3)
        return nullptr;
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    return timeline ? timeline->Rows().FindByID(id) : nullptr;
}

} // namespace

// The model may be null, and then no processor is looked up; the texture may not, since its
// present strategy is read here.
SetFrameStrategyCmd::SetFrameStrategyCmd(const std::shared_ptr<CommonModel>& model_,
                                         const std::shared_ptr<pyxa::ParticleTexture>& texture,
                                         const std::shared_ptr<pyxa::FrameStrategy>& strategy)
    : CommonModelCmd(model_ ? ProcessorOf(model_) : nullptr, model_, nullptr)
    , m_texture(texture)
    , m_new(strategy)
    , m_old(texture->FrameStrategy())
{
    setText(tr("Set Texture Frame"));
}

SetFrameStrategyCmd::~SetFrameStrategyCmd()
{
    m_old.reset();
    m_new.reset();
    m_texture.reset();
}

void SetFrameStrategyCmd::OnRedo() { Apply(m_new); }

void SetFrameStrategyCmd::OnUndo() { Apply(m_old); }

void SetFrameStrategyCmd::Apply(const std::shared_ptr<pyxa::FrameStrategy>& strategy)
{
    // The strategy to take off is read from the texture itself, so the same code serves redo and
    // undo.
    const std::shared_ptr<pyxa::FrameStrategy> current = m_texture->FrameStrategy();
    std::shared_ptr<TreeItem> oldRow;
    if (model) {
        // The old row is fetched before the removal is announced, while it can still be found by
        // ID. The shared pointer keeps it alive so that its state can be read after the swap.
        if (current)
            oldRow = RowOf(model, current->ID());
        RemoveMsg removed(TypeTextureFrame, boost::any(current), m_texture->ID(), 0, 0);
        removed.id = current ? current->ID() : qvtl::QvID::Null();
        model->Notify(removed);
    }
    m_texture->SetFrameStrategy(strategy);
    if (!model)
        return;
    InsertMsg inserted(TypeTextureFrame, boost::any(strategy), m_texture->ID(), 0);
    inserted.id = strategy ? strategy->ID() : qvtl::QvID::Null();
    model->Notify(inserted);
    // The new row is looked up only after the insert message. With a null strategy on either side
    // there is no pair of rows, and nothing is copied; otherwise an enabled but hidden old row
    // makes the new one enabled and hidden.
    if (oldRow && strategy) {
        if (const auto newRow = RowOf(model, strategy->ID())) {
            newRow->SetEnabled(oldRow->IsEnabled(), model);
            newRow->SetVisible(oldRow->IsVisible(), model);
        }
    }
}

} // namespace kesp::ui::common
