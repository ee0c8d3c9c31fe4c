#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct AgreementResult;

// The report of a comparison of two coders, as it is appended to the editor and printed by
// morla-cli: what was compared, the table of figures (one row per code, then "(all codes)"),
// what was left out, and the disagreements of each code in reading order.
QStringList agreementReportLines(const AgreementResult &result);

// The table of figures: the header row, one row per code compared, then "(all codes)". Counts
// are whole numbers, measures decimals with four places or "n/a" where they are not defined.
QList<QStringList> agreementTableRows(const AgreementResult &result);

// The table as CSV: UTF-8, comma-separated, fields quoted where RFC 4180 needs it, lines
// ending in CR LF.
QByteArray agreementCsv(const AgreementResult &result);

// The table as tab-separated lines, as spreadsheets paste it.
QString agreementTabText(const AgreementResult &result);

// A measure as the table writes it: four decimal places, or "n/a".
QString measureText(const std::optional<double> &value);
