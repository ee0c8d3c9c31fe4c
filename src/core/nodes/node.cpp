#include "core/nodes/node.h"

Node::Node(const QString &name, int state, qint32 id, qint32 flags, quint32 color)
    : data(id, flags, color), m_name(name), m_state(state)
{}

// The subtree goes leaf by leaf from a list, so that a deep tree is not destroyed by recursion
// through the children's destructors.
Node::~Node()
{
    std::vector<std::unique_ptr<Node>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<Node> n = std::move(pending.back());
        pending.pop_back();
        for (auto &c : n->m_children)
            pending.push_back(std::move(c));
        n->m_children.clear();
    }
}

int Node::row() const
{
    if (!m_parent)
        return 0;
    const auto &siblings = m_parent->m_children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return int(i);
    }
    return -1;
}

int Node::level() const
{
    int l = 0;
    for (const Node *p = m_parent; p; p = p->m_parent)
        ++l;
    return l;
}

bool Node::isBelow(const Node *ancestor) const
{
    for (const Node *p = m_parent; p; p = p->m_parent) {
        if (p == ancestor)
            return true;
    }
    return false;
}
