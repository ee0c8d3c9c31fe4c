#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The elements of an exchange project (project.qde) that a Morla project has a place for, as
// another program wrote them: the reader fills them in, the import maps them onto a project.
// The XML namespaces of an exchange project and of a codebook.
inline const QString kProjectNamespace = QStringLiteral("urn:QDA-XML:project:1.0");
inline const QString kCodebookNamespace = QStringLiteral("urn:QDA-XML:codebook:1.0");

namespace exchange {

// Codes nested deeper than this are no code tree but an attempt to exhaust the stack; the
// reader refuses them, so the export never writes them.
inline constexpr int maxCodeDepth = 200;

struct VarValue
{
    QString variable; // guid
    QString value;    // as written
    QString kind;     // TextValue, IntegerValue, ...
};

struct Selection
{
    QString guid;
    qint64 start = 0;
    qint64 end = 0;
    QStringList codes; // guids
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
    QStringList wholeCodes; // codings of the whole text
    QStringList notes;
    QList<VarValue> values;
};

struct Code
{
    QString guid;
    QString name;
    QString color;
    QString description;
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
};

struct Case
{
    QString name;
    QList<VarValue> values;
    QStringList sources;
};

// What project.qde describes, as read: identifiers are GUIDs in lower case without braces.
struct Project
{
    QString name;
    QList<Code> codes;
    QList<int> topCodes;
    QList<TextSource> texts;
    QList<Note> notes;
    QList<Variable> variables;
    QList<Case> cases;
    QStringList projectNotes;
    QString description;
    QStringList unsupported; // what was skipped, one line each
};

} // namespace exchange
