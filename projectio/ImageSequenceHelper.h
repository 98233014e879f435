#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace kesp::ui::common {

/// Decides, once per import, whether still images that are frames of image sequences come in as
/// sequences or as single images, and groups them by sequence. GUI thread.
namespace ImageSequenceHelper {

/// The groups of `files` to import as sequences: empty when images were chosen or no file is a
/// frame of a sequence in its folder. With `ask` the user is asked (at most once, the box offers
/// to remember the answer); without it the remembered answer is used, images when none is.
std::vector<QStringList> ResolveImportFiles(const QStringList& files, QWidget* parent, bool ask);
/// Files of one sequence together, in the order their first members came; each group in natural
/// order (shot_2 before shot_10, letter case ignored).
std::vector<QStringList> GroupSequences(const QStringList& files);
/// The first file, in natural order, of the sequence `path` belongs to in its folder; `path`
/// itself when its folder is gone or holds no other file of the sequence.
QString FirstSequenceFile(const QString& path);
/// True when `a` comes before `b` in natural order.
bool NaturalLess(const QString& a, const QString& b);

} // namespace ImageSequenceHelper
} // namespace kesp::ui::common
