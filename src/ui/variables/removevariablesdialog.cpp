#include "ui/variables/removevariablesdialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QStringList namesOf(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    return names;
}

// A list with its caption above it, as one pane of the splitter.
QWidget *pane(const QString &caption, QListWidget *list, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption, w);
    label->setBuddy(list);
    layout->addWidget(label);
    list->setParent(w);
    layout->addWidget(list, 1);
    return w;
}

} // namespace

RemoveVariablesDialog::RemoveVariablesDialog(const QStringList &variables, const QFont &listFont,
                                             QWidget *parent)
    : QDialog(parent), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_keep(new QListWidget(this)), m_remove(new QListWidget(this)),
      m_removeButton(new QPushButton(u"&Remove"_s, this)),
      m_doIt(new QPushButton(u"&Do it"_s, this)), m_keepButton(new QPushButton(u"&Keep"_s, this))
{
    setObjectName(u"RemoveVariablesDialog"_s);
    setWindowTitle(u"Remove variables"_s);
    setProperty("helpContext", 1250);

    m_keep->setObjectName(u"KeepList"_s);
    m_remove->setObjectName(u"RemoveList"_s);
    for (QListWidget *list : {m_keep, m_remove}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setFont(listFont);
        list->setMinimumHeight(180);
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        connect(list, &QListWidget::itemDoubleClicked, this, &RemoveVariablesDialog::moveOne);
    }
    m_splitter->setObjectName(u"Splitter"_s);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(pane(u"to keep"_s, m_keep, m_splitter));
    m_splitter->addWidget(pane(u"to remove"_s, m_remove, m_splitter));
    m_splitter->setSizes({150, 150});
    m_splitter->setFixedWidth(320);

    m_removeButton->setObjectName(u"RemoveButton"_s);
    m_doIt->setObjectName(u"DoIt"_s);
    m_keepButton->setObjectName(u"KeepButton"_s);
    m_removeButton->setEnabled(false);
    m_keepButton->setEnabled(false);
    m_removeButton->setAutoDefault(false);
    m_keepButton->setAutoDefault(false);
    m_doIt->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    buttons->addWidget(m_doIt);
    buttons->addStretch();
    buttons->addWidget(m_keepButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_keep->addItems(variables);

    connect(m_removeButton, &QPushButton::clicked, this, [this] {
        moveSelected(m_keep, m_remove);
        m_removeButton->setEnabled(false);
    });
    connect(m_keepButton, &QPushButton::clicked, this, [this] {
        moveSelected(m_remove, m_keep);
        m_keepButton->setEnabled(false);
    });
    connect(m_doIt, &QPushButton::clicked, this, &QDialog::accept);
}

RemoveVariablesDialog::~RemoveVariablesDialog() = default;

QStringList RemoveVariablesDialog::toKeep() const
{
    return namesOf(m_keep);
}

QStringList RemoveVariablesDialog::toRemove() const
{
    return namesOf(m_remove);
}

bool RemoveVariablesDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::FocusIn) {
        if (watched == m_keep || watched == m_keep->viewport())
            turnTo(m_keep);
        else if (watched == m_remove || watched == m_remove->viewport())
            turnTo(m_remove);
    }
    return QDialog::eventFilter(watched, e);
}

void RemoveVariablesDialog::turnTo(QListWidget *list)
{
    m_removeButton->setEnabled(list == m_keep);
    m_keepButton->setEnabled(list == m_remove);
}

void RemoveVariablesDialog::moveSelected(QListWidget *from, QListWidget *to)
{
    // Top to bottom, so the names arrive in the order they stood in.
    for (int i = 0; i < from->count();) {
        if (from->item(i)->isSelected()) {
            QListWidgetItem *moved = from->takeItem(i);
            to->addItem(moved);
        } else
            ++i;
    }
    from->clearSelection();
}

void RemoveVariablesDialog::moveOne(QListWidgetItem *item)
{
    if (!item)
        return;
    QListWidget *from = item->listWidget();
    QListWidget *to = from == m_keep ? m_remove : m_keep;
    QListWidgetItem *moved = from->takeItem(from->row(item));
    to->addItem(moved);
}
