/*
 * Debounces catalog writes: changed() starts a single-shot timer, and its timeout runs write().
 * The first write after setCatalog goes synchronously through the catalog's own writer. Later
 * writes take the bytes on this thread and hand them to a worker thread, whose outcome comes back
 * through a shared Result. A change during a write only sets m_again, and finishWrite restarts the
 * timer once after reporting, so a burst of changes gives one more write.
 */
#include "ui/coding/catalogsaver.h"

#include "core/catalog/catalog.h"
#include "core/platform/atomicfile.h"

#include <QThread>

struct CatalogSaver::Result
{
    bool ok = false;
    QString error;
};

CatalogSaver::CatalogSaver(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &CatalogSaver::write);
}

CatalogSaver::~CatalogSaver()
{
    settle();
}

void CatalogSaver::setCatalog(Catalog *catalog)
{
    settle();
    m_catalog = catalog;
    m_checked = false;
    m_failing = false;
}

void CatalogSaver::changed()
{
    if (!m_catalog)
        return;
    // While a thread writes, a change is only noted; however many changes arrive, finishWrite
    // restarts the timer just once.
    if (m_thread)
        m_again = true;
    else if (!m_timer.isActive())
        m_timer.start();
}

void CatalogSaver::settle()
{
    m_timer.stop();
    m_again = false;
    if (m_thread)
        finishWrite();
    m_again = false;
}

void CatalogSaver::write()
{
    if (!m_catalog)
        return;
    if (m_thread) {
        m_again = true;
        return;
    }
    Q_EMIT writeBegun();
    if (!m_checked) {
        QString error;
        const bool ok = m_catalog->writeCatalog(&error) >= 0;
        m_checked = ok;
        report(ok, error);
        return;
    }
    const QByteArray bytes = m_catalog->catalogBytes();
    const QString path = m_catalog->fileName();
    auto result = std::make_shared<Result>();
    QThread *thread = QThread::create(
        [path, bytes, result] { result->ok = writeFileAtomically(path, bytes, &result->error); });
    thread->setParent(this);
    m_thread = thread;
    m_result = result;
    // If settle() already finished this thread, it is no longer m_thread, so its late finished
    // signal only deletes it and does not report twice.
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread == m_thread)
            finishWrite();
        thread->deleteLater();
    });
    thread->start();
}

void CatalogSaver::finishWrite()
{
    m_thread->wait();
    m_thread = nullptr;
    const std::shared_ptr<Result> result = std::move(m_result);
    report(result->ok, result->error);
    if (m_again) {
        m_again = false;
        m_timer.start();
    }
}

void CatalogSaver::report(bool ok, const QString &error)
{
    if (ok) {
        m_failing = false;
        Q_EMIT written();
        return;
    }
    // A run of failures is reported only once; the next success clears m_failing, so a later
    // failure is reported again.
    if (m_failing)
        return;
    m_failing = true;
    Q_EMIT writeFailed(error);
}
