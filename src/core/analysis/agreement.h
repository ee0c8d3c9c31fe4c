#pragma once

#include "core/project/projectlifecycle.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Node;
class ProjectSession;
struct AnalysisRun;

// How far two coders agree who coded the same texts with the same code tree, each in a copy of
// the project: the first project is the one open (or named first), the second the other
// coder's copy.
//
// Texts are paired by their catalog text (the same text, whatever the file's path or format),
// codes by their path of names from the top node. A code's characters are the catalog
// positions its own segments cover (not its sub codes'): a segment covers its begin up to, not
// including, its end, as a coded selection is stored, and a line break counts as the two
// characters it is in the catalog text. Every character of a compared text falls for each code
// into one of four cells: coded by both coders, by the first only, by the second only, or by
// neither.

// The characters of one code (or of all codes, summed) over the compared texts, and each
// coder's segments of it with those the other coder covers to at least the threshold.
struct AgreementCounts
{
    qint64 both = 0;
    qint64 firstOnly = 0;
    qint64 secondOnly = 0;
    qint64 neither = 0;
    qint64 firstSegments = 0;
    qint64 firstAgreed = 0;
    qint64 secondSegments = 0;
    qint64 secondAgreed = 0;

    qint64 characters() const { return both + firstOnly + secondOnly + neither; }
    AgreementCounts &operator+=(const AgreementCounts &o);
    friend bool operator==(const AgreementCounts &, const AgreementCounts &) = default;
};

// The measures of a table of counts; none where the formula would divide by zero.
struct AgreementMeasures
{
    // (both + neither) / characters.
    std::optional<double> agreement;
    // Cohen's kappa: (observed - expected) / (1 - expected), the expected agreement from each
    // coder's share of coded characters.
    std::optional<double> kappa;
    // both / (both + first only + second only): agreement on the text anyone coded.
    std::optional<double> codedAgreement;
    // Krippendorff's alpha for two coders and two values (coded, not coded) per character,
    // nominal: 1 - (n - 1) * (first only + second only) / (n0 * n1), n = 2 * characters and
    // n1, n0 the coded and uncoded values of both coders together.
    std::optional<double> alpha;
};

AgreementMeasures agreementMeasures(const AgreementCounts &c);

// A stretch of a text that one coder coded with a code and the other did not: the catalog
// positions begin up to, not including, end, and the text there (shortened when long, line
// breaks shown as "¶").
struct AgreementStretch
{
    int text = 0; // index into AgreementResult::texts
    qint32 begin = 0;
    qint32 end = 0;
    bool byFirst = true; // coded by the first coder only; else by the second only
    QString excerpt;
};

struct CodeAgreement
{
    QStringList path; // the names from below the top node down to the code
    AgreementCounts counts;
    std::vector<AgreementStretch> stretches; // every disagreement, in reading order
    // The path as the report and the table name it: the names joined by "/".
    QString name() const { return path.join(u'/'); }
};

// A text compared: its path in each project and its length in catalog positions.
struct ComparedText
{
    QString first;
    QString second;
    qint32 length = 0;
};

struct AgreementOptions
{
    // The codes compared: this node of the first project's tree and every code below it; null
    // or the top node for all codes.
    const Node *below = nullptr;
    // Texts marked passive (a selection by variable conditions leaves them so) are left out
    // unless this is set.
    bool passiveTexts = false;
    // The share of a segment, in percent, that the other coder's codings of the same code must
    // cover for the segment to count as agreed.
    double threshold = 90.0;
    // When set, the per-character labels of every code are written to this file, one line per
    // code: its name, the first coder's labels and the second's, tab-separated, each label "1"
    // (coded) or "0" for one character of the compared texts in turn. For checking the
    // measures with other programs.
    QString labelFile;
};

struct AgreementResult
{
    QString error; // why nothing could be compared; the rest is then empty
    QString caption;

    QString firstFolder;
    QString secondFolder;
    QString scope; // the name of the node whose codes were compared; empty for all codes
    double threshold = 90.0;
    bool passiveTexts = false;
    std::vector<ComparedText> texts;
    qint64 characters = 0; // of the compared texts together
    std::vector<CodeAgreement> codes;
    AgreementCounts total; // the codes' counts summed

    int passiveTextsLeftOut = 0;
    QStringList textsLeftOut;    // "<file>: why", in the first project's order, then the second's
    QStringList firstOnlyCodes;  // code names only the first project has
    QStringList secondOnlyCodes; // and only the second
    QStringList unclearCodes;    // "<name>: why": a path that names more than one code
    QStringList warnings;        // catalogs read with problems, codings past a text's end

    bool ok() const { return error.isEmpty(); }
};

// Compares the codings of the first project with the second's. Catalogs are only read; each
// run's status shows the text being read. A text that cannot be read in either project, or
// whose catalog cannot be read, is left out and listed.
AgreementResult compareCoders(AnalysisRun &first, AnalysisRun &second,
                              const AgreementOptions &options);

// Opens the project at folder for reading alone, as another coder's copy is read while it may
// be open elsewhere: no lock is taken and the folder is marked read-only for this process, so
// nothing in it is written. *warnings gets what opening it met.
ProjectResult openProjectToRead(const QString &folder, ProjectSession &session,
                                QStringList *warnings);

// True when the two folders are one project folder (also through links).
bool sameProjectFolder(const QString &a, const QString &b);

// The message for comparing a project with itself.
QString sameProjectText();
