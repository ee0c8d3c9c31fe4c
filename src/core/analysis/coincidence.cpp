/*
 * Writes the coincidence report of two nodes as text lines. For each text file of the tree, the
 * file's catalog is opened through the run and coincidenceCount measures both nodes in it. The
 * function row then lays those figures out in fixed columns under the heading. The figures of the
 * listed files are summed into the closing "All files" row. A catalog that cannot be opened ends
 * the report with only the error and caption set.
 */
#include "core/analysis/coincidence.h"

#include "core/analysis/analysisrun.h"
#include "core/analysis/overlapcount.h"
#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"

using namespace Qt::StringLiterals;

namespace {

QString num(qint64 v, int w)
{
    return QString::number(v).rightJustified(w);
}

// "%6.4f" of part / whole; a dash where the whole is 0 and the ratio has no value.
QString ratio(qint64 part, qint64 whole)
{
    // Shares divide by size1 or size2, which is 0 when only the other node is coded in that file.
    // For example, ratio(5, 15) gives "0.3333".
    if (whole <= 0)
        return u"-"_s.rightJustified(6);
    return QString::number(double(part) / double(whole), 'f', 4).rightJustified(6);
}

QString row(const QString &name, const CoincidenceCount &c, bool shares)
{
    // The name is padded to 50 characters, then size1, size2, overlap and either follow, each four
    // wide (a longer number is kept whole), then cc as overlap / either. For example, 10 and 10
    // characters sharing 5 give either 15 and cc 0.3333.
    QString line = name.leftJustified(50) + u"  "_s + num(c.size1, 4) + u"  "_s + num(c.size2, 4) +
                   u"  "_s + num(c.overlap, 4) + u"   "_s + num(c.either, 4) + u"   "_s +
                   ratio(c.overlap, c.either);
    if (shares)
        line += u"   "_s + ratio(c.overlap, c.size1) + u"   "_s + ratio(c.overlap, c.size2);
    return line;
}

} // namespace

CoincidenceResult coincidenceLines(AnalysisRun &run, const Node *first, const Node *second,
                                   bool shares)
{
    CoincidenceResult r;
    NodeTree &tree = run.session.tree;
    // Without a files node there are no text files: the result has no lines and no error, so ok()
    // is true.
    if (!tree.filesNode())
        return r;
    const QString hyphens(70, u'-');
    QStringList lines;
    lines << hyphens << u"Coincidence Coefficient for nodes"_s;
    lines << nodePath(first) + u" &"_s << nodePath(second) << QString();
    QString heading = u"Filename"_s.leftJustified(50) + u" size1 size2  olap   plus     cc"_s;
    if (shares)
        heading += u"     share1   share2"_s;
    lines << heading;
    CoincidenceCount total;
    for (Node *f : textFileNodes(tree)) {
        if (f->state() & nsPassive) {
            lines << hyphens << u" ***** File "_s + f->name() + u" sorted out!"_s << QString();
            continue;
        }
        QString error;
        const std::unique_ptr<Catalog> cat = run.openCatalog(f, &error);
        if (!cat) {
            r.error = error;
            r.caption = u"Error"_s;
            return r;
        }
        const CoincidenceCount c = coincidenceCount(*cat, first, second);
        // A file where neither node is coded gets no row and adds nothing to the totals.
        if (c.either <= 0)
            continue;
        total.size1 += c.size1;
        total.size2 += c.size2;
        total.overlap += c.overlap;
        total.either += c.either;
        lines << row(f->name(), c, shares);
    }
    lines << row(u"All files"_s, total, shares);
    r.lines = lines;
    return r;
}
