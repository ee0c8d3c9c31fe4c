#pragma once

#include "core/catalog/segment.h"
#include "core/catalog/segmentrunindex.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <span>
#include <vector>

class CodingCounter;
class QIODevice;
class Node;
class NodeTree;
class ProgressReporter;

// What a catalog needs from around it.
struct CatalogContext
{
    // The tree the catalog's nodes belong to. It must outlive the catalog; nodes may be added
    // while a catalog is open, but not moved, sorted or deleted.
    NodeTree *tree = nullptr;
    QString projectFolder;                // where the catalog files are
    CodingCounter *counter = nullptr;     // the "NumCod" counts; null: counts are not kept
    ProgressReporter *progress = nullptr; // drives the segments bar; null: no progress shown
    // A text that has no catalog yet gets a fresh one written at once. Off for looking at a
    // catalog without changing anything on disk.
    bool createMissing = true;
};

// The catalog of one text: its segments, headed by the main segment that stands for the whole
// text, kept in three orders at once (by begin, by end, by node), each a doubly linked chain
// that starts with the main segment. The catalog owns its segments; it refers to the tree's
// nodes and so must not outlive the tree. Changes reach the catalog file only through
// writeCatalog.
//
// The catalog file has one line per segment in begin order, the main segment's first: a space,
// then begin, end, node identifier, number (the prestructured count in the main segment's
// line), the begin-order index of the next segment by end and of the next by node (-1 for
// none), each followed by " \t", and the node's name; lines end in CR LF. It is cp1252, or
// UTF-8 behind a byte-order mark when a node name needs it.
class Catalog final
{
public:
    struct OpenResult
    {
        // Null when the file exists but cannot be used; message then says why, naming the
        // file, and the file has not been touched.
        std::unique_ptr<Catalog> catalog;
        // A problem to show even though the catalog was read (memory ran out), or why there is
        // no catalog.
        QString message;
        QString caption;
        // Records that were left out or look wrong, one text per line of the file at fault.
        QStringList warnings;
        bool created = false; // the file did not exist: a fresh catalog was made
        int droppedCount = 0; // records of nodes that are no longer in the tree
    };

    // Reads the catalog of the text-file node fileNode, or makes a fresh one when the text has
    // no catalog yet. textLength is the loaded text's length, or -1 when the text is not
    // loaded. With updateCounts, the text's count in the files node's table is set to the
    // number of segments read (main segment included).
    static OpenResult openCatalog(const CatalogContext &context, Node *fileNode, qint32 textLength,
                                  bool updateCounts);

    // The same for a catalog file already opened for reading (the file is never written).
    static OpenResult readCatalog(const CatalogContext &context, Node *fileNode, qint32 textLength,
                                  bool updateCounts, QIODevice &file);

    ~Catalog();
    Catalog(const Catalog &) = delete;
    Catalog &operator=(const Catalog &) = delete;

    // Writes the catalog file atomically. Returns the number of records written, or -1 with
    // *error set to the file's path (shown under writeFailedCaption()); the file then keeps
    // its previous contents. A catalog that memory ran out on while it was read is never
    // written: that would lose the records not read.
    int writeCatalog(QString *error = nullptr);
    // The bytes writeCatalog writes, and the same as text; both fill in orderIndex.
    QByteArray catalogBytes();
    QString catalogText();

    // Codes begin..end with node: the new segment gets the next number, takes its place in the
    // three orders, becomes the current segment, counts in the variable tables, and the levels
    // are recomputed (once a LevelBatch ends, while one lives). Null, with *error set, when the
    // segment cannot be coded (the top node or a node of the files branch, a begin before the text,
    // an end before the begin, no number left). A memo file that a removed segment left under the
    // new segment's number is set aside (setAsideStaleSegmentMemo), so that the new segment does
    // not take it for its own. A count that could not be updated, or a memo that could not be set
    // aside, is reported in *error, but the segment stays.
    Segment *addSegment(qint32 begin, qint32 end, Node *node, QString *error = nullptr);

    // Removes and destroys segment, updates the counts and recomputes the levels. The main
    // segment cannot be removed: false, with *error set to mainSegmentText().
    bool removeSegment(Segment *segment, QString *error = nullptr);

    // Gives every segment a nesting level, the smallest of 1 to 127 that no segment still open
    // at its begin holds. Returns maxLevel(). Segments that found no free level get -1;
    // unleveledCount() says how many.
    int assignLevels();

    // While one lives, addSegment and removeSegment leave the levels as they are, and they
    // are assigned once when the last one ends: adding many segments in a row (prestructured
    // coding, an import) then costs one pass over the catalog instead of one per segment.
    // Nothing that reads levels may be asked of the catalog in between.
    class LevelBatch
    {
    public:
        explicit LevelBatch(Catalog &catalog) : m_catalog(catalog) { ++catalog.m_levelBatches; }
        ~LevelBatch()
        {
            if (--m_catalog.m_levelBatches == 0)
                m_catalog.assignLevels();
        }
        LevelBatch(const LevelBatch &) = delete;
        LevelBatch &operator=(const LevelBatch &) = delete;

    private:
        Catalog &m_catalog;
    };

    // The first segment in begin order with this number, or null.
    Segment *findSegment(qint32 number) const;

    // Sets segCount and segLength of every node of the tree from this catalog: the number of
    // segments coded with a node of the same identifier, and their lengths end - begin + 1.
    void countByNode() const;
    // The same for the given nodes only; the other nodes keep what they had. For the counts of
    // a few nodes in each of many catalogs, without a walk over the whole tree for each.
    void countByNode(std::span<Node *const> nodes) const;

    // The first segment coded with node in node order (disregarded or not), or null; the walk
    // over a node's segments goes on with next(byNode) while the node stays the same.
    Segment *firstOfNode(const Node *node) const;

    Segment *mainSegment() const { return m_mainSegment; }
    Segment *currentSegment() const { return m_currentSegment; }
    Segment *lastSegment() const { return m_lastSegment; }
    qint32 segmentCount() const { return m_segmentCount; }
    qint32 nextNumber() const { return m_nextNumber; }
    qint16 prestructuredCount() const { return m_prestructuredCount; }
    void setPrestructuredCount(qint16 count) { m_prestructuredCount = count; }
    Node *fileNode() const { return m_fileNode; }
    qint32 maxLevel() const { return m_maxLevel; }
    bool levelsChanged() const { return m_levelsChanged; }
    int unleveledCount() const { return m_unleveledCount; }
    // The catalog file's path.
    QString fileName() const { return m_fileName; }

    // Checks that the three chains and their indexes agree with each other (for tests and
    // fuzzing); empty when they do, else what is wrong.
    QString checkConsistency() const;

    // The program's own texts for what the callers show.
    static QString errorCaption();        // "Error"
    static QString levelsExhaustedText(); // one per segment that got no level
    static QString mainSegmentText();     // removing the main segment
    static QString writeFailedCaption();  // caption of a failed write; the text is the path
    static QString noMemoryText();        // memory ran out while reading
    static QString topOrFileNodeText();   // coding with the top node or a files-branch node

    static constexpr int maxLevels = 127;

private:
    Catalog(const CatalogContext &context, Node *fileNode);

    struct BeginKey
    {
        qint64 operator()(const Segment *s) const { return s->begin(); }
    };
    struct EndKey
    {
        // The end order descends; the index ascends.
        qint64 operator()(const Segment *s) const { return -qint64(s->end()); }
    };
    struct NodeKey
    {
        const NodeTree *tree;
        qint64 operator()(const Segment *s) const;
        qint64 make(const Node *node, qint32 begin) const;
    };

    Segment *makeSegment(qint32 begin, qint32 end, Node *node, qint32 number);
    void freeSegment(Segment *s);
    void makeMainSegment(qint32 begin, qint32 end);
    // Places s into the three orders by the insertion rule, starting from the current segment,
    // and makes it the current segment. May throw std::bad_alloc, leaving the catalog as it was.
    void insert(Segment *s);
    Segment *placeByBegin(const Segment *s, const Segment *c) const;
    Segment *placeByEnd(const Segment *s) const;
    Segment *placeByNode(const Segment *s, const Segment *c) const;
    // Removes s from the three orders and destroys it.
    void destroy(Segment *s);
    QString updateCounts(const Node *node, int delta);
    // Sets aside a memo file left under a new segment's number; the error text, or empty.
    QString setAsideStaleMemo(qint32 number);

    CatalogContext m_context;
    QString m_fileName;

    Segment *m_mainSegment = nullptr;
    Segment *m_currentSegment = nullptr;
    Segment *m_lastSegment = nullptr;
    Segment *m_lastByEnd = nullptr;
    Segment *m_lastByNode = nullptr;
    qint32 m_segmentCount = 0;
    qint32 m_nextNumber = 1;
    qint16 m_prestructuredCount = 0;
    Node *m_fileNode = nullptr;
    std::array<bool, maxLevels + 1> m_levelInUse{};
    qint32 m_maxLevel = 0;
    bool m_levelsChanged = false;
    int m_unleveledCount = 0;
    int m_levelBatches = 0; // LevelBatch objects alive
    bool m_numbersExhausted = false;
    bool m_readWhole = true;    // false when memory ran out while reading: never written then
    bool m_readProblem = false; // read with warnings: the file is kept beside itself first
    // The numbers of memo files in the text's memo folder that no segment has, listed at the
    // first new segment, ascending; each is set aside when a new segment gets its number.
    bool m_staleMemosListed = false;
    std::vector<qint32> m_staleMemoNumbers;

    std::vector<std::unique_ptr<unsigned char[]>> m_slabs;
    size_t m_slabSize = 0;
    size_t m_slabUsed = 0;
    void *m_freePlaces = nullptr;

    SegmentRunIndex<BeginKey> m_beginRuns;
    SegmentRunIndex<EndKey> m_endRuns;
    SegmentRunIndex<NodeKey> m_nodeRuns;
};
