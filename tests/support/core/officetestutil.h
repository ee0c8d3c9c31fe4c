#pragma once

#include <QByteArray>
#include <QString>

// Small Word and OpenDocument documents made in the test, for the constructs one at a time.
namespace officetest {

struct WordParts
{
    QString body;        // the content of w:body
    QString styles;      // the content of w:styles; no styles part when empty
    QString numbering;   // the content of w:numbering; no numbering part when empty
    bool strict = false; // the strict namespaces, as Word's "Strict Open XML" writes them
    // When given, word/document.xml as a whole instead of the body; %1 stands for the
    // namespace declarations.
    QString document;
};

// A .docx as Word packs one: content types, the package's and the document's relationships,
// word/document.xml with the body, and the styles and numbering parts given.
QByteArray wordDocument(const WordParts &parts);
QByteArray wordDocument(const QString &body);

struct OpenDocumentParts
{
    QString body;            // the content of office:text
    QString automaticStyles; // the content of content.xml's office:automatic-styles
    QString styles;          // the content of styles.xml's office:styles
    QString mimetype = QStringLiteral("application/vnd.oasis.opendocument.text");
    // When given, content.xml as a whole; %1 stands for the namespace declarations.
    QString content;
};

// An .odt as Writer packs one: the mimetype first and stored, the manifest, content.xml and
// styles.xml.
QByteArray openDocument(const OpenDocumentParts &parts);
QByteArray openDocument(const QString &body);

// The catalog text of the interview of tests/data/office (word-interview.docx and its .odt):
// speakers in bold, a tracked change accepted, a numbered list and a table, as Word and Writer
// show them.
QString interviewText();

} // namespace officetest
