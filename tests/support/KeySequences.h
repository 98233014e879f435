#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <initializer_list>

namespace zdtest {

/// A key sequence from its portable text ("Ctrl+Z").
inline QKeySequence Key(const char* text)
{
    return QKeySequence::fromString(QString::fromLatin1(text), QKeySequence::PortableText);
}

/// Key sequences from their portable texts, in order.
inline QList<QKeySequence> Keys(std::initializer_list<const char*> texts)
{
    QList<QKeySequence> keys;
    for (const char* t : texts)
        keys.append(Key(t));
    return keys;
}

} // namespace zdtest
