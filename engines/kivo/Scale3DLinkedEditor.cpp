#include "engines/kivo/Scale3DLinkedEditor.h"

#include <utility>

namespace kesp::ui::kivo {

Scale3DLinkedEditor::Scale3DLinkedEditor(std::string linkKey, bool is3D)
    : key(std::move(linkKey))
    , is3D(is3D)
{
}

bool Scale3DLinkedEditor::operator==(const Scale3DLinkedEditor& other) const
{
    return key == other.key && is3D == other.is3D;
}

} // namespace kesp::ui::kivo
