#include "core/exchange/qdereader.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <optional>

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
        if (!readRoot(u"Project"_s, kProjectNamespace, error))
            return false;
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
            else if (n == u"Sets"_s)
                readSets();
            else if (n == u"Users"_s)
                readUsers();
            else if (n == u"Links"_s || n == u"Graphs"_s)
                countChildren(n.toString());
            else
                m_xml.skipCurrentElement();
        }
        return finish(error);
    }

    bool readCodebook(Project *m, QString *error)
    {
        m_model = m;
        m_document = u"The codebook"_s;
        if (!readRoot(u"CodeBook"_s, kCodebookNamespace, error))
            return false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"Codes"_s)
                readCodes();
            else if (m_xml.name() == u"Sets"_s)
                readSets();
            else
                m_xml.skipCurrentElement();
        }
        return finish(error);
    }

private:
    // Reads up to the document's first element, which must be name in the namespace ns.
    bool readRoot(const QString &name, const QString &ns, QString *error)
    {
        if (!m_xml.readNextStartElement()) {
            *error = describeError(u"it holds no element"_s);
            return false;
        }
        if (m_xml.name() != name || m_xml.namespaceUri() != ns) {
            *error = u"%1 is no exchange %2: its first element is \"%3\" in the namespace "
                     u"\"%4\", not \"%5\" in \"%6\"."_s.arg(
                         m_document, name == u"Project"_s ? u"project"_s : u"codebook"_s,
                         m_xml.name().toString(), m_xml.namespaceUri().toString(), name, ns);
            return false;
        }
        return true;
    }

    bool finish(QString *error)
    {
        if (m_xml.hasError()) {
            *error = describeError(m_xml.errorString());
            return false;
        }
        return true;
    }

    QString describeError(const QString &what) const
    {
        return u"%1 cannot be read (line %2, column %3): %4"_s.arg(m_document)
            .arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber())
            .arg(what);
    }

    QString attr(const QString &name) const { return m_xml.attributes().value(name).toString(); }

    QString refOf()
    {
        const QString target = guidKey(attr(u"targetGUID"_s));
        m_xml.skipCurrentElement();
        return target;
    }

    static QString guidOf(const QString &g) { return guidKey(g); }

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
            if (m_xml.name() == u"Codes"_s)
                readCodes();
            else
                m_xml.skipCurrentElement();
        }
    }

    void readCodes()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"Code"_s)
                m_xml.skipCurrentElement();
            else if (const int code = readCode(); code >= 0)
                m_model->topCodes << code;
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
        const QString codable = attr(u"isCodable"_s).trimmed();
        c.codable = codable != u"false"_s && codable != u"0"_s;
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
            if (m_xml.name() != u"Variable"_s) {
                m_xml.skipCurrentElement();
                continue;
            }
            Variable v{guidOf(attr(u"guid"_s)), attr(u"name"_s), attr(u"typeOfVariable"_s), {}};
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == u"Description"_s)
                    v.description = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    m_xml.skipCurrentElement();
            }
            m_model->variables << v;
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
            c.guid = guidOf(attr(u"guid"_s));
            c.name = attr(u"name"_s);
            while (m_xml.readNextStartElement()) {
                const QStringView n = m_xml.name();
                if (n == u"VariableValue"_s)
                    c.values << readValue();
                else if (n == u"SourceRef"_s)
                    c.sources << refOf();
                else if (n == u"CodeRef"_s)
                    c.codes << refOf();
                else if (n == u"SelectionRef"_s)
                    c.selections << refOf();
                else if (n == u"Description"_s)
                    c.description = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    m_xml.skipCurrentElement();
            }
            m_model->cases << c;
        }
    }

    void readSources()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"TextSource"_s) {
                m_model->texts << readTextSource();
            } else if (m_xml.name() == u"PDFSource"_s) {
                readPdfSource();
            } else {
                m_model->unsupported
                    << u"%1 \"%2\" with its selections and codings (a project "
                       u"holds texts only)"_s.arg(m_xml.name().toString(), attr(u"name"_s));
                m_xml.skipCurrentElement();
            }
        }
    }

    // A PDF whose text representation the archive holds comes in as that text, with the PDF's
    // own codings, notes and values; its selections on the pages are counted.
    void readPdfSource()
    {
        const QString name = attr(u"name"_s);
        const QString guid = guidOf(attr(u"guid"_s));
        TextSource pdf;
        std::optional<TextSource> text;
        int pageSelections = 0;
        while (m_xml.readNextStartElement()) {
            const QStringView n = m_xml.name();
            if (n == u"Representation"_s && !text)
                text = readTextSource();
            else if (n == u"PDFSelection"_s) {
                ++pageSelections;
                m_xml.skipCurrentElement();
            } else if (n == u"Description"_s)
                pdf.description = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (n == u"Coding"_s)
                pdf.wholeCodings << readCoding();
            else if (n == u"NoteRef"_s)
                pdf.notes << refOf();
            else if (n == u"VariableValue"_s)
                pdf.values << readValue();
            else
                m_xml.skipCurrentElement();
        }
        if (!text || (!text->hasPlainContent && text->plainTextPath.isEmpty())) {
            m_model->unsupported << u"PDFSource \"%1\" with its selections and codings (a "
                                    u"project holds texts only, and the archive has no text "
                                    u"of it)"_s.arg(name);
            return;
        }
        TextSource t = *text;
        t.ofPdf = true;
        t.pdfName = name;
        t.pdfSelections = pageSelections;
        if (!name.isEmpty())
            t.name = name;
        if (t.guid.isEmpty())
            t.guid = guid;
        if (t.description.isEmpty())
            t.description = pdf.description;
        else if (!pdf.description.isEmpty())
            t.description = pdf.description + u"\n\n"_s + t.description;
        t.wholeCodings = pdf.wholeCodings + t.wholeCodings;
        t.notes = pdf.notes + t.notes;
        t.values = pdf.values + t.values;
        m_model->texts << t;
    }

    TextSource readTextSource()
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
                t.wholeCodings << readCoding();
            } else if (n == u"NoteRef"_s) {
                t.notes << refOf();
            } else if (n == u"VariableValue"_s) {
                t.values << readValue();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        return t;
    }

    Coding readCoding()
    {
        Coding c;
        c.guid = guidOf(attr(u"guid"_s));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"CodeRef"_s)
                c.code = refOf();
            else if (m_xml.name() == u"NoteRef"_s)
                c.notes << refOf();
            else
                m_xml.skipCurrentElement();
        }
        return c;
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
                s.codings << readCoding();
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

    // A member of a set: in a project by targetGUID, in a codebook by guid.
    QString memberOf()
    {
        QString target = attr(u"targetGUID"_s);
        if (target.isEmpty())
            target = attr(u"guid"_s);
        m_xml.skipCurrentElement();
        return guidOf(target);
    }

    void readSets()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"Set"_s) {
                m_xml.skipCurrentElement();
                continue;
            }
            Set set;
            set.guid = guidOf(attr(u"guid"_s));
            set.name = attr(u"name"_s);
            while (m_xml.readNextStartElement()) {
                const QStringView n = m_xml.name();
                if (n == u"MemberCode"_s)
                    set.codes << memberOf();
                else if (n == u"MemberSource"_s)
                    set.sources << memberOf();
                else if (n == u"MemberNote"_s)
                    set.notes << memberOf();
                else if (n == u"Description"_s)
                    set.description = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    m_xml.skipCurrentElement();
            }
            m_model->sets << set;
        }
    }

    void readUsers()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"User"_s)
                m_model->users << User{guidOf(attr(u"guid"_s)), attr(u"name"_s)};
            m_xml.skipCurrentElement();
        }
    }

    QXmlStreamReader m_xml;
    Project *m_model = nullptr;
    QString m_document = u"project.qde"_s;
};

} // namespace

QString guidKey(const QString &text)
{
    return text.trimmed().toLower().remove(u'{').remove(u'}');
}

bool isValidGuid(const QString &key)
{
    static const QRegularExpression guid(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);
    return guid.match(key).hasMatch();
}

bool readProjectXml(const QByteArray &xml, Project *project, QString *error)
{
    QdeReader reader(xml);
    return reader.read(project, error);
}

bool readCodebookXml(const QByteArray &xml, Project *codebook, QString *error)
{
    QdeReader reader(xml);
    return reader.readCodebook(codebook, error);
}

} // namespace exchange
