#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class AbstractMediaBackend;
class Project;

/// A project file's reference to one media file, from which a project is made:
///
///   <ProjectRef> <Timeline> <Width/> <Height/> </Timeline> <Media> <Filename/> </Media> </ProjectRef>
class ProjectRef {
public:
    /// Throws `XmlParseException` for another element (code 4), a missing part (5) or a
    /// size that is not a positive number (7).
    explicit ProjectRef(const XmlNode& element);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::wstring& MediaFilename() const { return m_filename; }

    /// A new project named after the media file, holding it as a media asset at the top of
    /// the bin, whose editing sequence (timeline type 0, the only one) has the referenced
    /// size. With creation option 1 and a backend the media is opened. Another timeline type
    /// throws std::invalid_argument "Unknown timeline type".
    std::shared_ptr<Project> CreateProject(int timelineType, int creationOption,
                                           const std::shared_ptr<AbstractMediaBackend>& media = nullptr) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::wstring m_filename;
};

} // namespace kesp::ledra
