#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class NodeTree;
class Segment;
struct ProjectPaths;

// The identifiers (GUIDs) another program gave to what a project holds, kept beside the node
// file in "<name>.exchange-ids" so that an export writes them back and the other program finds
// its codes, texts, selections and notes again; and the few marks an export needs to write
// back what an import mapped onto the project's own tables (which column names a case, which
// columns are sets and what their names were).
//
// The project's own files know nothing of it: a project without it (or with one that cannot
// be read) exports with new identifiers. Everything is keyed by what does not change while a
// project lives: a node's identifier (kept through renames and moves; a deleted node's entry is
// simply never asked for again, identifiers are not given twice) and a segment's number
// together with its text, span and node (numbers can be given again after a segment goes, and
// the new segment is then another one).
//
// The file is UTF-8 text: a first line "Morla exchange identifiers 1", then one line per entry,
// "<kind> TAB <key> TAB <guid>" with an optional TAB and name; "%", TAB and line breaks in keys
// and names are written as %25, %09, %0A and %0D. Lines end in LF.
class ExchangeIds final
{
public:
    enum class Kind {
        Code,         // key: node identifier
        Source,       // key: text-file node identifier
        Selection,    // key: segmentKey
        Coding,       // key: segmentKey
        Note,         // key: "node:<id>" or "segment:" + segmentKey
        Variable,     // key: tableKey; name: the variable's name in the exchange file
        Set,          // key: tableKey, or "passive-texts" / "passive-codes"; name as for a variable
        Case,         // key: "code:<id>" (a row of a values node) or "name:<case name>"
        CaseColumn,   // key: tableKey of the column that names each text's case; no GUID
        CaseVariable, // key: tableKey of a column whose values belong to cases; no GUID
    };
    struct Entry
    {
        QString guid; // "-" for the marks without one
        QString name;
    };

    static QString pathFor(const ProjectPaths &paths);
    static QString nodeKey(qint32 nodeId) { return QString::number(nodeId); }
    static QString segmentKey(qint32 fileId, const Segment &segment);
    static QString tableKey(qint32 nodeId, const QString &column);

    // Reads the file at path. A missing file holds no identifiers; a file that cannot be read,
    // is no such file or has lines that cannot be used is read as far as it can be, and what
    // was passed over is said in *warnings (the file and the line). Never fails.
    void read(const QString &path, QStringList *warnings);
    // Writes the entries to path (atomically). When read() found the file damaged, the file as
    // it was is kept beside it first ("<name>.damaged-<date>").
    bool write(const QString &path, QString *error);

    bool isEmpty() const { return m_entries.isEmpty(); }
    const Entry *find(Kind kind, const QString &key) const;
    // The GUID of an entry, or empty.
    QString guid(Kind kind, const QString &key) const;
    void set(Kind kind, const QString &key, const QString &guid, const QString &name = {});
    void remove(Kind kind, const QString &key);
    // The entries of one kind, ordered by key.
    QList<std::pair<QString, Entry>> entries(Kind kind) const;
    // Forgets the entries of nodes, texts and columns the project no longer has.
    void prune(const NodeTree &tree);

private:
    QHash<std::pair<int, QString>, Entry> m_entries;
    bool m_damaged = false;
    QString m_readPath;
};
