#pragma once

#include "engines/ledra/text/TextTokenFormat.h"

#include <QDataStream>
#include <QMetaType>

#include <vector>

Q_DECLARE_METATYPE(kesp::ledra::TextTokenFormat::Outline)
/// A format's outline list travels in a QVariant (format attribute 3, and the outline drag data).
Q_DECLARE_METATYPE(std::vector<kesp::ledra::TextTokenFormat::Outline>)

// In the outline's own namespace, where Qt's meta-type system finds them.
namespace kesp::ledra {

/// Stream form of the text outlines (item data of a dragged outline row):
///
///   outline: float size, float red, float green, float blue, float alpha   (20 bytes)
///   list:    qint32 count, then count outlines
///
/// A list whose count is negative or larger than the bytes left can hold, or whose stream fails
/// part way, reads as empty and leaves the stream failed.
QDataStream& operator<<(QDataStream& stream, const ledra::TextTokenFormat::Outline& outline);
QDataStream& operator>>(QDataStream& stream, ledra::TextTokenFormat::Outline& outline);
QDataStream& operator<<(QDataStream& stream, const std::vector<ledra::TextTokenFormat::Outline>& outlines);
QDataStream& operator>>(QDataStream& stream, std::vector<ledra::TextTokenFormat::Outline>& outlines);

} // namespace kesp::ledra

namespace kesp::ui::common {

/// Registers the stream operators under the outline types' names; safe to call again.
void RegisterTextOutlineStreams();

} // namespace kesp::ui::common
