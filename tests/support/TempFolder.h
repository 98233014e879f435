#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zdtest {

/// A temporary folder that lives as long as the object; paths are built with `Path`.
class TempFolder {
public:
    TempFolder() { EXPECT_TRUE(m_dir.isValid()); }
    QString Path() const { return m_dir.path(); }
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace zdtest
