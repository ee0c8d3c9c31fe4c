#include "core/exchange/qdereader.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

// Reads project.qde into a Project. Unknown elements are skipped (their content with them) and
// listed when they hold something a project could have wanted.
class QdeReader
{
public:
    explicit QdeReader(const QByteArray &xml) : m_xml(xml) {}

    bool read(Project *m, QString *error)
    {
        m_model = m;
        if (!m_xml.readNextStartElement()) {
            *error = describeError(u"it holds no element"_s);
            return false;
        }
        if (m_xml.name() != u"Project"_s || m_xml.namespaceUri() != kProjectNamespace) {
            *error =
                u"project.qde is no exchange project: its first element is \"%1\" in the "
                u"namespace \"%2\", not \"Project\" in \"%3\"."_s.arg(
                    m_xml.name().toString(), m_xml.namespaceUri().toString(), kProjectNamespace);
            return false;
        }
        m->name = attr(u"name"_s);
        while (m_xml.readNextStartElement()) {
            const QStringView n = m_xml.name();
            if (n == u"CodeBook"_s)
                readCodeBook();
            else if (n == u"Variables"_s)
                readVariables();
            else if (n == u"Cases"_s)
                readCases();
            else if (n == u"Sources"_s)
                readSources();
            else if (n == u"Notes"_s)
                readNotes();
            else if (n == u"Description"_s)
                m->description = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (n == u"NoteRef"_s)
                m->projectNotes << refOf();
            else if (n == u"Links"_s || n == u"Sets"_s || n == u"Graphs"_s)
                countChildren(n.toString());
            else
                m_xml.skipCurrentElement(); // Users: a project keeps no users
        }
        if (m_xml.hasError()) {
            *error = describeError(m_xml.errorString());
            return false;
        }
        return true;
    }

private:
    QString describeError(const QString &what) const
    {
        return u"project.qde cannot be read (line %1, column %2): %3"_s.arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber())
            .arg(what);
    }

    QString attr(const QString &name) const { return m_xml.attributes().value(name).toString(); }

    QString refOf()
    {
        const QString target = attr(u"targetGUID"_s).toLower().remove(u'{').remove(u'}');
        m_xml.skipCurrentElement();
        return target;
    }

    static QString guidOf(const QString &g) { return g.toLower().remove(u'{').remove(u'}'); }

    void countChildren(const QString &what)
    {
        int count = 0;
        while (m_xml.readNextStartElement()) {
            ++count;
            m_xml.skipCurrentElement();
        }
        if (count > 0)
            m_model->unsupported
                << u"%1 element(s) of %2 (a project has no place for them)"_s.arg(count).arg(what);
    }

    void readCodeBook()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"Codes"_s) {
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() != u"Code"_s)
                        m_xml.skipCurrentElement();
                    else if (const int code = readCode(); code >= 0)
                        m_model->topCodes << code;
                }
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    int readCode(int depth = 1)
    {
        // A tree this deep is no code tree but an attempt to exhaust the stack.
        if (depth > maxCodeDepth) {
            m_xml.raiseError(u"codes are nested more than %1 levels deep"_s.arg(maxCodeDepth));
            return -1;
        }
        Code c;
        c.guid = guidOf(attr(u"guid"_s));
        c.name = attr(u"name"_s);
        c.color = attr(u"color"_s);
        QList<int> children;
        while (m_xml.readNextStartElement()) {
            const QStringView n = m_xml.name();
            if (n == u"Code"_s) {
                const int child = readCode(depth + 1);
                if (child < 0)
                    return -1;
                children << child;
            } else if (n == u"NoteRef"_s) {
                c.notes << refOf();
            } else if (n == u"Description"_s)
                c.description = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else
                m_xml.skipCurrentElement();
        }
        c.children = children;
        m_model->codes << c;
        return int(m_model->codes.size()) - 1;
    }

    void readVariables()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"Variable"_s) {
                Variable v{guidOf(attr(u"guid"_s)), attr(u"name"_s), attr(u"typeOfVariable"_s)};
                m_model->variables << v;
            }
            m_xml.skipCurrentElement();
        }
    }

    VarValue readValue()
    {
        VarValue v;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"VariableRef"_s) {
                v.variable = refOf();
            } else {
                v.kind = m_xml.name().toString();
                v.value = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        }
        return v;
    }

    void readCases()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"Case"_s) {
                m_xml.skipCurrentElement();
                continue;
            }
            Case c;
            c.name = attr(u"name"_s);
            int refs = 0;
            while (m_xml.readNextStartElement()) {
                const QStringView n = m_xml.name();
                if (n == u"VariableValue"_s) {
                    c.values << readValue();
                } else if (n == u"SourceRef"_s) {
                    c.sources << refOf();
                } else {
                    if (n == u"CodeRef"_s || n == u"SelectionRef"_s)
                        ++refs;
                    m_xml.skipCurrentElement();
                }
            }
            if (refs > 0)
                m_model->unsupported
                    << u"%1 code or selection references of the case \"%2\""_s.arg(refs).arg(
                           c.name);
            m_model->cases << c;
        }
    }

    void readSources()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"TextSource"_s) {
                readTextSource();
            } else {
                m_model->unsupported
                    << u"%1 \"%2\" with its selections and codings (a project "
                       u"holds texts only)"_s.arg(m_xml.name().toString(), attr(u"name"_s));
                m_xml.skipCurrentElement();
            }
        }
    }

    void readTextSource()
    {
        TextSource t;
        t.guid = guidOf(attr(u"guid"_s));
        t.name = attr(u"name"_s);
        t.plainTextPath = attr(u"plainTextPath"_s);
        t.richTextPath = attr(u"richTextPath"_s);
        while (m_xml.readNextStartElement()) {
            const QStringView n = m_xml.name();
            if (n == u"PlainTextContent"_s) {
                t.plainContent = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                t.hasPlainContent = true;
            } else if (n == u"Description"_s) {
                t.description = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (n == u"PlainTextSelection"_s) {
                t.selections << readSelection();
            } else if (n == u"Coding"_s) {
                t.wholeCodes << readCoding();
            } else if (n == u"NoteRef"_s) {
                t.notes << refOf();
            } else if (n == u"VariableValue"_s) {
                t.values << readValue();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        m_model->texts << t;
    }

    QString readCoding()
    {
        QString code;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"CodeRef"_s)
                code = refOf();
            else
                m_xml.skipCurrentElement();
        }
        return code;
    }

    Selection readSelection()
    {
        Selection s;
        s.guid = guidOf(attr(u"guid"_s));
        bool okStart = false;
        bool okEnd = false;
        s.start = attr(u"startPosition"_s).toLongLong(&okStart);
        s.end = attr(u"endPosition"_s).toLongLong(&okEnd);
        if (!okStart || !okEnd)
            s.start = s.end = -1; // reported when the text is known
        while (m_xml.readNextStartElement()) {
            const QStringView n = m_xml.name();
            if (n == u"Coding"_s)
                s.codes << readCoding();
            else if (n == u"NoteRef"_s)
                s.notes << refOf();
            else if (n == u"Description"_s)
                s.description = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else
                m_xml.skipCurrentElement();
        }
        return s;
    }

    void readNotes()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"Note"_s) {
                m_xml.skipCurrentElement();
                continue;
            }
            Note note;
            note.guid = guidOf(attr(u"guid"_s));
            note.name = attr(u"name"_s);
            note.plainTextPath = attr(u"plainTextPath"_s);
            note.richTextPath = attr(u"richTextPath"_s);
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == u"PlainTextContent"_s)
                    note.plainContent =
                        m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    m_xml.skipCurrentElement();
            }
            m_model->notes << note;
        }
    }

    QXmlStreamReader m_xml;
    Project *m_model = nullptr;
};

} // namespace

bool readProjectXml(const QByteArray &xml, Project *project, QString *error)
{
    QdeReader reader(xml);
    return reader.read(project, error);
}

} // namespace exchange
