#pragma once

#include <QtGlobal>

class Node;

// The coded span of one segment. Positions count a line break as two characters. What end
// holds depends on what made the segment (one past the last character for the main segment
// and for a coded selection, the last character itself for a coded uncoded stretch and for
// prestructured coding), so readers decide how many characters a segment takes.
//
// The fields are read-only for everyone but the catalog: the catalog keeps every segment in
// three sorted chains, and a begin or end changed behind its back would break them.
class SegmentBase
{
public:
    qint32 begin() const { return m_begin; }
    qint32 end() const { return m_end; }
    // 0 for the main segment, 1 to 127 for the others, -1 when no level was free.
    qint32 level() const { return m_level; }
    // Scratch flag of the level assignment; true outside it.
    bool open() const { return m_open; }
    // Unique within its catalog and kept for the segment's life, also across runs; names the
    // segment's memo file. 0 for the main segment.
    qint32 number() const { return m_number; }
    // Position in begin order (main segment 0); valid only just after the catalog was written.
    qint32 orderIndex() const { return m_orderIndex; }
    // The node the segment is coded with; the catalog does not own it.
    Node *node() const { return m_node; }

protected:
    SegmentBase(qint32 begin, qint32 end, Node *node, qint32 number)
        : m_begin(begin), m_end(end), m_number(number), m_node(node)
    {}
    ~SegmentBase() = default;
    SegmentBase(const SegmentBase &) = delete;
    SegmentBase &operator=(const SegmentBase &) = delete;

    friend class Catalog;

    qint32 m_begin;
    qint32 m_end;
    qint32 m_level = 0;
    bool m_open = true;
    qint32 m_number;
    qint32 m_orderIndex = 0;
    Node *m_node;
};
