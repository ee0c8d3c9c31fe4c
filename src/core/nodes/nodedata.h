#pragma once

#include <QtGlobal>

#include <memory>

// What a values node keeps open while its project is open: its variable table (the variables
// subsystem derives the real table from this). Destroying it closes the table.
class NodeTable
{
public:
    virtual ~NodeTable() = default;
};

// Flag bits of NodeData::flags.
enum NodeFlag : qint32 {
    nfFixedLines = 1, // the text file has a fixed line length: no word wrap when shown
    nfMemo = 2,       // a node memo file was made for the node
};

// The data record of one node. id, flags and color are stored in the node file; the three
// counters are work space for counting codings; varTable is the node's open variable table.
struct NodeData
{
    NodeData(qint32 id_, qint32 flags_, quint32 color_) : id(id_), flags(flags_), color(color_) {}

    qint32 id = 0;
    qint32 flags = 0;
    quint32 color = 0; // Windows colour value 0x00BBGGRR
    qint32 segCount = 0;
    qint32 segLength = 0;
    qint32 spareCount = 0;
    std::unique_ptr<NodeTable> varTable; // present only while the node has nsValues
};
