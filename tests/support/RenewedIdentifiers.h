#pragma once

// Compares two written forms of the same objects whose identifiers were renewed in two ways
// (a copy, and a renewal in place), against the written form they were renewed from.

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace zdtest {

/// A text cut at its identifiers (the 8-4-4-4-12 form): the pieces around them, and the
/// identifiers in order (lower case).
struct IdentifierCut {
    QStringList pieces;
    QStringList ids;
};

inline IdentifierCut CutAtIdentifiers(const QString& text)
{
    static const QRegularExpression id(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    IdentifierCut cut;
    int from = 0;
    for (QRegularExpressionMatchIterator it = id.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        cut.pieces << text.mid(from, match.capturedStart() - from);
        cut.ids << match.captured().toLower();
        from = match.capturedEnd();
    }
    cut.pieces << text.mid(from);
    return cut;
}

/// Expects `renewed` to renew the identifiers of `source` exactly where `copied` renews them:
/// the same text as `copied` between the identifiers; where `copied` keeps an identifier of
/// `source` (a reference to something outside), `renewed` keeps it too; where `copied` has a new
/// one, `renewed` has one that is no identifier of `source`, the same one wherever `copied`
/// repeats its new one (an owner named by its parts, a reference remapped) and a different one
/// for each different new one.
inline void ExpectRenewedAsCopied(const QString& source, const QString& copied, const QString& renewed)
{
    const IdentifierCut from = CutAtIdentifiers(source);
    const IdentifierCut copy = CutAtIdentifiers(copied);
    const IdentifierCut fresh = CutAtIdentifiers(renewed);
    ASSERT_EQ(copy.pieces, fresh.pieces) << "the texts differ apart from their identifiers";
    ASSERT_EQ(from.ids.size(), copy.ids.size());
    ASSERT_GT(copy.ids.size(), 0);
    const QSet<QString> sourceIds(from.ids.begin(), from.ids.end());
    QHash<QString, QString> forward;
    QHash<QString, QString> backward;
    int renewedCount = 0;
    for (int i = 0; i < copy.ids.size(); ++i) {
        SCOPED_TRACE("identifier " + std::to_string(i) + " after " + copy.pieces[i].right(60).toStdString());
        if (copy.ids[i] == from.ids[i]) {
            EXPECT_EQ(fresh.ids[i], from.ids[i]) << "a kept reference was changed";
            continue;
        }
        ++renewedCount;
        EXPECT_FALSE(sourceIds.contains(fresh.ids[i])) << "an identifier the copy renews was kept";
        const auto known = forward.constFind(copy.ids[i]);
        if (known == forward.constEnd())
            forward.insert(copy.ids[i], fresh.ids[i]);
        else
            EXPECT_EQ(*known, fresh.ids[i]) << "one new identifier of the copy stands for two of the renewal";
        const auto back = backward.constFind(fresh.ids[i]);
        if (back == backward.constEnd())
            backward.insert(fresh.ids[i], copy.ids[i]);
        else
            EXPECT_EQ(*back, copy.ids[i]) << "two new identifiers of the copy share one of the renewal";
    }
    EXPECT_GT(renewedCount, 0);
}

} // namespace zdtest
