#pragma once

#include "core/platform/progress.h"

#include <QElapsedTimer>

class QProgressDialog;
class QWidget;

// The progress of a long count with a Cancel button. It shows itself once the count has taken
// a moment, modal to the whole program so that nothing changes the project meanwhile, and keeps
// the windows painted and the button working by handling their events as the count goes.
class ChartProgress final : public ProgressReporter
{
public:
    explicit ChartProgress(QWidget *parent);
    ~ChartProgress() override;
    ChartProgress(const ChartProgress &) = delete;
    ChartProgress &operator=(const ChartProgress &) = delete;

    // True once the user pressed Cancel.
    bool canceled() const;
    QProgressDialog *dialog() const { return m_dialog; }
    // How often (milliseconds) refresh() lets the windows handle their events; 0: every time.
    void setRefreshInterval(int ms) { m_interval = ms; }

    void showProgress(const QString &caption) override;
    void hideProgress() override;
    void setFilesMaximum(int maximum) override;
    void setFilesPosition(int position) override;
    void setSegmentsMaximum(int) override {}
    void setSegmentsPosition(int) override {}
    void stepSegments() override {}
    void refresh() override;

private:
    QProgressDialog *m_dialog;
    QElapsedTimer m_since;
    int m_interval = 40;
};
