/*
 * Builds a text's code line: for each active code, the stretches it covers in the text, and from
 * these the stretches where two or more codes meet. codeLine opens the text's catalog and merges
 * each code's own segments through a TextBlockSet into a strip. It then sweeps over all strip ends
 * to find the overlap depth at each position. codeLineTable flattens the strips into one row per
 * stretch.
 */
#include "core/analysis/codeline.h"

#include "core/analysis/analysisrun.h"
#include "core/analysis/coderelations.h"
#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/retrieval/textblockset.h"

#include <algorithm>

using namespace Qt::StringLiterals;

CodeLine codeLine(AnalysisRun &run, Node *text)
{
    CodeLine line;
    line.text = text;
    NodeTree &tree = run.session.tree;
    if (!text || !isTextFileNode(text)) {
        line.error = u"Point at a text file in the node tree"_s;
        line.caption = u"Code line"_s;
        return line;
    }
    const std::unique_ptr<Catalog> cat = run.openCatalog(text, &line.error);
    run.setStatus(QString());
    if (!cat) {
        line.caption = u"Error"_s;
        return line;
    }
    line.begin = cat->mainSegment()->begin();
    line.end = cat->mainSegment()->end();
    for (Node *code : codesBelow(tree, tree.topNode())) {
        // The code's own segments, merged as a retrieval merges them.
        TextBlockSet set(cat.get());
        int segments = 0;
        // The catalog chains a node's segments byNode from firstOfNode; the walk stops as soon as
        // the segment belongs to another node, and counts segments before merging, so segments can
        // exceed the spans.
        for (const Segment *s = cat->firstOfNode(code); s && s->node() == code;
             s = s->next(byNode)) {
            set.insertSegment(s);
            ++segments;
        }
        // Codes with no segment in this text get no strip.
        if (set.isEmpty())
            continue;
        CodeLineStrip strip;
        strip.code = code;
        strip.segments = segments;
        for (const TextBlock &b : set)
            strip.spans.push_back(CodeLineSpan{b.start, b.end});
        line.strips.push_back(std::move(strip));
    }

    // A sweep over the strips' ends: +1 where a span starts, -1 after it ends.
    std::vector<std::pair<qint64, int>> events;
    for (const CodeLineStrip &s : line.strips) {
        for (const CodeLineSpan &span : s.spans) {
            events.emplace_back(span.start, +1);
            // Ends are inclusive, so the span leaves the count at end+1: [0,4] and [5,9] give -1
            // and +1 both at 5, and they do not overlap.
            events.emplace_back(qint64(span.end) + 1, -1);
        }
    }
    std::sort(events.begin(), events.end());
    int depth = 0;
    for (size_t k = 0; k < events.size();) {
        const qint64 at = events[k].first;
        // Every event at one position is applied before the depth is read, so touching spans never
        // yield an empty overlap.
        while (k < events.size() && events[k].first == at)
            depth += events[k++].second;
        line.mostCodes = std::max(line.mostCodes, depth);
        if (k == events.size())
            break;
        const qint64 next = events[k].first;
        // Depth stays constant on [at, next-1]. A stretch that continues the last overlap at the
        // same depth extends it: depth 2 on [10,14] then on [15,20] becomes one overlap [10,20].
        if (depth >= 2) {
            CodeLineOverlap o{CodeLineSpan{qint32(at), qint32(next - 1)}, depth};
            if (!line.overlaps.empty() && line.overlaps.back().codes == depth &&
                line.overlaps.back().span.end + 1 == o.span.start)
                line.overlaps.back().span.end = o.span.end;
            else
                line.overlaps.push_back(o);
        }
    }
    return line;
}

FigureTable codeLineTable(const CodeLine &line)
{
    FigureTable t;
    t.header << u"code"_s << u"start"_s << u"end"_s << u"characters"_s;
    for (const CodeLineStrip &s : line.strips) {
        const QString path = nodePath(s.code);
        for (const CodeLineSpan &span : s.spans)
            t.rows << QStringList{path, QString::number(span.start), QString::number(span.end),
                                  QString::number(qint64(span.end) - span.start + 1)};
    }
    return t;
}
