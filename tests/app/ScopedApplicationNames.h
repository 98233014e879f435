#pragma once

#include <QCoreApplication>
#include <QString>

/// Gives the application the editor's organisation and application names for the life of
/// the object and restores the previous ones afterwards, so no other test sees them.
class ScopedApplicationNames {
public:
    explicit ScopedApplicationNames(const QString& application = QStringLiteral("Zavora Dazezov"))
        : m_organisation(QCoreApplication::organizationName())
        , m_application(QCoreApplication::applicationName())
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(application);
    }
    ~ScopedApplicationNames()
    {
        QCoreApplication::setOrganizationName(m_organisation);
        QCoreApplication::setApplicationName(m_application);
    }
    ScopedApplicationNames(const ScopedApplicationNames&) = delete;
    ScopedApplicationNames& operator=(const ScopedApplicationNames&) = delete;

private:
    QString m_organisation;
    QString m_application;
};
