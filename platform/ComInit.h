#pragma once

namespace kesp::platform {

/// The component-object runtime that some system services need initialised on a thread.
/// This system has none: initialisation succeeds and does nothing, unless a test forces it
/// to fail. Calls are counted per thread so that a test can check they balance.
class ComInit {
public:
    /// True when the thread's apartment is (now) initialised; each success must be matched by
    /// one `Uninitialize`.
    static bool Initialize();
    static void Uninitialize();

    /// Successful `Initialize` calls of this thread not yet matched by `Uninitialize`.
    static int Depth();

    /// Test hook: while set, `Initialize` fails on every thread.
    static void SetForceFailure(bool fail);
};

} // namespace kesp::platform
