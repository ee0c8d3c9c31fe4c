#pragma once

#include "core/platform/codepage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <functional>

// The lines of a catalog file as every reader of catalogs takes them: the catalog reader that
// builds a catalog and the checks that only want to know which nodes a catalog codes with.
namespace cataloglines {

// One line of a catalog file: blank, six numbers, or something else.
enum class LineKind { Blank, Record, Damaged };

struct Record
{
    qint64 field[6] = {};
    qint64 nodeId() const { return field[2]; }
};

// Reads the six numbers at the start of a line; the rest of the line (the node name) is not
// looked at. A number must end at white space or the line's end ("12abc" is no number). A record
// damaged only in its fifth or sixth number (links the reader makes anew) is a Record with those
// numbers 0 and *why saying so; a Damaged line has *why saying what is wrong.
LineKind parseLine(const char *p, const char *e, Record *r, QString *why);

// Cuts the bytes of a catalog file, as they come in pieces, into lines. A line ends at LF, CR LF
// or CR alone (a file whose lines end in CR alone is not one long line); the byte-order mark
// of a file written as UTF-8 is not part of the first line. Only the start of a line matters:
// a line is cut short after maxLine bytes.
class LineSplitter final
{
public:
    static constexpr qsizetype maxLine = 4096;

    // Calls handle(begin, end) for every line the piece ends; a line begun in an earlier piece
    // is handed over whole. handle returns false to stop: then false.
    template <typename Handle> bool feed(const char *p, const char *e, Handle &&handle)
    {
        while (p < e) {
            // The LF of a CR LF whose CR ended the last piece.
            if (m_afterCr) {
                m_afterCr = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
                m_loneCr = true;
            }
            const char *nl = std::find_if(p, e, [](char c) { return c == '\n' || c == '\r'; });
            const bool ended = nl != e;
            if (m_line.isEmpty() && ended) {
                if (!line(p, nl, handle)) // the whole line is in the piece
                    return false;
            } else {
                const qsizetype room = maxLine - m_line.size();
                m_line.append(p, std::min<qsizetype>(room, nl - p));
                if (ended) {
                    const bool go =
                        line(m_line.constData(), m_line.constData() + m_line.size(), handle);
                    m_line.clear();
                    if (!go)
                        return false;
                }
            }
            if (!ended)
                return true;
            if (*nl == '\r') {
                if (nl + 1 < e) {
                    if (nl[1] == '\n')
                        ++nl;
                    else
                        m_loneCr = true;
                } else {
                    m_afterCr = true;
                }
            }
            p = nl + 1;
        }
        return true;
    }

    // The end of the file: a last line without its line end is handed over as it is.
    template <typename Handle> void finish(Handle &&handle)
    {
        if (m_afterCr)
            m_loneCr = true;
        m_afterCr = false;
        if (!m_line.isEmpty())
            line(m_line.constData(), m_line.constData() + m_line.size(), handle);
        m_line.clear();
    }

    // Whether a line ended in CR alone.
    bool loneCr() const { return m_loneCr; }

private:
    template <typename Handle> bool line(const char *p, const char *e, Handle &handle)
    {
        if (m_atFileStart) {
            m_atFileStart = false;
            if (e - p >= 3 && storedtext::hasUtf8Bom(QByteArrayView(p, 3)))
                p += 3;
        }
        return handle(p, e);
    }

    QByteArray m_line;
    bool m_atFileStart = true;
    bool m_afterCr = false;
    bool m_loneCr = false;
};

// Calls fn with the node identifier of every record of a catalog file, in file order, the main
// segment's (0) included, as the catalog reader reads them: lines that are no record are left
// out, as the reader leaves them out. A file that cannot be opened, or is not a regular file (a
// pipe under a catalog's name would never end), has none. Reads the file and nothing else: for
// the checks of many catalogs at a project's opening.
void forEachRecordNodeId(const QString &path, const std::function<void(qint64)> &fn);
// The same for the bytes of a catalog file.
void forEachRecordNodeId(QByteArrayView bytes, const std::function<void(qint64)> &fn);

} // namespace cataloglines
