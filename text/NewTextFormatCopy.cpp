/*
 * Copy-constructs the given format into a newly allocated object owned by the returned shared
 * pointer.
 */
#include "text/MakeTextTokenFormat.h"

#include "engines/ledra/text/TextTokenFormat.h"

namespace kesp::ui::text {

std::shared_ptr<ledra::TextTokenFormat> MakeTextTokenFormat(const ledra::TextTokenFormat& format)
{
    return std::make_shared<ledra::TextTokenFormat>(format);
}

} // namespace kesp::ui::text
