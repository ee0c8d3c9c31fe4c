#pragma once

#include "core/retrieval/retrievalquery.h"

#include <QDateTime>
#include <QString>

#include <memory>

class ProjectSession;
class ProgressReporter;
class QTextDocument;

// What a report run tells around it while it goes; every call may be left unanswered.
class RetrievalObserver
{
public:
    virtual ~RetrievalObserver() = default;
    // A hint shown for a while (seconds), e.g. a file that gave nothing.
    virtual void timedMessage(const QString &text, int seconds);
    // The status bar's text: the file at work, empty at the end.
    virtual void statusText(const QString &text);
    // A message box with caption.
    virtual void error(const QString &caption, const QString &text);
    // A file that was read, but with a problem the text says (naming the file); the run goes
    // on. By default a message box "Warning".
    virtual void warning(const QString &text);
};

struct RetrievalReport
{
    // The report as one rich-text document; null when the run ended early (memory ran out).
    std::unique_ptr<QTextDocument> document;
    int filesRetrieved = 0;
    qint64 totalTextLength = 0;
    // Every text file of the project was gone through: the query is used up (a retrieval
    // that follows without new nodes picked takes the selected node).
    bool complete = false;
};

// Retrieves by query.chain, copying what query.mode says, from every text file of the project
// that is not passive and builds the report. Reindexes the catalogs first when they are behind
// the tree; opens every catalog read-only. now stamps the report. The document needs a
// QGuiApplication (fonts).
RetrievalReport runRetrieval(ProjectSession &session, const RetrievalQuery &query,
                             RetrievalObserver *observer,
                             const QDateTime &now = QDateTime::currentDateTime(),
                             ProgressReporter *progress = nullptr);

// The name a report is offered under in the project folder ("Output.rtf").
QString reportFileName();
// The message when a catalog cannot be held in memory ("Not enough memory to retrieve text.").
QString noMemoryToRetrieveText();
