/*
 * Builds the coincidence dialog: two read-only boxes, labelled in a grid, that the coincidence
 * command fills with the names of the picked nodes.
 */
#include "ui/analysis/coincidencedialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

CoincidenceDialog::CoincidenceDialog(QWidget *parent)
    : QDialog(parent), m_first(new QLineEdit(this)), m_second(new QLineEdit(this))
{
    setObjectName(u"CoincidenceDialog"_s);
    setWindowTitle(u"Calculate Coincidence Coefficient"_s);
    setModal(false);
    m_first->setObjectName(u"FirstNode"_s);
    m_second->setObjectName(u"SecondNode"_s);
    // Read-only, so names come only from picks.
    for (QLineEdit *e : {m_first, m_second}) {
        e->setReadOnly(true);
        e->setMinimumWidth(220);
    }
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Select first node  "_s, this), 0, 0);
    grid->addWidget(m_first, 0, 1);
    grid->addWidget(new QLabel(u"Select second node"_s, this), 1, 0);
    grid->addWidget(m_second, 1, 1);
}

CoincidenceDialog::~CoincidenceDialog() = default;

void CoincidenceDialog::showBeside(const QWidget *mainWindow)
{
    m_first->clear();
    m_second->clear();
    // Example: a main window at (100, 80) puts the dialog at (350, 0), and one at (100, 400) puts
    // it at (350, 250).
    if (mainWindow) {
        const QPoint at = mainWindow->pos();
        move(at.x() + 250, std::max(0, at.y() - 150));
    }
    show();
    // raise() brings a dialog that is already open back above other windows.
    raise();
}
