#pragma once

#include "core/catalog/pendingcounts.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Catalog;
class CatalogSaver;
class CodingCounter;
class Node;
class NodeTree;
class ProgressReporter;
class Segment;
class VariableTableCounter;

// One text being coded: its catalog, the coding counts that the project's variable tables keep
// for it, and the rules of its segment memos. Every change of a text's codings goes through a
// session (the coding window, morla-cli's code and uncode, prestructured coding), so they all
// write the same files for the same edits.
//
// A session tells what changed as NodeTree does for nodes: segmentAdded after a segment is
// coded, segmentAboutToBeRemoved and segmentRemoved around a removal, segmentsReset after many
// segments at once (the uncoded rest), and edited after every edit of any kind. A view keeps
// itself from these alone; each edit is one call, so an edit can be taken back by the call
// that reverses it.
//
// Opened Background, the catalog file is written shortly after every change by a background
// writer, and the counts follow every coding at once (and are taken back when the codings are
// given up). Opened OnSave, nothing is written until save(), and the counts reach the tables
// only after the catalog is stored.
class CodingSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodingSession)

public:
    enum class Saving { Background, OnSave };

    // What becomes of the memo of a segment that is removed.
    enum class MemoRule {
        Delete, // the memo file is deleted with its segment
        Keep,   // left in place; a new segment given the number sets it aside
    };

    // The tree must outlive the session. The counts go to the project's variable tables, or to
    // counter when one is given.
    CodingSession(NodeTree &tree, const QString &projectFolder, CodingCounter *counter = nullptr,
                  QObject *parent = nullptr);
    ~CodingSession() override;

    struct OpenResult
    {
        bool ok = false;
        // Why the catalog cannot be used (ok false), or a problem to show although it was read.
        QString message;
        QString caption;
        QStringList warnings; // records left out or mended, one per line at fault
        bool created = false; // the text had no catalog: a fresh one was written
    };
    // Reads (or makes) the catalog of the text-file node fileNode, its count in the files
    // table refreshed. textLength: the text's length in catalog positions, or -1 when the text
    // could not be read. A session that is open is closed first, as close() does.
    OpenResult open(Node *fileNode, qint32 textLength, Saving saving,
                    ProgressReporter *progress = nullptr);
    bool isOpen() const { return m_catalog != nullptr; }
    // The project folder of the next open(), for a session kept from one project to the next.
    void setProjectFolder(const QString &folder) { m_projectFolder = folder; }

    Catalog *catalog() const { return m_catalog.get(); }
    Node *fileNode() const { return m_fileNode; }
    const QString &projectFolder() const { return m_projectFolder; }
    NodeTree &tree() const { return m_tree; }
    // The background writer (null unless opened Background).
    CatalogSaver *saver() const { return m_saver; }

    // Segments are never coded with the top node, the files node or a text-file node.
    bool refusesNode(const Node *node) const;

    // What an edit did.
    struct Edit
    {
        bool done = false;
        Segment *segment = nullptr; // the segment coded (code, changeCode)
        qint32 number = 0;          // its number, or the number of the segment removed
        QString refusal;            // why nothing was done (done false)
        // What went wrong beside the edit, each to be said (a count not kept, a memo not set
        // aside, moved or deleted); the edit stands all the same.
        QStringList problems;
    };

    // Codes begin..end (end one past the last character) with node. memoOf: a removed
    // segment whose memo the new segment takes over (a code given anew), or 0.
    Edit code(qint32 begin, qint32 end, Node *node, qint32 memoOf = 0);
    // Removes the segment with this number (the main segment stays).
    Edit uncode(qint32 number, MemoRule memo);
    Edit uncode(Segment *segment, MemoRule memo);
    // Gives a segment another node: it is removed and coded anew with node, and its memo goes
    // with it. The new segment gets a new number.
    Edit changeCode(qint32 number, Node *node);

    // "Code the uncoded rest": every stretch of the text that no shown segment covers (passive
    // and Trash nodes' segments are passed over) becomes a segment coded with node.
    struct RestEdit
    {
        std::vector<Segment *> segments; // the segments coded, in text order
        QString refusal;                 // why the walk stopped before the end of the text
        QStringList problems;            // as for Edit
    };
    RestEdit codeRest(Node *node);

    // The first shown segment that begins after (forward) or before from, in begin order;
    // with node, only one coded with a node of that node's name. Null when there is none.
    Segment *jumpTarget(qint32 from, bool forward, const Node *node) const;

    // Writes the catalog now (a background write under way is waited for and the one asked
    // for is dropped) and then the counts that go with it.
    struct SaveResult
    {
        bool stored = false;
        QString error;      // the catalog file that could not be written (stored false)
        QString countError; // counts that could not be updated although the catalog was
    };
    SaveResult save();
    // The counts held for the catalog as read (its text's count refreshed on opening) go to
    // the tables now, without waiting for a save. Returns what could not be updated.
    QString commitCounts();
    // The codings since the last save are given up: their counts are taken back (Background)
    // or dropped (OnSave). Returns what could not be taken back.
    QString giveUp();
    // Lets go of the catalog without writing it; the caller has saved or given up first.
    void close();

Q_SIGNALS:
    void segmentAdded(Segment *segment);
    void segmentAboutToBeRemoved(Segment *segment);
    void segmentRemoved(qint32 number);
    void segmentsReset();
    void edited();
    // A background write failed; error names the file (said once until a write succeeds).
    void writeFailed(const QString &error);

private:
    void noteEdit();

    NodeTree &m_tree;
    QString m_projectFolder;
    Node *m_fileNode = nullptr;
    CodingCounter *m_counter = nullptr; // given, in place of the project's tables
    std::unique_ptr<VariableTableCounter> m_tables;
    std::unique_ptr<PendingCounts> m_counts; // the catalog's counter, in front of m_tables
    std::unique_ptr<Catalog> m_catalog;
    CatalogSaver *m_saver = nullptr;
    qsizetype m_countsInWrite = 0; // count changes the background write under way has stored
};
