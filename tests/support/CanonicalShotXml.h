#pragma once

// A composite shot's XML that names its identifiers by their order of first appearance, so two
// shots that differ only in their identifiers (an import, a copy) give the same text.

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

namespace zdtest {

inline QString CanonicalShotXml(const kesp::ledra::CompositionAsset& composition)
{
    kesp::ledra::XmlDocument document;
    kesp::ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    composition.Serialize(document, root);
    const QString text = document.ToXmlString();
    static const QRegularExpression id(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    QHash<QString, int> order;
    QString canonical;
    int last = 0;
    for (auto match = id.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString key = found.captured().toLower();
        if (!order.contains(key))
            order.insert(key, order.size());
        canonical += text.mid(last, found.capturedStart() - last) + QStringLiteral("id%1").arg(order.value(key));
        last = found.capturedEnd();
    }
    return canonical + text.mid(last);
}

} // namespace zdtest
