#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The elements of an exchange project (project.qde) or codebook (.qdc) that a Morla project has
// a place for, as another program wrote them: the reader fills them in, the import maps them
// onto a project.
// The XML namespaces of an exchange project and of a codebook.
inline const QString kProjectNamespace = QStringLiteral("urn:QDA-XML:project:1.0");
inline const QString kCodebookNamespace = QStringLiteral("urn:QDA-XML:codebook:1.0");

namespace exchange {

// Codes nested deeper than this are no code tree but an attempt to exhaust the stack; the
// reader refuses them, so the export never writes them.
inline constexpr int maxCodeDepth = 200;

// The names of the sets that stand for the passive state of texts and of codes.
inline const QString kPassiveTextsSet = QStringLiteral("Passive texts");
inline const QString kPassiveCodesSet = QStringLiteral("Passive codes");

// A GUID as elements are matched by it: in lower case, without braces or surrounding blanks.
QString guidKey(const QString &text);
// Whether a GUID so matched is one the format allows (8-4-4-4-12 hexadecimal digits): only
// those are kept and written back.
bool isValidGuid(const QString &key);
// A code's name as a node holds it: runs of line breaks and tabs one space, trimmed, and
// "(unnamed)" for none.
QString codeNodeName(const QString &name);
// The colour "#RRGGBB" or "#RGB" as a node keeps it; false (color untouched) for anything else.
bool nodeColorOf(const QString &text, quint32 *color);

struct VarValue
{
    QString variable; // guid
    QString value;    // as written
    QString kind;     // TextValue, IntegerValue, ...
};

struct Coding
{
    QString guid;
    QString code; // guid
    QStringList notes;
};

struct Selection
{
    QString guid;
    qint64 start = 0;
    qint64 end = 0;
    QList<Coding> codings;
    QStringList notes;
    QString description;
};

struct TextSource
{
    QString guid;
    QString name;
    QString plainTextPath;
    QString richTextPath;
    QString plainContent;
    bool hasPlainContent = false;
    QString description;
    QList<Selection> selections;
    QList<Coding> wholeCodings; // codings of the whole text
    QStringList notes;
    QList<VarValue> values;
    // For the text representation of a PDF source: the PDF's name, and how many of its
    // selections lie on the pages rather than in the text.
    bool ofPdf = false;
    QString pdfName;
    int pdfSelections = 0;
};

struct Code
{
    QString guid;
    QString name;
    QString color;
    QString description;
    bool codable = true;
    QStringList notes;
    QList<int> children; // indexes into Project::codes
};

struct Note
{
    QString guid;
    QString name;
    QString plainContent;
    QString plainTextPath;
    QString richTextPath;
};

struct Variable
{
    QString guid;
    QString name;
    QString type;
    QString description;
};

struct Case
{
    QString guid;
    QString name;
    QString description;
    QList<VarValue> values;
    QStringList sources;
    QStringList codes;
    QStringList selections;
};

struct Set
{
    QString guid;
    QString name;
    QString description;
    QStringList codes;
    QStringList sources;
    QStringList notes;
};

struct User
{
    QString guid;
    QString name;
};

// What project.qde or a codebook describes, as read: identifiers are GUIDs in lower case
// without braces.
struct Project
{
    QString name;
    QList<Code> codes;
    QList<int> topCodes;
    QList<TextSource> texts;
    QList<Note> notes;
    QList<Variable> variables;
    QList<Case> cases;
    QList<Set> sets;
    QList<User> users;
    QStringList projectNotes;
    QString description;
    QStringList unsupported; // what was skipped, one line each
};

} // namespace exchange
