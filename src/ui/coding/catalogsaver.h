#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class Catalog;
class QThread;

// Keeps a catalog file close behind the catalog in memory, so a crash or a kill loses at most
// the last moment of coding: every change asks for a write, which follows within a second, and
// a burst of changes makes one write. The records are taken on the interface thread (the
// catalog is not shared); the file is written and synced on a thread of its own, so even a large
// catalog does not hold the window up. The first write of a catalog goes through the catalog's
// own writer, which refuses a catalog that was not read whole.
class CatalogSaver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogSaver)

public:
    // How long after the first change of a burst the catalog is written.
    static constexpr int delayMs = 500;

    explicit CatalogSaver(QObject *parent = nullptr);
    ~CatalogSaver() override;

    // The catalog to keep written (null: none). The one before is settled first.
    void setCatalog(Catalog *catalog);
    // The catalog changed: a write follows.
    void changed();
    // Waits for a write under way and drops the one asked for: the caller writes the catalog
    // itself now (closing, "Save codings"), and no older write may land after it.
    void settle();
    // A change is not yet on disk.
    bool isPending() const { return m_timer.isActive() || m_thread || m_again; }

Q_SIGNALS:
    // A write takes the catalog as it is now (fired on the interface thread before it begins).
    void writeBegun();
    // The write last begun is on the disk.
    void written();
    // A write failed (said once, until a write succeeds again); error names the file.
    void writeFailed(const QString &error);

private:
    struct Result;
    void write();
    void finishWrite();
    void report(bool ok, const QString &error);

    Catalog *m_catalog = nullptr;
    QTimer m_timer;
    QThread *m_thread = nullptr;
    std::shared_ptr<Result> m_result;
    bool m_again = false;   // changed while a write was under way
    bool m_checked = false; // the catalog's own writer wrote it once
    bool m_failing = false; // the last write failed and was said
};
