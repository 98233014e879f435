#pragma once

#include <functional>

namespace projectiotest {

/// Runs `body`, which needs file permissions to bind, as a user they bind. An ordinary user runs
/// it here; the superuser runs it in a forked child that drops to "nobody" first, so the body
/// must create every file it touches and keep to plain file calls. A failed expectation in the
/// child fails the calling test (reported with the child's exit status); where no unprivileged
/// user exists the test is skipped.
void RunAsUnprivilegedUser(const std::function<void()>& body);

} // namespace projectiotest
