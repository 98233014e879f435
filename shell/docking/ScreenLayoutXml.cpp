/*
 * Edits a layout text by parsing it into a DOM tree, changing nodes in place and writing the tree
 * out again. QDomElement values are handles to shared nodes, so elements passed by value still
 * change the document. StripPanels takes panels out of their lists but leaves the lists standing,
 * even when they end up empty. PruneEmptyContainers removes such lists, so it belongs after a
 * strip.
 */
#include "shell/docking/ScreenLayoutXml.h"

#include "shell/docking/XmlUtilities.h"

#include <QDomDocument>
#include <QDomElement>

#include <functional>
#include <vector>

namespace kesp::ui {
namespace {

constexpr int kPanelTypes[] = {1,    2,    4,    16,   32,   64,   128,  256,  512,  1024,
                               2048, 2050, 2051, 2052, 2053, 2054, 2055, 2056, 2057, 2059};

// Collects the matches first, so a caller may remove an element while looping over the result. A
// null parent gives an empty list, so a document without a Screen element passes through both
// edits with its nodes unchanged.
std::vector<QDomElement> Children(const QDomElement& parent, const QString& name)
{
    std::vector<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(name); !child.isNull(); child = child.nextSiblingElement(name))
        children.push_back(child);
    return children;
}

// Calls `edit` on every panel list: the containers under the screen layout at any depth and
// the floating windows.
void ForEachPanelList(const QDomElement& screen, const std::function<void(QDomElement&)>& edit)
{
    std::function<void(const QDomElement&)> walk = [&](const QDomElement& layout) {
        for (QDomElement child = layout.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("Container"))
                edit(child);
            else if (child.tagName() == QLatin1String("ContainerGroup"))
                walk(child.firstChildElement(QStringLiteral("ContainerLayout")));
        }
    };
    for (const QDomElement& layout : Children(screen, QStringLiteral("ScreenLayout")))
        walk(layout);
    for (QDomElement window : Children(screen, QStringLiteral("FloatingWindow")))
        edit(window);
}

// A missing or non-decimal Type fails the conversion and counts as 0, the same as a number outside
// kPanelTypes, so callers test a single value for a panel to drop.
int PanelTypeOf(const QDomElement& panel)
{
    bool ok = false;
    const int code = panel.attribute(QStringLiteral("Type")).toInt(&ok, 10);
    return ok ? ScreenLayoutXml::IsValidPanelType(code) : 0;
}

// Prunes the group's first layout; true when a container or group is left in it.
bool PruneGroup(QDomElement group);

// Each group is pruned inside before it is judged, so nested groups that become empty vanish in
// the same pass: a group holding only a group with one empty container goes as a whole.
void PruneLayout(QDomElement layout)
{
    for (QDomElement child = layout.firstChildElement(); !child.isNull();) {
        // The sibling is fetched before a removal, because a removed node no longer leads to the
        // next one.
        QDomElement next = child.nextSiblingElement();
        if (child.tagName() == QLatin1String("Container") && !child.hasChildNodes())
            layout.removeChild(child);
        else if (child.tagName() == QLatin1String("ContainerGroup") && !PruneGroup(child))
            layout.removeChild(child);
        child = next;
    }
}

bool PruneGroup(QDomElement group)
{
    QDomElement layout = group.firstChildElement(QStringLiteral("ContainerLayout"));
    if (layout.isNull())
        return false;
    PruneLayout(layout);
    return !layout.firstChildElement(QStringLiteral("Container")).isNull()
        || !layout.firstChildElement(QStringLiteral("ContainerGroup")).isNull();
}

} // namespace

int ScreenLayoutXml::IsValidPanelType(int code)
{
    for (int type : kPanelTypes) {
        if (type == code)
            return code;
    }
    return 0;
}

QString ScreenLayoutXml::StripPanels(const QString& layoutXml, int panelType, int mode)
{
    QDomDocument document;
    // The walks below recurse once per group; the check bounds that.
    if (!common::XmlUtilities::IsReadableDocument(layoutXml) || !document.setContent(layoutXml))
        return QDomDocument().toString(1);
    const QDomElement screen = document.firstChildElement(QStringLiteral("Screen"));
    ForEachPanelList(screen, [&](QDomElement& list) {
        bool holdsType = false;
        for (QDomElement panel = list.firstChildElement(); !panel.isNull();) {
            QDomElement next = panel.nextSiblingElement();
            const int type = PanelTypeOf(panel);
            // With mode 1, panelType 64 and panels of types 16, 64 and 8, the panel of type 8 is
            // removed, 16 gets IsActive 0 and 64 gets IsActive 1; the second loop then sets
            // IsCurrentPanel to 0 and 1.
            if (type == 0 || (mode == 0 && type == panelType)) {
                list.removeChild(panel);
            } else if (mode == 1) {
                panel.setAttribute(QStringLiteral("IsActive"), type == panelType ? 1 : 0);
                holdsType = holdsType || type == panelType;
            }
            panel = next;
        }
        // Lists without the wanted type are passed over, so they keep the current panel they had.
        if (mode == 1 && holdsType) {
            for (QDomElement panel = list.firstChildElement(); !panel.isNull(); panel = panel.nextSiblingElement())
                panel.setAttribute(QStringLiteral("IsCurrentPanel"), PanelTypeOf(panel) == panelType ? 1 : 0);
        }
    });
    return document.toString(1);
}

QString ScreenLayoutXml::PruneEmptyContainers(const QString& layoutXml)
{
    QDomDocument document;
    // The walks below recurse once per group; the check bounds that.
    if (!common::XmlUtilities::IsReadableDocument(layoutXml) || !document.setContent(layoutXml))
        return QDomDocument().toString(1);
    QDomElement screen = document.firstChildElement(QStringLiteral("Screen"));
    for (const QDomElement& layout : Children(screen, QStringLiteral("ScreenLayout")))
        PruneLayout(layout);
    for (const QDomElement& window : Children(screen, QStringLiteral("FloatingWindow"))) {
        if (!window.hasChildNodes())
            screen.removeChild(window);
    }
    return document.toString(1);
}

} // namespace kesp::ui
