#pragma once

#include <QString>

#include <memory>

namespace office {

class OfficePackage;
class TextWriter;

// Reads a Word document (WordprocessingML, transitional or strict) from its package into a
// TextWriter: the main document part found through the package's relationships, its styles,
// numbering and theme fonts, and its body as OfficeReader describes.
class DocxReader final
{
public:
    explicit DocxReader(OfficePackage &package);
    ~DocxReader();
    DocxReader(const DocxReader &) = delete;
    DocxReader &operator=(const DocxReader &) = delete;

    // False, with errorString() saying why, when the package holds no Word document (a
    // spreadsheet, a presentation) or a part it needs is missing or damaged.
    bool read(TextWriter &out);
    QString errorString() const;

private:
    class Parser;
    std::unique_ptr<Parser> m_parser;
};

} // namespace office
