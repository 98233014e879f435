/*
 * Points HOME and the application identity at throwaway values for each test, then puts the
 * previous ones back. The static helpers open a default QSettings on each call, so they reach the
 * test's store only between SetUp and TearDown.
 */
#pragma once

#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>

#include <ostream>

// Googletest finds this by argument-dependent lookup, so it must stay in QVariant's own namespace,
// the global one. QVariant(5) prints as int(5).
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << value.typeName() << "(" << value.toString().toStdString() << ")";
}

namespace zdtest {

/// Runs each test against an empty preferences store of the editor's organisation and
/// application, with the user's home (and so Documents, Desktop and the caches) in a
/// temporary folder.
class UserPrefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldOrganisation = QCoreApplication::organizationName();
        m_oldApplication = QCoreApplication::applicationName();
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.Path().toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
        // A default QSettings takes its file from the names current at construction, so they are
        // set first.
        QSettings settings;
        settings.clear();
        settings.sync();
    }

    void TearDown() override
    {
        {
            // The inner scope ends this object before the names change back; clearing after that
            // would empty the previous application's store.
            QSettings settings;
            settings.clear();
            settings.sync();
        }
        QCoreApplication::setOrganizationName(m_oldOrganisation);
        QCoreApplication::setApplicationName(m_oldApplication);
        qputenv("HOME", m_oldHome);
    }

    static void Store(const QString& key, const QVariant& value, const QString& group = QStringLiteral("Options"))
    {
        QSettings settings;
        settings.setValue(group + QLatin1Char('/') + key, value);
        settings.sync();
    }

    static bool IsStored(const QString& key, const QString& group = QStringLiteral("Options"))
    {
        return QSettings().contains(group + QLatin1Char('/') + key);
    }

    static QVariant Stored(const QString& key, const QString& group = QStringLiteral("Options"))
    {
        // A missing key gives an invalid QVariant; IsStored tells it from a stored value.
        return QSettings().value(group + QLatin1Char('/') + key);
    }

    static QString SettingsFile() { return QSettings().fileName(); }

    QString Home() const { return m_home.Path(); }

private:
    TempFolder m_home;
    QString m_oldOrganisation;
    QString m_oldApplication;
    QByteArray m_oldHome;
};

} // namespace zdtest
