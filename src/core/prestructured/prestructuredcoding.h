#pragma once

#include "core/catalog/catalog.h"
#include "core/nodes/node.h"
#include "core/prestructured/prestructuredparser.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CodingSession;
class NodeTree;
class ProgressReporter;

// Prestructured coding: a text typed with its codes in it (an interview whose answers begin
// with a speaker's or a subject's word) is coded in one pass. Every code becomes a node under
// the subject node "#Subject", a child of the top node made when it is missing, and every
// stretch it codes becomes a segment of the text's catalog. A text is coded this way once: the
// catalog keeps how many segments the pass made, and a text with a positive count is refused.
class PrestructuredCoding final
{
public:
    // What coding the parsed stretches did to the tree and the catalog.
    struct Result
    {
        // The list "Codes found", each code once in the order first met: "* " + code for a node
        // made in this run, " " + code for one that was there already.
        QStringList codeLines;
        int foundCount = 0; // segments made
        Node *subjectNode = nullptr;
        bool subjectCreated = false;
        int nodesCreated = 0; // the subject node included
        // What went wrong on the way but left the codings made so far sound: counts that could
        // not be kept, segments without a level, a stretch the catalog refused (the pass stops
        // there).
        QStringList problems;
    };

    // The stretches of a catalog text (the text as the catalog counts it), each with its node.
    struct Plan
    {
        std::vector<PrestructuredSegment> stretches;
        std::vector<Node *> nodes; // one per stretch
        Result result;             // the list, the subject node and the nodes made so far
    };

    // Parses catalogText and finds or makes the subject node and a node under it for every
    // code. Changes only the tree. richText: the text is a Rich Text document's, whose last
    // paragraph ends with its paragraph mark (see PrestructuredParser).
    static Plan makeNodes(NodeTree &tree, const QString &catalogText, bool richText = false);
    // Adds one segment per stretch of the plan to catalog and sets the catalog's prestructured
    // count. Writes no file.
    static void addSegments(Plan &plan, Catalog &catalog);
    // The same through an open coding session, which tells its views of every segment.
    static void addSegments(Plan &plan, CodingSession &session);
    // Both steps.
    static Result code(NodeTree &tree, Catalog &catalog, const QString &catalogText,
                       bool richText = false);

    // How a whole run ended.
    enum class Outcome {
        Coded,          // the catalog (and the node file, when nodes were made) was written
        AlreadyCoded,   // refused: the text was coded this way before; nothing changed
        NotLoaded,      // the text could not be read
        NoCatalog,      // the catalog file exists but cannot be used
        NodeFileFailed, // nodes were made but the node file could not be written: the catalog
                        // was left as it was, so no segment refers to a node the file lacks
        CatalogFailed,  // the catalog could not be written; it keeps its previous contents
    };

    struct Run
    {
        Outcome outcome = Outcome::NotLoaded;
        Result result;
        QString message; // why it did not end with Coded (a first line, then details)
        QString caption;
        QStringList warnings; // what the catalog reader left out or mended
    };

    // The whole run on the text of the text-file node fileNode, in session (opened on it
    // here, saved on demand): reads the text and its catalog (refreshing the text's count in
    // the files table), refuses a text coded this way before, makes the nodes and writes the
    // node file (through writeNodeFile, when nodes were made; it says itself why it failed),
    // and only then codes the catalog and writes it. The session is left open.
    static Run run(CodingSession &session, Node *fileNode,
                   const std::function<bool()> &writeNodeFile,
                   ProgressReporter *progress = nullptr);

    // The program's texts.
    static QString subjectName();        // "#Subject"
    static QString alreadyCodedText();   // a second run on a text
    static QString windowCaption();      // "Pre structured coding"
    static QString listHeading();        // "Codes found"
    static QString foundText(int count); // the status line with the number of segments found

    static constexpr quint32 codeColor = subjectNodeColor;
    // The catalog keeps the count in 16 bits; a larger pass stores the largest count, which
    // still refuses a second run.
    static constexpr int maxStoredCount = 32767;
};
