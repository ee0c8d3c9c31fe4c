#include "core/platform/delayedwriter.h"

#include "core/platform/atomicfile.h"

#include <QThread>

struct DelayedWriter::Result
{
    bool ok = false;
    QString error;
};

DelayedWriter::DelayedWriter(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &DelayedWriter::write);
}

DelayedWriter::~DelayedWriter()
{
    settle();
}

void DelayedWriter::setDocument(Take take, WriteNow writeFirst)
{
    settle();
    m_take = std::move(take);
    m_writeFirst = std::move(writeFirst);
    m_checked = !m_writeFirst;
    m_failing = false;
}

void DelayedWriter::changed()
{
    if (!m_take)
        return;
    if (m_thread)
        m_again = true;
    else if (!m_timer.isActive())
        m_timer.start();
}

void DelayedWriter::settle()
{
    m_timer.stop();
    m_again = false;
    if (m_thread)
        finishWrite();
    m_again = false;
}

void DelayedWriter::write()
{
    if (!m_take)
        return;
    if (m_thread) {
        m_again = true;
        return;
    }
    if (!m_checked) {
        Q_EMIT writeBegun();
        QString error;
        const bool ok = m_writeFirst(&error);
        m_checked = ok;
        report(ok, error);
        return;
    }
    Snapshot snapshot = m_take();
    if (snapshot.skip)
        return;
    Q_EMIT writeBegun();
    if (!snapshot.error.isEmpty()) {
        report(false, snapshot.error);
        return;
    }
    auto result = std::make_shared<Result>();
    QThread *thread = QThread::create(
        [path = std::move(snapshot.path), bytes = std::move(snapshot.bytes), result] {
            result->ok = writeFileAtomically(path, bytes, &result->error);
        });
    thread->setParent(this);
    m_thread = thread;
    m_result = result;
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread == m_thread)
            finishWrite();
        thread->deleteLater();
    });
    thread->start();
}

void DelayedWriter::finishWrite()
{
    m_thread->wait();
    m_thread = nullptr;
    const std::shared_ptr<Result> result = std::move(m_result);
    // A change made while the write was under way still counts as pending while it is said.
    report(result->ok, result->error);
    if (m_again) {
        m_again = false;
        m_timer.start();
    }
}

void DelayedWriter::report(bool ok, const QString &error)
{
    if (ok) {
        m_failing = false;
        Q_EMIT written();
        return;
    }
    if (m_failing)
        return;
    m_failing = true;
    Q_EMIT writeFailed(error);
}
