#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// A library item as the content library's page describes it (a JSON object of strings).
struct LibraryFileInfo {
    QString type; ///< "template" (a composite shot) or "media"
    QString fileName; ///< the file inside the archive, the one to import
    qint32 fileSizeBytes = 0;
    QString zipFileName; ///< the downloaded archive
    qint32 zipFileSizeBytes = 0;
};

/// Reads a description; members that are missing or not strings stay empty (sizes 0), the sizes
/// are read like `atoi` (leading digits, clamped to 32 bits) and invalid JSON gives an empty one.
/// A file name that is more than one plain path component (empty, absolute, with a folder or a
/// ".." part) is dropped, so that it can never name a file outside its folder.
LibraryFileInfo ParseLibraryFileInfo(const QString& text);
/// The library folder the item unpacks into: templates for a "template" whose suffix is the
/// edition's composite-shot extension (exact case), media for a "media" with a media suffix (any
/// case); empty otherwise.
QString LibraryDestinationFolder(const LibraryFileInfo& info, int productEdition);
/// The downloaded archive of the item in `downloadsFolder`. When the file of that name has
/// another size, the first "*.zip" of the folder whose base name contains the archive's base
/// name and whose size is right (a browser's numbered copy); empty when none is. The expected
/// path when no file of that name exists; empty without an archive name.
QString FindDownloadedArchive(const LibraryFileInfo& info, const QString& downloadsFolder);

/// The program's object that the maker's web pages call through the web channel, under the
/// name "qvApplicationApi": a few plain commands and the editor's half of the content library
/// (whether an item was downloaded, and unpacking and importing it).
class KespWebHelper : public QObject {
    Q_OBJECT

public:
    KespWebHelper(std::shared_ptr<KespDocument> document, QObject* parent);
    ~KespWebHelper() override;

public slots:
    void newEmptyProject();
    /// Only http and https addresses are opened.
    void openURLInBrowser(const QString& url);
    void restartApplication(bool openOnboardingProject);
    void restartApplication();
    /// Whether the item's archive is complete in the downloads folder or its file is unpacked
    /// with the right size.
    bool isFileDownloaded(const QString& fileInfo);
    /// Unpacks the item's archive when its file is not there yet and asks for the file to be
    /// imported into the current project; "Import Error" when it cannot be.
    void openDownloadedFile(const QString& fileInfo);
    QString locale();

signals:
    /// Part of the interface the pages see; the program does not emit it.
    void localeChanged(QString locale);

private:
    std::weak_ptr<KespDocument> m_document;
};

} // namespace kesp::ui::common
