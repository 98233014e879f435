/*
 * Tests the container layout on a bare host widget, without a whole screen around it. A test
 * builds a small tree from lettered containers and from groups, changes it through the layout,
 * calls Settle, and compares the text that Describe makes of the tree with an expected one. Later
 * tests read stretches, parents and margins directly, or send mouse and hover events to a
 * splitter.
 */
#include "ScreenFixture.h"

#include <QHoverEvent>
#include <QMouseEvent>

#include <functional>
#include <unordered_map>

using namespace screentest;

namespace {

// A shown host widget whose layout is a container layout, and containers named by letters.
class TreeOperations : public ScreenTest {
public:
    // The base fixture comes first because Make hands its model to the containers. The host owns
    // the layout built on it, so root is a borrowed pointer that dies with host.
    void SetUp() override
    {
        ScreenTest::SetUp();
        host = std::make_unique<QWidget>();
        root = new ContainerLayout(host.get());
        host->resize(1000, 400);
    }
    void TearDown() override
    {
        // The containers were made with the fixture's model, so the widget tree goes before the
        // base class tears its part down.
        host.reset();
        ScreenTest::TearDown();
    }

    // Records the letter under the container's ID but puts the container in no layout; the caller
    // inserts it. Describe can print only containers that were made here.
    Container* Make(const std::string& name, QWidget* parent)
    {
        auto* container = new Container(model, nullptr, false, false, parent);
        names[container->ID()] = name;
        return container;
    }
    Container* Add(const std::string& name, double stretch = 1.0)
    {
        Container* container = Make(name, host.get());
        root->AddWidget(container, host.get(), stretch);
        return container;
    }
    // The group is filled before it joins the root. An empty list gives an empty group, which some
    // tests then fill themselves to choose stretches or nest groups.
    ContainerGroup* Group(int orientation, const std::vector<std::string>& children, double stretch = 1.0)
    {
        auto* group = new ContainerGroup(host.get());
        group->Layout()->SetLayoutOrientation(orientation);
        for (const std::string& child : children)
            group->Layout()->AddWidget(Make(child, group), group, 1.0);
        root->AddWidget(group, host.get(), stretch);
        return group;
    }
    // Walks the items in layout order and calls itself for groups, so A beside a vertical group of
    // C and D gives "A|V[C|D]". An orientation other than 2 prints as H. A container missing from
    // names makes at() throw.
    std::string Describe(const ContainerLayout* layout) const
    {
        std::string out;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* widget = layout->itemAt(i)->widget();
            if (auto* container = qobject_cast<Container*>(widget))
                out += names.at(container->ID());
            else if (auto* group = qobject_cast<ContainerGroup*>(widget))
                out += std::string(group->Layout()->Orientation() == 2 ? "V[" : "H[") + Describe(group->Layout()) + "]";
            else if (qobject_cast<ContainerSplitter*>(widget))
                out += "|";
        }
        return out;
    }
    // The search under host is recursive, so a container inside a group is found too. Only
    // children of the present host count, which keeps letters reused from an earlier host from
    // matching.
    Container* Named(const std::string& name) const
    {
        for (Container* container : host->findChildren<Container*>()) {
            if (names.count(container->ID()) && names.at(container->ID()) == name)
                return container;
        }
        return nullptr;
    }

    std::unique_ptr<QWidget> host;
    ContainerLayout* root = nullptr;
    // Not cleared when a test replaces host. Letters repeat, but the keys are container IDs.
    std::unordered_map<qvtl::QvID, std::string> names;
};

} // namespace

TEST_F(TreeOperations, Table)
{
    struct Row {
        const char* name;
        std::function<void(TreeOperations&)> build;
        std::string tree;
    };
    // Insert positions count splitters as items: in "A|B", A is 0, the splitter 1 and B 2.
    const std::vector<Row> rows = {
        {"add three", [](TreeOperations& t) { t.Add("A"), t.Add("B"), t.Add("C"); }, "A|B|C"},
        {"insert before the only item",
         [](TreeOperations& t) {
             t.Add("A");
             t.root->InsertBefore(0, t.Make("W", t.host.get()), 1.0);
         },
         "W|A"},
        {"insert after the only item",
         [](TreeOperations& t) {
             t.Add("A");
             t.root->InsertAfter(0, t.Make("W", t.host.get()), 1.0);
         },
         "A|W"},
        {"insert before the second",
         [](TreeOperations& t) {
             t.Add("A"), t.Add("B");
             t.root->InsertBefore(2, t.Make("W", t.host.get()), 1.0);
         },
         "A|W|B"},
        {"insert into an empty layout",
         [](TreeOperations& t) { t.root->InsertAfter(0, t.Make("W", t.host.get()), 1.0); }, "W"},
        {"removing the first takes the splitter after it",
         [](TreeOperations& t) {
             Container* a = t.Add("A");
             t.Add("B"), t.Add("C");
             a->Dispose();
         },
         "B|C"},
        {"removing a middle one takes the splitter before it",
         [](TreeOperations& t) {
             t.Add("A");
             Container* b = t.Add("B");
             t.Add("C");
             b->Dispose();
         },
         "A|C"},
        {"removing the last leaves no splitter",
         [](TreeOperations& t) {
             t.Add("A");
             t.Add("B")->Dispose();
         },
         "A"},
        {"the only item leaves alone", [](TreeOperations& t) { t.Add("A")->Dispose(); }, ""},
        {"single-child groups collapse",
         [](TreeOperations& t) {
             t.Add("A");
             t.Group(2, {"B"});
             t.Group(2, {"C", "D"});
             t.root->CollapseSingleChildGroups();
         },
         "A|B|V[C|D]"},
        {"nested single-child groups collapse one level per call",
         [](TreeOperations& t) {
             t.Add("A");
             // The outer group is vertical and the inner one keeps its initial orientation. The
             // expected "H[B]" therefore shows that the outer group was dissolved and the inner
             // one survived.
             ContainerGroup* outer = t.Group(2, {});
             auto* inner = new ContainerGroup(outer);
             inner->Layout()->AddWidget(t.Make("B", inner), inner, 1.0);
             outer->Layout()->AddWidget(inner, outer, 1.0);
             t.root->CollapseSingleChildGroups();
         },
         "A|H[B]"},
        {"a root of one group is flattened",
         [](TreeOperations& t) {
             t.Group(2, {"A", "B", "C"});
             t.root->Normalize();
         },
         "A|B|C"},
        {"a root of one container stays",
         [](TreeOperations& t) {
             t.Add("A");
             t.root->Normalize();
         },
         "A"},
        {"take all from another layout",
         [](TreeOperations& t) {
             t.Add("A"), t.Add("B");
             auto* group = new ContainerGroup(t.host.get());
             group->Layout()->SetLayoutOrientation(2);
             // The group takes the items while it is still outside the root. Added first, it would
             // itself be among the items to take.
             group->Layout()->TakeAllFrom(t.root, group);
             t.root->AddWidget(group, t.host.get(), 1.0);
         },
         "V[A|B]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Replacing host also destroys the previous layout, so root must be set again at once.
        // Each row thus starts from an empty tree.
        host = std::make_unique<QWidget>();
        root = new ContainerLayout(host.get());
        row.build(*this);
        Settle();
        EXPECT_EQ(Describe(root), row.tree);
        for (int i = 0; i < root->count(); ++i) {
            if (qobject_cast<ContainerSplitter*>(root->itemAt(i)->widget())) {
                // A splitter has no share in the stretch, so the sums over containers stay
                // meaningful.
                EXPECT_EQ(root->Stretch(i), 0.0);
            }
        }
    }
}

TEST_F(TreeOperations, CollapsedChildKeepsItsOwnStretchAndFlatteningTakesTheGroupsShape)
{
    Add("A", 1.0);
    ContainerGroup* group = Group(2, {}, 2.0);
    // 0.7 differs from the group's 2.0, so the check below tells which of the two stretches
    // survives the collapse.
    group->Layout()->AddWidget(Make("B", group), group, 0.7);
    root->CollapseSingleChildGroups();
    Settle();
    ASSERT_EQ(Describe(root), "A|B");
    EXPECT_DOUBLE_EQ(root->Stretch(2), 0.7);
    EXPECT_EQ(Named("B")->parentWidget(), host.get());

    host = std::make_unique<QWidget>();
    root = new ContainerLayout(host.get());
    ContainerGroup* only = Group(2, {"C", "D"});
    only->Layout()->SetSpacing(4);
    root->Normalize();
    Settle();
    EXPECT_EQ(Describe(root), "C|D");
    EXPECT_EQ(root->Orientation(), 2);
    EXPECT_EQ(root->Spacing(), 4);
    EXPECT_EQ(root->Margins(), (std::array<int, 4>{{5, 5, 5, 5}}));
    EXPECT_EQ(qobject_cast<ContainerSplitter*>(root->itemAt(1)->widget())->Orientation(), 2);
    EXPECT_EQ(Named("C")->parentWidget(), host.get());
}

TEST_F(TreeOperations, SplitterDragKeepsThePairsSumAndStopsAtTheLimits)
{
    Container* a = Add("A", 1.0);
    Add("B", 1.0);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    Settle();
    auto* splitter = qobject_cast<ContainerSplitter*>(root->itemAt(1)->widget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->width(), 3);

    // The lambda holds splitter by reference and so follows its later reassignment. The global
    // point is worked out from where the splitter is at that moment, so dx counts from its present
    // place, not from the press.
    auto send = [&](QEvent::Type type, int dx) {
        const QPoint local(1, 10);
        const QPoint global = splitter->mapToGlobal(local) + QPoint(dx, 0);
        QMouseEvent event(type, local + QPoint(dx, 0), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(splitter, &event);
        Settle();
    };
    // Far to the left: the previous side stops at 0.05, the pair keeps its sum of 2.
    send(QEvent::MouseButtonPress, 0);
    send(QEvent::MouseMove, -5000);
    // The other side gets the rest: 2.0 - 0.05 = 1.95.
    EXPECT_DOUBLE_EQ(root->Stretch(0), 0.05);
    EXPECT_DOUBLE_EQ(root->Stretch(0) + root->Stretch(2), 2.0);
    send(QEvent::MouseButtonRelease, -5000);

    // A neighbour at its minimum width stops the splitter.
    host = std::make_unique<QWidget>();
    root = new ContainerLayout(host.get());
    host->resize(1000, 400);
    a = Add("A", 1.0);
    Add("B", 1.0);
    a->setMinimumWidth(400);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    Settle();
    splitter = qobject_cast<ContainerSplitter*>(root->itemAt(1)->widget());
    send(QEvent::MouseButtonPress, 0);
    // Small steps bring A down to its minimum gradually. A stretch still above 0.05 afterwards
    // shows that the width limit stopped the drag, not the stretch limit.
    for (int dx = -20; dx >= -400; dx -= 20)
        send(QEvent::MouseMove, dx);
    send(QEvent::MouseButtonRelease, -400);
    EXPECT_GE(a->width(), 400);
    EXPECT_GT(root->Stretch(0), 0.05);
    EXPECT_DOUBLE_EQ(root->Stretch(0) + root->Stretch(2), 2.0);
}

TEST_F(TreeOperations, SplitterShowsTheResizeCursorOfItsOrientationWhileHovered)
{
    for (int orientation : {1, 2}) {
        ContainerSplitter splitter(orientation, nullptr);
        EXPECT_EQ(orientation == 2 ? splitter.maximumHeight() : splitter.maximumWidth(), 3);
        QHoverEvent enter(QEvent::HoverEnter, QPointF(1, 1), QPointF(-1, -1));
        QApplication::sendEvent(&splitter, &enter);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), orientation == 2 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(1, 1));
        QApplication::sendEvent(&splitter, &leave);
        // The override cursor belongs to the whole application. One left behind would still be set
        // when the second orientation is tried.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}
