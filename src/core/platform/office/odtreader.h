#pragma once

#include <QString>

namespace office {

class OfficePackage;
class TextWriter;

// Reads an OpenDocument text from its package into out: its styles (styles.xml, and the
// automatic styles of content.xml), list and outline numbering, and the body of content.xml as
// OfficeReader describes. False, with *error saying why, when content.xml is missing, damaged,
// or holds no text body.
bool readOpenDocumentText(OfficePackage &package, TextWriter &out, QString *error);

} // namespace office
