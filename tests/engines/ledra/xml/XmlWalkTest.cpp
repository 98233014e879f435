/*
 * Walks one small fixed tree and checks which nodes are visited, in what order, and whether the
 * walk reports reaching its end. The helper turns a node name to skip and one to stop at into the
 * callback's answers, so each case is just names and an expected list. A null root is tested
 * apart.
 */
#include "engines/ledra/xml/XmlWalk.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using kesp::ledra::WalkInDocumentOrder;
using kesp::ledra::XmlDocument;
using kesp::ledra::XmlNode;
using kesp::ledra::XmlWalkStep;

namespace {

const char* const kTree = "<a><b><c/><d/></b><e><f/></e><g/></a>";

/// The names the walk visits when `skip` names a node it does not go into and `stop` the node
/// that ends it; whether it walked to the end.
std::pair<QStringList, bool> Walk(const QString& skip, const QString& stop)
{
    XmlDocument document;
    EXPECT_TRUE(document.Read(QString::fromLatin1(kTree)));
    QStringList seen;
    const bool ended = WalkInDocumentOrder(document.RootElementNode(), [&](const XmlNode& node) {
        // The name is noted before the answer is chosen, so the node that stops the walk or is
        // skipped is itself in the list.
        seen << node.Name();
        // Stop is looked at before skip. An empty name matches no node of the tree, so the cases
        // leave out what they do not need.
        if (node.Name() == stop)
            return XmlWalkStep::Stop;
        return node.Name() == skip ? XmlWalkStep::PastChildren : XmlWalkStep::IntoChildren;
    });
    return {seen, ended};
}

} // namespace

TEST(XmlWalk, VisitsInDocumentOrderGoesPastTheChildrenItIsToldToAndStopsWhereItIsTold)
{
    struct Case {
        const char* what;
        QString skip;
        QString stop;
        QStringList seen;
        bool ended;
    };
    const Case cases[] = {
        {"every node, each before its children, siblings in turn", {}, {}, {"a", "b", "c", "d", "e", "f", "g"}, true},
        {"a node gone past keeps its children unvisited", "b", {}, {"a", "b", "e", "f", "g"}, true},
        {"the root gone past is all", "a", {}, {"a"}, true},
        {"a stop ends the walk at once", {}, "d", {"a", "b", "c", "d"}, false},
        {"a stop at the last node still says so", {}, "g", {"a", "b", "c", "d", "e", "f", "g"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [seen, ended] = Walk(c.skip, c.stop);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST(XmlWalk, ANullRootVisitsNothing)
{
    int visits = 0;
    // With nothing to visit the walk still counts as having reached its end.
    EXPECT_TRUE(WalkInDocumentOrder(XmlNode(), [&](const XmlNode&) {
        ++visits;
        return XmlWalkStep::IntoChildren;
    }));
    EXPECT_EQ(visits, 0);
}
