/*
 * Builds the small Specify retrieval dialog: three radio buttons, one per way the chain goes on,
 * and OK and Cancel all buttons that end exec() with okResult or cancelAllResult. choice() reads
 * the checked button's index, which the caller uses as the chain operator. Each showing resets the
 * choice to the first item, so no pick inherits the previous one.
 */
#include "ui/retrieval/specifyretrievaldialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SpecifyRetrievalDialog::SpecifyRetrievalDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"SpecifyRetrieval"_s);
    setWindowTitle(u"Specify retrieval"_s);

    auto *options = new QGroupBox(u"Options "_s, this);
    auto *group = new QButtonGroup(this);
    auto *optionsLayout = new QVBoxLayout(options);
    const QString items[] = {u"&end specification"_s, u"&overlab with next node"_s,
                             u"&plus with next node"_s};
    // Each button's id in the group equals its index, which is what choice() returns.
    for (int i = 0; i < 3; ++i) {
        m_items[i] = new QRadioButton(items[i], options);
        m_items[i]->setObjectName(u"Option%1"_s.arg(i));
        group->addButton(m_items[i], i);
        optionsLayout->addWidget(m_items[i]);
    }

    auto *ok = new QPushButton(u"&OK"_s, this);
    ok->setObjectName(u"OK"_s);
    ok->setDefault(true);
    auto *cancelAll = new QPushButton(u"&Cancel all"_s, this);
    cancelAll->setObjectName(u"CancelAll"_s);
    connect(ok, &QPushButton::clicked, this, [this] { done(okResult); });
    connect(cancelAll, &QPushButton::clicked, this, [this] { done(cancelAllResult); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelAll);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addLayout(buttons);
    setChoice(0);
}

// Returns the index of the first checked button, or 0 when none is checked.
int SpecifyRetrievalDialog::choice() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_items[i]->isChecked())
            return i;
    }
    return 0;
}

void SpecifyRetrievalDialog::setChoice(int item)
{
    // Out-of-range items are clamped: -1 selects item 0 and 7 selects item 2.
    m_items[qBound(0, item, 2)]->setChecked(true);
}

void SpecifyRetrievalDialog::showEvent(QShowEvent *e)
{
    // Every pick starts from "end specification".
    setChoice(0);
    // Focus starts on the checked item, so the arrow keys move from there.
    m_items[0]->setFocus();
    QDialog::showEvent(e);
}
