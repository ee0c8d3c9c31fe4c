#pragma once

#include <QString>

#include <memory>

namespace office {

class OfficePackage;
class TextWriter;

// Reads an OpenDocument text from its package into a TextWriter: its styles (styles.xml, and the
// automatic styles of content.xml), list and outline numbering, and the body of content.xml as
// OfficeReader describes.
class OdtReader final
{
public:
    explicit OdtReader(OfficePackage &package);
    ~OdtReader();
    OdtReader(const OdtReader &) = delete;
    OdtReader &operator=(const OdtReader &) = delete;

    // False, with errorString() saying why, when content.xml is missing, damaged, or holds no
    // text body.
    bool read(TextWriter &out);
    QString errorString() const;

private:
    class Parser;
    std::unique_ptr<Parser> m_parser;
};

} // namespace office
