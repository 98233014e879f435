#pragma once

namespace kesp::ui::common {

/// Registers the shared widgets' compiled-in images and notices texts; safe to call more than
/// once. The widgets that show them call it themselves.
void InitWidgetResources();

} // namespace kesp::ui::common
