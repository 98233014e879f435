#include "sequence/SequenceDropPreview.h"

#include "common/FieldChangeMsg.h"
#include "sequence/SequenceModel.h"

namespace kesp::ui::sequence {

void SequenceDropPreview::Update(const common::DropManager::DropData& data)
{
    m_items.shown = true;
    m_items.frame = data.dropFrame;
    m_items.index = data.dropIndex;
    m_items.length = data.dropLength;
    m_items.dropMode = data.dropMode;
    m_items.count = data.mediaItems.size();
}

void SequenceDropPreview::RemovePreviewItems() { m_items = Items(); }

void SequenceDropPreview::RestoreViewerMode()
{
    const auto model = m_model.lock();
    if (!model)
        return;
    common::FieldChangeMsg message;
    message.type = 2600;
    message.broadcast = true;
    model->Notify(message);
}

void SequenceDropPreview::Reset() { mode = 10; }

} // namespace kesp::ui::sequence
