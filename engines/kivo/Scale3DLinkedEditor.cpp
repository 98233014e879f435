#include "engines/kivo/Scale3DLinkedEditor.h"

#include <utility>

namespace kesp::ui::kivo {

Scale3DLinkedEditor::Scale3DLinkedEditor(std::string linkKey, std::uint8_t option)
    : m_linkKey(std::move(linkKey))
    , m_option(option)
{
}

bool Scale3DLinkedEditor::operator==(const Scale3DLinkedEditor& other) const
{
    return m_linkKey == other.m_linkKey && m_option == other.m_option;
}

} // namespace kesp::ui::kivo
