#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace kesp::ledra {

struct XmlTree;

/// Parses XML text into a tree, refusing what the data model never writes and what could
/// harm the reader:
/// - a document type (and with it any entity declaration, so no entity expansion and no
///   external entity), and references other than the five predefined ones and character
///   references, wherever they stand;
/// - element nesting deeper than `kMaxDepth` levels;
/// - characters XML cannot hold, text that is not valid in its encoding, attributes given
///   twice, more than one root element or text outside it.
///
/// Text made only of blanks is kept in an element that holds nothing else (a name of three
/// spaces stays three spaces) and dropped between elements, where it is only indentation.
/// Comments and character data inside the root are kept; processing instructions are not.
/// The parser reads the structure; the characters are checked on the bytes and the references
/// on the tree it built, so nothing that looks like markup inside a value escapes the checks.
class XmlReader {
public:
    static constexpr int kMaxDepth = 256;

    /// Replaces `tree`'s content; on failure leaves it empty and puts the reason, with line
    /// and column, into `error`.
    static bool Parse(const QByteArray& bytes, XmlTree& tree, QString& error);
    /// The checks of `Parse` on UTF-8 text that the tree may keep as its own (without `exact`,
    /// only those of its structure: the characters and attributes given twice are not looked
    /// at, see `XmlDocument::ReadFile`): `buffer` (`size`
    /// bytes, allocated with pugixml's allocation function) is parsed where it is and handed to
    /// the tree, or freed, whatever the outcome. False, the tree empty, when the text is
    /// refused or is not plain UTF-8; the caller then parses its copy with `Parse`, which says
    /// why (the buffer itself is changed by the parse and cannot tell the place).
    static bool ParseInPlace(char* buffer, std::size_t size, XmlTree& tree, bool exact = true);
};

} // namespace kesp::ledra
