#pragma once

#include <QCoreApplication>

namespace zdbench {

/// The one application object of the command benchmarks, made on first use. Every benchmark of
/// the program shares it: a process may hold only one.
inline QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_commands";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

} // namespace zdbench
