#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QThread;

// Keeps a file close behind the document in memory it is written from, so that a crash or a
// kill loses at most the last moment of work: every change asks for a write, which follows
// within a second, and a burst of changes makes one write. What is written is taken on the
// writer's own thread (the document is not shared); the file is written atomically and synced
// on a thread of its own, so even a large file does not hold the window up.
class DelayedWriter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DelayedWriter)

public:
    // How long after the first change of a burst the file is written.
    static constexpr int delayMs = 500;

    // What a write takes from the document.
    struct Snapshot
    {
        QString path;
        QByteArray bytes;
        QString error;     // why the document cannot be written now (nothing is written then)
        bool skip = false; // nothing to write (the document has no change the file lacks)
    };
    // Takes the document as it is now.
    using Take = std::function<Snapshot()>;
    // Writes the document at once on this thread through its owner's own writer; false with
    // *error set when it could not.
    using WriteNow = std::function<bool(QString *error)>;

    explicit DelayedWriter(QObject *parent = nullptr);
    ~DelayedWriter() override;

    // The document to keep written: take gives its bytes; writeFirst, when given, writes it the
    // first time instead (a writer that checks what the bytes alone cannot, and refuses a
    // document that was not read whole). Null take: none. The document before is settled first.
    void setDocument(Take take, WriteNow writeFirst = nullptr);
    // The document changed: a write follows.
    void changed();
    // Waits for a write under way and drops the one asked for: the caller writes the document
    // itself now (closing, saving), and no older write may land after it.
    void settle();
    // A change is not yet on disk.
    bool isPending() const { return m_timer.isActive() || m_thread || m_again; }

Q_SIGNALS:
    // A write takes the document as it is now (fired before it begins).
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

    Take m_take;
    WriteNow m_writeFirst;
    QTimer m_timer;
    QThread *m_thread = nullptr;
    std::shared_ptr<Result> m_result;
    bool m_again = false;   // changed while a write was under way
    bool m_checked = false; // the owner's writer wrote it once
    bool m_failing = false; // the last write failed and was said
};
