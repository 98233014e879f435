#pragma once

#include "qvtl/QvID.h"

#include <QString>

class QXmlStreamReader;

namespace kesp::ui::common {

/// Typed readers of one attribute of the element on which the stream reader stands, shared
/// by the readers of screen layouts, open composite shots and workspaces. Each throws
/// `ScreenXmlException` with the reader's line and the attribute's name: "Missing attribute"
/// when it is absent, "Attribute conversion error" when its text does not convert.
///
/// Encodings: integers in decimal; booleans "0"/"1" (a longer text may carry a leading "+",
/// or "-" for 0, and otherwise only zeros before the last digit: "001" and "+1" are true,
/// "-0" false; "true", "-1", "10" and "" fail); reals in the C locale; identifiers in the
/// 36-character form without braces.
class XmlUtilities {
public:
    static unsigned ReadUInt(QXmlStreamReader& reader, const QString& name);
    static int ReadInt(QXmlStreamReader& reader, const QString& name);
    static double ReadDouble(QXmlStreamReader& reader, const QString& name);
    static bool ReadBool(QXmlStreamReader& reader, const QString& name);
    /// Also fails with "Invalid attribute value" for the null id unless `allowNull`.
    static qvtl::QvID ReadQvID(QXmlStreamReader& reader, const QString& name, bool allowNull);
    /// The "Version" attribute; 0 when it is missing or not a number. Fails with
    /// "Invalid version" (the version as detail) when it exceeds `maxVersion`.
    static unsigned ReadVersion(QXmlStreamReader& reader, unsigned maxVersion);

    /// The boolean rule above on a bare text; false in `ok` when the text does not convert.
    static bool ParseBool(const QString& text, bool* ok);

    /// Checks a whole text before a reader walks it, with the limits of the project files
    /// (nesting depth, entities, characters): fails with `failure` at line 0 without detail.
    /// The readers' own recursion is bounded by that depth.
    static void CheckDocument(const QString& text, const QString& failure);
    /// True when `CheckDocument` lets the text through.
    static bool IsReadableDocument(const QString& text);
};

} // namespace kesp::ui::common
