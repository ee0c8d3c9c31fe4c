/*
 * Reads and writes the tab-separated identifiers file and holds its entries in a hash keyed by the
 * kind's index and the key. read() replaces every entry, marks the object damaged when it passes
 * over anything, and remembers the path it read. write() first keeps a copy of a damaged file
 * through keepDamagedCopy, then replaces the file atomically, grouped by kind in kindNames order
 * and sorted by key within each kind. prune() drops entries whose node, text or column the tree no
 * longer has.
 */
#include "core/exchange/exchangeids.h"

#include "core/catalog/segment.h"
#include "core/exchange/exchangemodel.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/project/projectpaths.h"
#include "core/project/textfiles.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The first line must equal this exactly, once a trailing CR is removed.
const QByteArray kFirstLine = "Morla exchange identifiers 1";
// A file larger than this is no file of identifiers (a project of a million codings writes
// some 200 MB).
constexpr qint64 kMaxFileSize = qint64(1) << 30;

// The kind names indexed by the integer value of Kind. read() turns a name's index into a Kind and
// write() walks them by index, so this order must follow the enum's.
const QStringList &kindNames()
{
    static const QStringList names{u"code"_s,        u"source"_s,       u"selection"_s, u"coding"_s,
                                   u"note"_s,        u"variable"_s,     u"set"_s,       u"case"_s,
                                   u"case-column"_s, u"case-variable"_s};
    return names;
}

// The two column marks carry no GUID: they are stored with "-", and read() does not check their
// third field.
bool hasGuid(ExchangeIds::Kind kind)
{
    return kind != ExchangeIds::Kind::CaseColumn && kind != ExchangeIds::Kind::CaseVariable;
}

// Escapes byte by byte over the UTF-8 form, so multi-byte characters pass unchanged. Example:
// "a\tb%" becomes "a%09b%25". Because "%" itself is escaped, unescaped() can decode every %xx
// back.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '%':
            out += "%25";
            break;
        case '\t':
            out += "%09";
            break;
        case '\n':
            out += "%0A";
            break;
        case '\r':
            out += "%0D";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescaped(const QByteArray &bytes)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

} // namespace

// The file lies beside the node file: the project's base path with the suffix added.
QString ExchangeIds::pathFor(const ProjectPaths &paths)
{
    return paths.base + u".exchange-ids"_s;
}

// Example: segment 3 of file 12, span 40 to 55, node 7 gives "12:3:40:55:7", and -1 stands for a
// segment without a node. A reused number with another span or node makes another key, so it
// matches nothing old.
QString ExchangeIds::segmentKey(qint32 fileId, const Segment &s)
{
    return u"%1:%2:%3:%4:%5"_s.arg(fileId)
        .arg(s.number())
        .arg(s.begin())
        .arg(s.end())
        .arg(s.node() ? s.node()->data.id : -1);
}

// The column is lowered, so the key ignores the column's case; prune() compares lowered names
// against it.
QString ExchangeIds::tableKey(qint32 nodeId, const QString &column)
{
    return u"%1:%2"_s.arg(nodeId).arg(column.toLower());
}

void ExchangeIds::read(const QString &path, QStringList *warnings)
{
    // Cleared first, so a file that cannot be read leaves nothing from an earlier read.
    m_entries.clear();
    m_damaged = false;
    m_readPath = path;
    const QFileInfo info(path);
    // A missing file is neither damaged nor warned about. A dangling symlink does not count as
    // missing; it fails the regular-file test below.
    if (!info.exists() && !info.isSymLink())
        return;
    // Marks the object damaged, so the next write() to this path keeps a copy first. warnings must
    // not be null.
    auto passOver = [&](const QString &why) {
        m_damaged = true;
        *warnings << u"The exchange identifiers file %1 %2; an export gives new identifiers to "
                     u"what it does not name."_s.arg(path, why);
    };
    if (!info.isFile()) {
        passOver(u"is not a regular file"_s);
        return;
    }
    if (info.size() > kMaxFileSize) {
        passOver(u"is larger than %1 bytes"_s.arg(kMaxFileSize));
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        passOver(u"cannot be read (%1)"_s.arg(f.errorString()));
        return;
    }
    // At most kMaxFileSize bytes are read, even if the file grew after the size check.
    const QByteArray bytes = f.read(kMaxFileSize);
    QList<QByteArray> lines = bytes.split('\n');
    // A final LF leaves an empty last piece, which is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Lets a first line that ends in CRLF pass.
    auto firstLine = [](QByteArray l) { return l.endsWith('\r') ? l.chopped(1) : l; };
    if (lines.isEmpty() || firstLine(lines.first()) != kFirstLine) {
        passOver(u"is no such file (its first line is not \"%1\")"_s.arg(
            QString::fromLatin1(kFirstLine)));
        return;
    }
    QStringList bad;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // split() always gives at least one field, so fields[0] exists even before the count is
        // checked.
        const int kind = int(kindNames().indexOf(QString::fromUtf8(fields[0])));
        QString why;
        if (fields.size() < 3 || fields.size() > 4)
            why = u"it has %1 fields, not 3 or 4"_s.arg(fields.size());
        else if (kind < 0)
            why = u"\"%1\" is no kind of entry"_s.arg(QString::fromUtf8(fields[0]).left(40));
        else if (fields[1].isEmpty())
            why = u"its key is empty"_s;
        const QString guid = fields.size() >= 3 ? QString::fromUtf8(fields[2]) : QString();
        // The GUID is checked only when nothing else is wrong and the kind has one.
        if (why.isEmpty() && hasGuid(Kind(kind)) && !exchange::isValidGuid(guid))
            why = u"\"%1\" is no GUID"_s.arg(guid.left(40));
        if (!why.isEmpty()) {
            bad << u"line %1: %2"_s.arg(i + 1).arg(why);
            continue;
        }
        // A later line with the same kind and key replaces the earlier one. Mark kinds keep "-"
        // whatever their third field held.
        m_entries.insert({kind, unescaped(fields[1])},
                         Entry{hasGuid(Kind(kind)) ? guid : u"-"_s,
                               fields.size() == 4 ? unescaped(fields[3]) : QString()});
    }
    if (!bad.isEmpty()) {
        m_damaged = true;
        // At most five bad lines are named. Example: eight bad lines list five, then "; and 3
        // more".
        const qsizetype shown = std::min<qsizetype>(bad.size(), 5);
        QString list = bad.mid(0, shown).join(u"; "_s);
        if (bad.size() > shown)
            list += u"; and %1 more"_s.arg(bad.size() - shown);
        *warnings << u"The exchange identifiers file %1: %2. Those lines were left out; an "
                     u"export gives new identifiers to what they named."_s.arg(path, list);
    }
}

bool ExchangeIds::write(const QString &path, QString *error)
{
    // A copy is kept only when writing back to the same file that was read damaged and still
    // exists. An empty path from keepDamagedCopy means no copy was made, and then nothing is
    // written. error may be null.
    if (m_damaged && path == m_readPath && QFileInfo::exists(path)) {
        QString why;
        if (keepDamagedCopy(path, &why).isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
    }
    // entries() sorts by key, so the same entries always give the same bytes.
    QByteArray out = kFirstLine + '\n';
    for (int kind = 0; kind < kindNames().size(); ++kind) {
        for (const auto &[key, entry] : entries(Kind(kind))) {
            out += kindNames()[kind].toUtf8() + '\t' + escaped(key) + '\t' + entry.guid.toUtf8();
            // An empty name writes a line of three fields, which reads back as an empty name.
            if (!entry.name.isEmpty())
                out += '\t' + escaped(entry.name);
            out += '\n';
        }
    }
    // On failure the damaged flag stays set, so a later write still keeps a copy first.
    if (!writeFileAtomically(path, out, error))
        return false;
    m_damaged = false;
    m_readPath = path;
    return true;
}

const ExchangeIds::Entry *ExchangeIds::find(Kind kind, const QString &key) const
{
    const auto it = m_entries.constFind({int(kind), key});
    // The pointer is into the hash; it holds only until the next set() or remove().
    return it == m_entries.constEnd() ? nullptr : &*it;
}

QString ExchangeIds::guid(Kind kind, const QString &key) const
{
    const Entry *e = find(kind, key);
    return e ? e->guid : QString();
}

// Replaces any entry with the same kind and key. For mark kinds the given GUID is replaced by "-".
void ExchangeIds::set(Kind kind, const QString &key, const QString &guid, const QString &name)
{
    m_entries.insert({int(kind), key}, Entry{hasGuid(kind) ? guid : u"-"_s, name});
}

void ExchangeIds::remove(Kind kind, const QString &key)
{
    m_entries.remove({int(kind), key});
}

// Scans every entry and sorts by QString order, so keys order as text: "10" comes before "9".
QList<std::pair<QString, ExchangeIds::Entry>> ExchangeIds::entries(Kind kind) const
{
    QList<std::pair<QString, Entry>> out;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        if (it.key().first == int(kind))
            out.append({it.key().second, it.value()});
    }
    std::sort(out.begin(), out.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    return out;
}

void ExchangeIds::prune(const NodeTree &tree)
{
    // A key that is no number finds no node, so its entry is dropped.
    auto node = [&](const QString &id) -> const Node * {
        bool ok = false;
        const qint32 n = id.toInt(&ok);
        return ok ? tree.findNodeById(n) : nullptr;
    };
    auto isText = [&](const QString &id) {
        const Node *n = node(id);
        return n && isTextFileNode(n);
    };
    // A column key "<id>:<column>" names a column of a table the project still has.
    auto isColumn = [&](const QString &key) {
        // Section 0 is the node identifier. section(':', 1) is everything after the first colon,
        // so a column name with colons stays whole.
        const Node *n = node(key.section(u':', 0, 0));
        const VariableTable *table = n ? variableTable(n) : nullptr;
        if (!table)
            return false;
        const QString column = key.section(u':', 1);
        // The key's column was lowered by tableKey, so the table's names are lowered before
        // comparing.
        const QStringList names = userVariableNames(table->dbf());
        return std::any_of(names.begin(), names.end(),
                           [&](const QString &c) { return c.toLower() == column; });
    };
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const QString &key = it.key().second;
        bool keep = true;
        switch (Kind(it.key().first)) {
        case Kind::Code:
            keep = node(key) != nullptr;
            break;
        case Kind::Source:
            keep = isText(key);
            break;
        case Kind::Selection:
        case Kind::Coding:
            keep = isText(key.section(u':', 0, 0));
            break;
        case Kind::Note:
            // A "node:" key checks the node after those five characters. A "segment:" key checks
            // field 1, the segment key's file identifier.
            keep = key.startsWith(u"node:"_s) ? node(key.mid(5)) != nullptr
                                              : isText(key.section(u':', 1, 1));
            break;
        case Kind::Case:
            // "name:" cases are always kept; only "code:" cases depend on a node.
            keep = !key.startsWith(u"code:"_s) || node(key.mid(5)) != nullptr;
            break;
        case Kind::Variable:
        case Kind::Set:
            // Keys without a colon ("passive-texts", "passive-codes") name no column and are
            // always kept.
            keep = !key.contains(u':') || isColumn(key);
            break;
        case Kind::CaseColumn:
        case Kind::CaseVariable:
            keep = isColumn(key);
            break;
        }
        // erase() returns the next iterator, so entries can be removed during the loop.
        it = keep ? std::next(it) : m_entries.erase(it);
    }
}
