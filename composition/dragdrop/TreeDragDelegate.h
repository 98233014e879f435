#pragma once

#include "composition/dragdrop/DropManager.h"
#include "widgets/KeptScreenOffset.h"

#include <QPointer>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::common {
class TimelinePropertyTree;
}

namespace kesp::ui::composition {

/// What a layer takes of dragged objects.
enum class LayerTakes {
    PictureEffects,
    SoundEffects,
    Behaviors,
    Geometry,
    TextOnly,
    ParticleParts,
    Masks,
};
bool Takes(const ledra::AbstractLayer& layer, LayerTakes what);

/// Whether a drag may be dropped on a property tree that shows a composite shot (the panel's
/// tree, or the controls panel's with option 0x4), and at which index among which rows it lands:
/// layers anywhere; media, 3D effects and 3D presets on every enabled row of the panel's tree;
/// effects, masks, particle parts and 3D model instances only where they may live. It changes
/// nothing but the mark and the insert flag of the drop data.
class TreeDragDelegate : public common::DropManager::Validator {
public:
    explicit TreeDragDelegate(common::TimelinePropertyTree* tree);
    ~TreeDragDelegate() override;

    /// 34 formats for the panel's tree, 29 for the controls panel's (no new layers, no layer
    /// moves).
    QStringList AcceptedFormats() const override;
    Qt::DropActions SupportedActions() const override;
    bool CanDrop(common::DropManager::DropData& data) override;
    qint64 DropIndex(common::DropManager::DropData& data) override;

private:
    struct Hit;
    /// The drag's formats as bits of the tree's accepted formats.
    std::uint64_t FormatBits(const common::DropManager::DropData& data);

    QPointer<common::TimelinePropertyTree> m_tree;
    QStringList m_bitsFormats;
    QString m_bitsVersion;
    std::uint64_t m_bits = 0;
    bool m_bitsKnown = false;
    std::unique_ptr<Hit> m_hit;
    /// The tree's offset to the screen, for the mark of each move of a drag.
    common::KeptScreenOffset m_treeOffset;
};

} // namespace kesp::ui::composition
