#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the demo project holds, as data: five interviews about a neighbourhood garden, the code
// tree, the codings, the memos and the files table's variables. demoproject.cpp builds a
// project from it with the program's own writers.

// One interview. Its paragraphs: the first is the title, the second the line of particulars;
// then "Speaker: text" paragraphs, the interviewer's starting "I: ". Text between asterisks is
// emphasis (italic in Rich Text; the asterisks are dropped in plain text).
struct DemoInterview
{
    QString fileName; // in the demo's text folder
    bool richText = false;
    QStringList paragraphs;
    // The files table's variables for this text: Age, Role, District, Years.
    int age = 0;
    QString role;
    QString district;
    int years = 0;
};

// A node of the code tree, by its path below the top node ("Motives/Food/Saving money"), with
// the colour of its branch (Windows colour value 0x00BBGGRR).
struct DemoCode
{
    QString path;
    quint32 color = 0;
};

// A coding: in interview `text` (an index into demoInterviews()), from the first occurrence of
// `from` to the end of the first occurrence of `to` at or after it, with the node at `path`.
// A non-empty memo becomes the segment's memo.
struct DemoCoding
{
    int text = 0;
    QString path;
    QString from;
    QString to;
    QString memo;
};

struct DemoNodeMemo
{
    QString path; // empty: the top node
    QStringList paragraphs;
};

// A variable of a values node's table: name, size text ("0" numerical) and the value per row,
// by the row node's name.
struct DemoVariable
{
    QString name;
    QString size;
};

const QList<DemoInterview> &demoInterviews();
const QList<DemoCode> &demoCodes();
const QList<DemoCoding> &demoCodings();
const QList<DemoNodeMemo> &demoNodeMemos();
// The files table's variables (their values are in each DemoInterview).
const QList<DemoVariable> &demoFileVariables();
// The node that gets a variable table of its own besides the files node, its one variable and
// the value for each of its sub nodes.
QString demoValuesNode();
DemoVariable demoValuesVariable();
QList<std::pair<QString, QString>> demoValuesRows();
