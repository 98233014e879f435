#pragma once

#include <memory>

namespace kesp::ledra {
class TextTokenFormat;
} // namespace kesp::ledra

namespace kesp::ui::text {

/// A new shared format with every field of `format` and a fresh identifier.
std::shared_ptr<ledra::TextTokenFormat> NewTextFormatCopy(const ledra::TextTokenFormat& format);

} // namespace kesp::ui::text
