/*
 * Drives one QProgressDialog from a count's progress calls. showProgress() sets the caption and
 * zero, the file calls move the bar, refresh() handles events at most once per interval, and
 * hideProgress() resets and hides the dialog. Segment calls do nothing.
 */
#include "ui/charts/chartprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

ChartProgress::ChartProgress(QWidget *parent) : m_dialog(new QProgressDialog(parent))
{
    m_dialog->setObjectName(u"ChartProgress"_s);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // With auto reset and close off, reaching the maximum leaves the dialog as it is until
    // hideProgress().
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(400);
    m_dialog->setCancelButtonText(u"Cancel"_s);
    // A fresh dialog shows itself after its minimum duration unless it is reset first.
    m_dialog->reset();
    m_since.start();
}

ChartProgress::~ChartProgress()
{
    delete m_dialog;
}

bool ChartProgress::canceled() const
{
    return m_dialog->wasCanceled();
}

void ChartProgress::showProgress(const QString &caption)
{
    m_dialog->setWindowTitle(caption);
    m_dialog->setLabelText(caption + u": counting the texts"_s);
    m_dialog->setValue(0);
}

void ChartProgress::hideProgress()
{
    m_dialog->reset();
    m_dialog->hide();
}

void ChartProgress::setFilesMaximum(int maximum)
{
    // At least 1, so an empty count never gives the 0-to-0 range that turns the bar into a busy
    // indicator.
    m_dialog->setMaximum(std::max(1, maximum));
}

void ChartProgress::setFilesPosition(int position)
{
    // Clamped, so a position past the maximum shows a full bar.
    m_dialog->setValue(std::min(position, m_dialog->maximum()));
}

void ChartProgress::refresh()
{
    // Example: with the default 40 ms and calls 10 ms apart, events are handled about every fourth
    // call; with 0, elapsed is never below it and every call handles them.
    if (m_since.elapsed() < m_interval)
        return;
    m_since.restart();
    QCoreApplication::processEvents();
}
