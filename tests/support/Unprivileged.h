#pragma once

#include <functional>

namespace zdtest {

/// Runs `body`, a part of the current test that needs file permissions to bind, as a user they
/// bind. An ordinary user runs it in this process. The superuser runs it in a forked child that
/// first drops to the unprivileged user "nobody" (no supplementary groups), so the body must
/// make every file it touches itself. Failures and skips in the child count for the current
/// test; a child that dies fails it. Where no unprivileged user exists the test is skipped.
void RunUnprivileged(const std::function<void()>& body);

} // namespace zdtest
