#pragma once

#include "core/retrieval/retrievalquery.h"

#include <QObject>

class Workbench;
class Node;
class SpecifyRetrievalDialog;
class VariableLimitDialog;

// The main window's retrieval commands: Retrieve > "Set nodes" starts picking the nodes of a
// chain in the tree, each pick asks in "Specify retrieval" how the chain goes on, and the
// "Do retrieve " items run the report in one of its three modes into the text editor, proposed
// as "Output.rtf" in the project folder. Edit > "Selection" builds variable conditions with
// "Specify variable and limiting value" and marks the selected values node's children active
// or passive by them.
class RetrievalCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RetrievalCommands)

public:
    explicit RetrievalCommands(Workbench &w);
    ~RetrievalCommands() override;

    void setNodes();
    // "Text segments" and "Segment memos": the chain as it stands, or the selected node alone.
    void retrieve(int mode);
    // "Text and memo": always the selected node alone.
    void retrieveTextAndMemo();
    void selection();
    // A double click (or Enter) on a node while nodes are being picked.
    void pick(Node *node);

    // The query being built: the nodes picked so far and the conditions of the last
    // "Selection". Discarded when one of its nodes is destroyed or the tree is replaced.
    const RetrievalQuery &query() const { return m_query; }
    // The chain a following retrieval without "Set nodes" runs by (an analysis leaves its
    // overlap chain here).
    void setChain(const RetrievalChain &chain) { m_query.chain = chain; }

    SpecifyRetrievalDialog *specifyDialog() const { return m_specify; }
    VariableLimitDialog *limitDialog() const { return m_limit; }

private:
    void run(int mode);
    void endPicking();

    Workbench &m_w;
    SpecifyRetrievalDialog *m_specify;
    VariableLimitDialog *m_limit;
    RetrievalQuery m_query;
};

// Makes the dialogs and sets the commands and the retrieval pick of the main window.
RetrievalCommands *installRetrievalCommands(Workbench &w);
