#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What an exchange keeps in a node's memo beyond the user's own text: the mark of a code that
// other programs do not let the user code with, and the descriptions of the variables, sets
// and cases of the node's variable table. The import writes them, the export reads them back.
//
// A memo then reads (below the header an editor puts there, if any):
//
//   Not codable: in other analysis programs this code groups the codes below it.
//   <the user's own text>
//
//   Variable Age_group: <description>
//
//   Case Ann: <description>
//
// An entry begins with a line "Variable <column>: ", "Set <column>: " or "Case <name>: " for a
// column or case the table has, and runs to the next entry or the memo's end. Delete the first
// line, and the code is codable in other programs too.
namespace exchange {

inline const QString kNotCodableLine =
    QStringLiteral("Not codable: in other analysis programs this code groups the codes below it.");

struct MemoEntry
{
    enum class Kind { Variable, Set, Case };
    Kind kind = Kind::Variable;
    QString name; // a column's name, or a case's
    QString text;
};

// The entries an exchange looks for in one memo: the names of each kind.
struct MemoEntryNames
{
    QStringList variables;
    QStringList sets;
    QStringList cases;
};

struct MemoParts
{
    bool notCodable = false;
    QString text; // the user's own text, each break one LF
    QList<MemoEntry> entries;
    // The user's own text as Rich Text with its formatting (the memo's other paragraphs taken
    // out), or empty for a memo that is no Rich Text or has no text of its own.
    QByteArray richText;
};

// Takes a memo file's bytes (Rich Text or plain) apart; catalogText is its text as a text is
// loaded (used for a plain memo). The header lines are left out. Needs a QGuiApplication.
MemoParts splitMemo(const QByteArray &bytes, const QString &catalogText,
                    const MemoEntryNames &names);

// A memo as the import writes it: the mark (notCodable), the text, or the Rich Text rich with its
// formatting when given, then the entries, each a paragraph after an empty one. Empty when there
// is nothing to write. Needs a QGuiApplication.
QByteArray composeMemo(bool notCodable, const QString &text, const QByteArray &rich,
                       const QList<MemoEntry> &entries);

// "Variable <name>: <text>" and so on, as the memo holds an entry.
QString memoEntryText(const MemoEntry &entry);

} // namespace exchange
