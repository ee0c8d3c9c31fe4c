#pragma once

#include <QByteArray>

// What the Word and OpenDocument fuzz targets check of every document they read.
namespace fuzzoffice {

// Makes the QGuiApplication that text documents need (offscreen, never a display).
int initialize(int *argc, char ***argv);

// Loads the document as a text (LoadedText) and aborts, naming the target, when the text read
// alone is not the document's or fails where the document does not, or when a catalog position
// does not convert into the document and back.
void check(const QByteArray &document, const char *target);

} // namespace fuzzoffice
