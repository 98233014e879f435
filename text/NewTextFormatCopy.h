#pragma once

#include <memory>

namespace kesp::ledra {
class TextTokenFormat;
} // namespace kesp::ledra

namespace kesp::ui::text {

/// A shared copy of the format.
std::shared_ptr<ledra::TextTokenFormat> MakeTextTokenFormat(const ledra::TextTokenFormat& format);

} // namespace kesp::ui::text
