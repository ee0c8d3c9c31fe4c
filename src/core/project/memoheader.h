#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The memos of a project, node memos (NodeMemo<id>.rtf) and segment memos (memo<id>/mem*.rtf),
// are Rich Text files that start with a header saying what they belong to, when they were
// made and where they are kept; the user writes below it. The editor puts these lines into a
// new memo; the demo project writes whole memos with them.

// The font a new memo is written in.
QString memoFontFamily();

// "Memo for node <name>", "Created at <stamp>", "", "Name of this file: <path>", "".
QStringList nodeMemoHeader(const QString &nodeName, const QDateTime &created, const QString &path);

// "Memo for file <text>,  Segment  <node> position <begin>-><end>", then as for a node memo.
QStringList segmentMemoHeader(const QString &textFile, const QString &nodeName, qint32 begin,
                              qint32 end, const QDateTime &created, const QString &path);

// A whole memo as Rich Text: one paragraph per line, in the memo font. Needs a
// QGuiApplication (it goes through a QTextDocument).
QByteArray memoRichText(const QStringList &lines);

// How many of a memo's first lines are the header above: the title ("Memo for node ..." or
// "Memo for file ..."), "Created at ...", then as far as they are still there the empty line,
// "Name of this file: ..." and the empty line after it. 0 when the memo does not start so.
int memoHeaderLineCount(const QStringList &lines);

// A memo's text (lines separated by LF) without its header: what its writer wrote. The header
// names the memo's file with its folder, which means nothing outside this computer.
QString memoTextWithoutHeader(const QString &text);

// The same for a memo's Rich Text: the paragraphs of the header are taken out, the rest keeps
// its formatting. The bytes as they are when there is no header (or they are no Rich Text).
// Needs a QGuiApplication.
QByteArray memoRichTextWithoutHeader(const QByteArray &rtf);
