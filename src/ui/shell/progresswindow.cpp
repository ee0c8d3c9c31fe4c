#include "ui/shell/progresswindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

ProgressWindow::ProgressWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_files(new QProgressBar(this)), m_segments(new QProgressBar(this))
{
    setObjectName(u"ProgressWindow"_s);
    setWindowTitle(u"Progress"_s);
    setModal(false);
    m_files->setObjectName(u"FilesBar"_s);
    m_segments->setObjectName(u"SegmentsBar"_s);
    for (QProgressBar *b : {m_files, m_segments}) {
        b->setRange(0, 1);
        b->setValue(0);
        b->setTextVisible(false);
    }
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Files"_s, this), 0, 0);
    grid->addWidget(m_files, 0, 1);
    grid->addWidget(new QLabel(u"Segments"_s, this), 1, 0);
    grid->addWidget(m_segments, 1, 1);
    grid->setColumnStretch(1, 1);
    setFixedSize(340, 90);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::showProgress(const QString &caption)
{
    setWindowTitle(caption);
    if (QWidget *p = parentWidget()) {
        // centred on the main window
        move(p->geometry().center() - rect().center());
    }
    show();
}

void ProgressWindow::hideProgress()
{
    hide();
}

void ProgressWindow::setFilesMaximum(int maximum)
{
    m_files->setMaximum(maximum);
}

void ProgressWindow::setFilesPosition(int position)
{
    m_files->setValue(qMin(position, m_files->maximum()));
}

void ProgressWindow::setSegmentsMaximum(int maximum)
{
    m_segments->setMaximum(maximum <= 0 ? 1 : maximum);
}

void ProgressWindow::setSegmentsPosition(int position)
{
    m_segments->setValue(qMin(position, m_segments->maximum()));
}

void ProgressWindow::stepSegments()
{
    if (m_segments->value() < m_segments->maximum())
        m_segments->setValue(m_segments->value() + 1);
}

void ProgressWindow::refresh()
{
    if (isVisible())
        repaint();
}
