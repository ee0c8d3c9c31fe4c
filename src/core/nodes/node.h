#pragma once

#include "core/nodes/nodedata.h"

#include <QString>

#include <memory>
#include <vector>

// State bits of a node; a node may combine them. The state value is also the index of the
// picture shown beside the node's caption.
enum NodeState : int {
    nsPassive = 1, // passive node: left out, with what lies below it, by retrieval and analysis
    nsTrash = 2,   // the Trash node
    nsSubject = 4, // the subject node made by prestructured coding
    nsValues = 8,  // values node: owns a variable table db<id>.dbf with one row per child
};

// Reserved identifiers.
inline constexpr qint32 topNodeId = 0;
inline constexpr qint32 filesNodeId = 1;
// The files node's and text-file nodes' colour (teal), and the subject node's (purple).
inline constexpr quint32 filesNodeColor = 0x808000;
inline constexpr quint32 subjectNodeColor = 0x800080;

class NodeTree;

// One node of the project's tree. Its name and state are changed through NodeTree, which tells
// the views; the data record is the node's own.
class Node final
{
public:
    Node(const QString &name, int state, qint32 id, qint32 flags, quint32 color);
    ~Node();
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    const QString &name() const { return m_name; }
    int state() const { return m_state; }
    NodeData data;

    Node *parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    Node *child(int i) const { return m_children[size_t(i)].get(); }
    const std::vector<std::unique_ptr<Node>> &children() const { return m_children; }
    int row() const;   // index among the parent's children; 0 for the top node
    int level() const; // the top node 0, its children 1, ...
    bool hasChildren() const { return !m_children.empty(); }
    // True when this node lies (at any depth) below ancestor.
    bool isBelow(const Node *ancestor) const;

    // Pre-order walk of this node and everything below it. The walk keeps its own stack, so a
    // tree of any depth is walked without deep recursion.
    template <typename F> void forEach(F &&f) { walk(this, f); }
    template <typename F> void forEach(F &&f) const { walk(this, f); }

private:
    friend class NodeTree;
    QString m_name;
    int m_state = 0;
    Node *m_parent = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    mutable int m_order = -1; // pre-order position, kept by NodeTree

    template <typename N, typename F> static void walk(N *start, F &f)
    {
        std::vector<std::pair<N *, size_t>> stack; // a node and the next child to visit
        f(start);
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            auto &[n, next] = stack.back();
            if (next == n->m_children.size()) {
                stack.pop_back();
                continue;
            }
            N *c = n->m_children[next++].get();
            f(c);
            stack.emplace_back(c, 0);
        }
    }
};
