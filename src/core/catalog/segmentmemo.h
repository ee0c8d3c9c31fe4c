#pragma once

#include <QString>

// Segment memos: one Rich Text file per segment, named by the segment's number, in a memo folder
// per text file inside the project folder. Segment 12 of the text-file node 7 has its memo in
// <project>/memo7/mem00012.rtf; the coding window writes them and the retrieval report reads
// them back by the same rule.

// The memo folder of the text whose text-file node has the identifier fileId.
QString segmentMemoFolder(const QString &projectFolder, qint32 fileId);

// The memo file's name alone: "mem" and the number with at least five digits, zero-padded,
// then ".rtf" (mem00012.rtf; mem123456.rtf).
QString segmentMemoFileName(qint32 number);

// The memo file's full path.
QString segmentMemoPath(const QString &projectFolder, qint32 fileId, qint32 number);

// Deletes the memo of a segment if it has one. A memo that does not exist is no error; one
// that cannot be deleted gives false and *error names the file.
bool deleteSegmentMemo(const QString &projectFolder, qint32 fileId, qint32 number,
                       QString *error = nullptr);

// A memo file left by a segment that was removed without its memo (its number comes back when
// the catalog is read again) must not be taken for the memo of a new segment with that number:
// it is renamed "unattached-mem00012.rtf" (or "unattached-2-mem00012.rtf", ...) in the same
// folder, so its text is kept. Nothing to do (true) when there is no such file; *keptAs names
// the new file when one was set aside.
bool setAsideStaleSegmentMemo(const QString &projectFolder, qint32 fileId, qint32 number,
                              QString *keptAs = nullptr, QString *error = nullptr);

// Gives the memo of segment `from` to segment `to` (a segment coded anew): the file is renamed.
// Nothing to do (true) when `from` has no memo; a memo `to` already has is set aside first.
bool moveSegmentMemo(const QString &projectFolder, qint32 fileId, qint32 from, qint32 to,
                     QString *error = nullptr);
