#pragma once

#include "core/platform/progress.h"

#include <QDialog>

class QProgressBar;

// The progress window: a files bar and a segments bar, driven by the catalog reindexing and
// the catalog reader. It has no behaviour of its own and is never shown modally.
class ProgressWindow final : public QDialog, public ProgressReporter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressWindow)

public:
    explicit ProgressWindow(QWidget *parent = nullptr);
    ~ProgressWindow() override;

    QProgressBar *filesBar() const { return m_files; }
    QProgressBar *segmentsBar() const { return m_segments; }

    void showProgress(const QString &caption) override;
    void hideProgress() override;
    void setFilesMaximum(int maximum) override;
    void setFilesPosition(int position) override;
    void setSegmentsMaximum(int maximum) override;
    void setSegmentsPosition(int position) override;
    void stepSegments() override;
    void refresh() override;

private:
    QProgressBar *m_files;
    QProgressBar *m_segments;
};
