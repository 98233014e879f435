#pragma once

namespace kesp::platform {

/// The video memory (MB) of the renderer behind the OpenGL context current on the calling
/// thread, as the window system's renderer query (GLX_MESA_query_renderer) reports it; 0 when
/// no GLX context is current or the query is not offered. For an integrated or software
/// renderer the figure is the memory the driver may use, not memory of a card of its own.
int CurrentRendererVideoMemoryMB();

} // namespace kesp::platform
