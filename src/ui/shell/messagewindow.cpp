#include "ui/shell/messagewindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MessageWindow::MessageWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_memo(new QPlainTextEdit(this)), m_bar(new QProgressBar(this)),
      m_freeze(new QPushButton(u"&Freeze"_s, this)), m_remove(new QPushButton(u"&Remove"_s, this)),
      m_timer(new QTimer(this))
{
    setObjectName(u"MessageWindow"_s);
    setWindowTitle(u"Temporary message"_s);
    m_memo->setObjectName(u"Memo1"_s);
    m_memo->setReadOnly(true);
    m_bar->setObjectName(u"ProgressBar1"_s);
    m_bar->setRange(0, 200);
    m_bar->setTextVisible(false);
    m_freeze->setObjectName(u"Freeze"_s);
    m_remove->setObjectName(u"Remove"_s);
    m_freeze->setAutoDefault(false);
    m_remove->setDefault(true);
    m_timer->setInterval(100);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_freeze);
    bottom->addWidget(m_bar, 1);
    bottom->addWidget(m_remove);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addLayout(bottom);
    setFixedSize(360, 170);
    setLines(m_lines);
    // A notice is read beside the work, never in its way: the keyboard stays where it is.
    setAttribute(Qt::WA_ShowWithoutActivating);

    connect(m_timer, &QTimer::timeout, this, &MessageWindow::tick);
    connect(m_freeze, &QPushButton::clicked, m_timer, &QTimer::stop);
    connect(m_remove, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, this, [this] {
        m_timer->stop();
        m_started = false;
        // Each showing holds only its own notices.
        setLines({});
    });
}

MessageWindow::~MessageWindow() = default;

void MessageWindow::setLines(const QStringList &lines)
{
    m_lines = lines;
    m_memo->setPlainText(lines.join(u'\n'));
}

void MessageWindow::showTimedMessage(const QString &text, int seconds)
{
    const int interval = qMax(1, seconds) * 5;
    setLines(m_lines + QStringList{text});
    if (isVisible()) {
        // The new notice gets its full time, and the longest time asked for stands; a frozen
        // window stays frozen.
        m_interval = qMax(m_interval, interval);
        if (m_timer->isActive())
            start();
        raise();
        return;
    }
    m_timer->setInterval(interval);
    m_remove->setFocus();
    show();
    raise();
}

bool MessageWindow::event(QEvent *e)
{
    // The user who turns to the window gets the whole time to read it.
    if (e->type() == QEvent::WindowActivate && m_timer->isActive())
        start();
    return QDialog::event(e);
}

void MessageWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_started)
        start();
}

void MessageWindow::start()
{
    if (!m_started)
        m_interval = m_timer->interval();
    m_started = true;
    m_bar->setValue(0);
    m_timer->start(m_interval);
}

void MessageWindow::tick()
{
    m_timer->stop();
    m_timer->setInterval(m_interval);
    m_timer->start();
    m_bar->setValue(m_bar->value() + 1);
    if (m_bar->value() >= m_bar->maximum()) {
        m_timer->stop();
        accept();
    }
}
