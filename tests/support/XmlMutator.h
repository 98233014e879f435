#pragma once

// Seeded damage to XML documents, for the tests that feed readers broken files.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace zdtest {

/// Applies one change to a fresh parse of a seed document: kind 0 deletes an element, 1
/// duplicates it, 2 swaps it with its next sibling, 3 replaces its content by a garbage text,
/// 4 sets an attribute (an existing one, else `newAttribute`) to a garbage text, 5 renames it,
/// 6 moves it under another element. Same seed and generator state, same result.
class XmlMutator {
public:
    static constexpr int KindCount = 7;

    XmlMutator(QString seed, std::vector<QString> garbage, QString newAttribute)
        : m_garbage(std::move(garbage))
        , m_newAttribute(std::move(newAttribute))
    {
        m_seed.setContent(seed);
    }

    QString Mutate(std::mt19937& random, int kind) const
    {
        QDomDocument document = m_seed.cloneNode(true).toDocument();
        std::vector<QDomElement> elements;
        Collect(document.documentElement(), elements);
        QDomElement target = elements[Pick(random, elements.size())];
        const QString garbage = m_garbage[Pick(random, m_garbage.size())];
        QDomNode parent = target.parentNode();
        const bool isRoot = parent.isNull() || parent.isDocument();
        switch (kind) {
        case 0:
            if (!isRoot)
                parent.removeChild(target);
            break;
        case 1:
            if (!isRoot)
                parent.insertAfter(target.cloneNode(true), target);
            break;
        case 2: {
            QDomElement next = target.nextSiblingElement();
            if (!next.isNull())
                parent.insertBefore(next, target);
            break;
        }
        case 3:
            while (target.hasChildNodes())
                target.removeChild(target.firstChild());
            if (!garbage.isEmpty())
                target.appendChild(document.createTextNode(garbage));
            break;
        case 4: {
            const QDomNamedNodeMap attributes = target.attributes();
            if (attributes.count() > 0)
                target.setAttribute(attributes.item(int(Pick(random, size_t(attributes.count())))).nodeName(), garbage);
            else
                target.setAttribute(m_newAttribute, garbage);
            break;
        }
        case 5: target.setTagName(QStringLiteral("Unexpected")); break;
        default: {
            QDomElement other = elements[Pick(random, elements.size())];
            bool inside = false;
            for (QDomNode n = other; !n.isNull(); n = n.parentNode())
                inside = inside || n == target;
            if (!inside && !isRoot)
                other.appendChild(target);
            break;
        }
        }
        return document.toString(1);
    }

    /// For the first element of each name without child elements, and the first attribute of each
    /// element name and attribute name: the seed with that text replaced by each of `values`.
    std::vector<QString> EveryTextReplaced(const std::vector<QString>& values) const
    {
        std::vector<QDomElement> elements;
        Collect(m_seed.documentElement(), elements);
        std::vector<std::pair<size_t, QString>> targets; // element index, attribute name (empty: the text)
        std::vector<QString> seen;
        for (size_t i = 0; i < elements.size(); ++i) {
            const QDomElement& e = elements[i];
            std::vector<std::pair<QString, QString>> names;
            if (e.firstChildElement().isNull())
                names.emplace_back(e.tagName(), QString());
            const QDomNamedNodeMap attributes = e.attributes();
            for (int a = 0; a < attributes.count(); ++a)
                names.emplace_back(e.tagName() + QLatin1Char('@') + attributes.item(a).nodeName(),
                                   attributes.item(a).nodeName());
            for (const auto& [signature, attribute] : names) {
                if (std::find(seen.begin(), seen.end(), signature) != seen.end())
                    continue;
                seen.push_back(signature);
                targets.emplace_back(i, attribute);
            }
        }
        std::vector<QString> texts;
        for (const auto& [index, attribute] : targets) {
            for (const QString& value : values) {
                QDomDocument document = m_seed.cloneNode(true).toDocument();
                std::vector<QDomElement> copies;
                Collect(document.documentElement(), copies);
                QDomElement target = copies[index];
                if (attribute.isEmpty()) {
                    while (target.hasChildNodes())
                        target.removeChild(target.firstChild());
                    if (!value.isEmpty())
                        target.appendChild(document.createTextNode(value));
                } else {
                    target.setAttribute(attribute, value);
                }
                texts.push_back(document.toString(1));
            }
        }
        return texts;
    }

    static size_t Pick(std::mt19937& random, size_t count)
    {
        return std::uniform_int_distribution<size_t>(0, count - 1)(random);
    }

private:
    static void Collect(const QDomElement& element, std::vector<QDomElement>& elements)
    {
        elements.push_back(element);
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            Collect(child, elements);
    }

    QDomDocument m_seed;
    std::vector<QString> m_garbage;
    QString m_newAttribute;
};

} // namespace zdtest
