/*
 * Leaves the copying to TextTokenFormat::Copy and returns its result unchanged.
 */
#include "common/NewTextFormatCopy.h"

#include "engines/ledra/text/TextTokenFormat.h"

namespace kesp::ui::text {

std::shared_ptr<ledra::TextTokenFormat> NewTextFormatCopy(const ledra::TextTokenFormat& format)
{
    return format.Copy();
}

} // namespace kesp::ui::text
