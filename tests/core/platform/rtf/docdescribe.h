#pragma once

#include <QString>

class QTextDocument;

namespace rtftest {

// A readable account of a document's text and formatting, one line per paragraph and one per
// run of equal character formatting, with the effective font (the document's default where a
// run sets none). Two documents that look the same give the same account.
QString describe(const QTextDocument &document);

} // namespace rtftest
