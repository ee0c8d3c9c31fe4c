#pragma once

#include <QString>

namespace office {

class OfficePackage;
class TextWriter;

// Reads a Word document (WordprocessingML, transitional or strict) from its package into out:
// the main document part found through the package's relationships, its styles, numbering and
// theme fonts, and its body as OfficeReader describes. False, with *error saying why, when the
// package holds no Word document (a spreadsheet, a presentation) or a part it needs is missing
// or damaged.
bool readWordDocument(OfficePackage &package, TextWriter &out, QString *error);

} // namespace office
