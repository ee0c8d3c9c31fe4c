/*
 * The stretch ahead of both buttons pushes them to the row's right edge.
 */
#include "ui/shell/dialogbuttons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout *closingButtonRow(QPushButton *first, QPushButton *second)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(first);
    row->addWidget(second);
    return row;
}
