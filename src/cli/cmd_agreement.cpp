// The comparison of two coders: how far the codings of a project and another coder's copy of it
// agree, code by code, and where they differ. Both projects are only read.
#include "cli/cli.h"
#include "cli/session.h"
#include "core/analysis/agreement.h"
#include "core/analysis/agreementreport.h"
#include "core/analysis/analysisrun.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/platform/settings.h"
#include "core/project/textfiles.h"

using namespace Qt::StringLiterals;

namespace {

// One string feeds both the registration's usage and the usage message in runAgreement.
const char *const agreementUsage = "PROJECT-FOLDER OTHER-PROJECT-FOLDER [NODE-ID] [--threshold P] "
                                   "[--csv FILE] [--all-texts]";

// Why a node's codes cannot be compared, or empty when they can.
QString refusalOf(const NodeTree &tree, const Node *n)
{
    // The checks run in this order, so a text file's node that also sits in the Trash is refused
    // as a text file's node.
    const QString id = QString::number(n->data.id);
    if (isTextFileNode(n))
        return u"node "_s + id + u" is a text file's node, which takes no codings"_s;
    if (n == tree.filesNode())
        return u"node "_s + id + u" is the files node: it holds the texts, not codes"_s;
    if (isInTrash(n))
        return u"node "_s + id + u" is in the Trash, whose codes are not compared"_s;
    return QString();
}

int runAgreement(const QStringList &arguments, cli::Io &io)
{
    const QString usage = u"usage: morla-cli agreement "_s + QString::fromUtf8(agreementUsage);
    QStringList args = arguments;
    AgreementOptions options;
    // The default threshold comes from the user's settings; --threshold replaces it for this run
    // only.
    options.threshold = SettingsStore().segmentAgreementPercent();
    QString csvPath;
    // i advances only past positional arguments. An option is removed in place, together with its
    // value when it takes one, so the same index is read again. Options may therefore stand
    // anywhere among the folders.
    for (qsizetype i = 0; i < args.size();) {
        const QString a = args.at(i);
        if (a == u"--threshold"_s || a == u"--csv"_s) {
            if (i + 1 >= args.size())
                return cli::fail(io, a + u" needs a value"_s);
            const QString value = args.at(i + 1);
            if (a == u"--csv"_s) {
                csvPath = value;
            } else {
                bool ok = false;
                // For example, "80%" reads as 80. The negated range test also refuses a result
                // that is not a number, because both comparisons are false for it. 0 is refused
                // and 100 is accepted.
                const double p = QString(value).remove(u'%').toDouble(&ok);
                if (!ok || !(p > 0 && p <= 100))
                    return cli::fail(io, u"--threshold needs a percentage above 0 and at most "
                                         u"100, not "_s +
                                             value);
                options.threshold = p;
            }
            args.remove(i, 2);
        } else if (a == u"--all-texts"_s) {
            options.passiveTexts = true;
            args.removeAt(i);
        } else if (a.startsWith(u"--"_s)) {
            return cli::fail(io, u"unknown option "_s + a);
        } else {
            ++i;
        }
    }
    // Two folders and an optional node must remain once the options are gone.
    if (args.size() < 2 || args.size() > 3)
        return cli::fail(io, usage);
    if (sameProjectFolder(args.at(0), args.at(1)))
        return cli::fail(io, sameProjectText());

    // Both are read as every reading subcommand reads a project, and then kept from any write.
    cli::Session first(io);
    if (!first.open(args.at(0), cli::Session::Access::Read))
        return 1;
    // The project is marked read-only right after opening, before any node is looked up or
    // counted.
    first.state.setReadOnly(true);
    if (args.size() == 3) {
        // The node is looked up in the first project only. A null result returns 1 with no further
        // message from here.
        const Node *n = first.node(args.at(2));
        if (!n)
            return 1;
        if (const QString refusal = refusalOf(first.tree(), n); !refusal.isEmpty())
            return cli::fail(io, refusal);
        options.below = n;
    }
    cli::Session second(io);
    // Unlike a failure of the first project, a failure here is followed by a message naming the
    // other project.
    if (!second.open(args.at(1), cli::Session::Access::Read))
        return cli::fail(io, u"the other project "_s + args.at(1) + u" cannot be opened"_s);
    second.state.setReadOnly(true);
    // An unset variable leaves labelFile empty.
    options.labelFile = qEnvironmentVariable("MORLA_AGREEMENT_LABELS");

    AnalysisRun firstRun(first.state);
    AnalysisRun secondRun(second.state);
    const AgreementResult r = compareCoders(firstRun, secondRun, options);
    if (!r.ok())
        return cli::fail(io, cli::oneLine(r.error, r.caption));
    for (const QString &l : agreementReportLines(r))
        io.out << l << u'\n';
    io.out.flush();
    // The CSV is written only after the report has been printed.
    if (!csvPath.isEmpty()) {
        QString why;
        if (!writeFileAtomically(csvPath, agreementCsv(r), &why))
            return cli::fail(io, u"The figures cannot be written to "_s + csvPath + u": "_s + why);
    }
    // This is checked last. With no text in common, the report and the CSV are still produced, but
    // the exit status is 1.
    if (r.texts.empty())
        return cli::fail(io, u"no text was compared: the two projects have no text in common"_s);
    return 0;
}

} // namespace

// Registered as a text command, so the front end keeps only these fields and hands the run on.
// maxArgs is -1 because options and their values still sit in the arguments; runAgreement counts
// the rest itself.
MORLA_CLI_TEXT_COMMAND("agreement", agreementUsage,
                       "compare two coders' copies of a project: agreement per code (of NODE-ID "
                       "and below) and every disagreement; --csv writes the figures, --all-texts "
                       "takes passive texts too",
                       2, -1, runAgreement)
