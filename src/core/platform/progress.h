#pragma once

#include <QString>

// Where long operations report their progress: two bars, one for files and one for the
// segments of the file at hand. The progress window implements it; core code takes a pointer
// that may be null (the batch front end shows no progress).
class ProgressReporter
{
public:
    virtual ~ProgressReporter() = default;

    virtual void showProgress(const QString &caption) = 0;
    virtual void hideProgress() = 0;
    virtual void setFilesMaximum(int maximum) = 0;
    virtual void setFilesPosition(int position) = 0;
    virtual void setSegmentsMaximum(int maximum) = 0;
    virtual void setSegmentsPosition(int position) = 0;
    virtual void stepSegments() = 0;
    // Lets the window repaint during a long loop on the one thread.
    virtual void refresh() = 0;
};
