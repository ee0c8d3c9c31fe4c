#include "core/text/loadedtext.h"

#include "core/platform/codepage.h"
#include "core/platform/office/officereader.h"
#include "core/platform/rtf/rtfreader.h"
#include "core/text/textfilebytes.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// The characters of a plain text file as they are: UTF-16 after its byte-order mark, UTF-8 when
// the bytes are valid UTF-8 (a byte-order mark dropped), else cp1252.
QString decodeBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    const QByteArrayView body =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (utf8.hasError())
        return cp1252::decode(bytes);
    return text;
}

// Why the Rich Text just read cannot be used, naming the file; empty when it can (a file that
// merely ends before its groups close gives the text there is).
QString rtfProblem(const RtfReader &reader, const QString &name)
{
    if (reader.status() == RtfReader::Status::Ok || reader.status() == RtfReader::Status::Truncated)
        return QString();
    return name.isEmpty() ? reader.errorString() : u"%1: %2"_s.arg(name, reader.errorString());
}

// Why a Word or OpenDocument file just read cannot be used, naming the file.
QString officeProblem(const OfficeReader &reader, const QString &name)
{
    return name.isEmpty() ? reader.errorString() : u"%1: %2"_s.arg(name, reader.errorString());
}

// What to say of Rich Text that was read, but not whole, naming the file; empty when it was
// read whole.
QString rtfWarning(const RtfReader &reader, const QString &name)
{
    if (reader.status() != RtfReader::Status::Truncated)
        return QString();
    const QString file = name.isEmpty() ? u"The Rich Text"_s : u"The Rich Text file "_s + name;
    return file + u" ends before its groups are closed: it may have been cut short. Its text "
                  u"was read up to where it ends."_s;
}

// The characters that QTextDocument takes for frame markers.
bool isFrameMarker(char16_t c)
{
    return c == 0xFDD0 || c == 0xFDD1;
}

// The text of a plain text file as the document gets it: every line end (CR LF, LF, CR) one
// '\n', and frame markers made U+FFFD.
QString decodePlainText(const QByteArray &bytes)
{
    const QString text = decodeBytes(bytes);
    QString out(text.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = s + text.size();
    while (s < end) {
        const char16_t c = *s++;
        if (c == u'\r') {
            *d++ = u'\n';
            if (s < end && *s == u'\n')
                ++s;
        } else {
            *d++ = isFrameMarker(c) ? u'\uFFFD' : c;
        }
    }
    out.truncate(d - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

bool isBreak(char16_t c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// The catalog text of a document's text (as decodePlainText gives it, or as
// QTextDocument::toRawText() has it): every '\n', U+2029 and U+2028 a break of the two
// characters CR LF, a CR (with the LF after it) one too, frame markers U+FFFD. breaks, when
// given, gets the position of each break in text, that is its document position.
QString catalogTextFrom(QStringView text, std::vector<int> *breaks)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(text.data());
    const char16_t *const end = s + text.size();
    // One pass to count, so that the text is allocated once at its size.
    qsizetype size = text.size();
    qsizetype count = 0;
    for (const char16_t *p = s; p < end; ++p) {
        if (*p == u'\r' && p + 1 < end && p[1] == u'\n') {
            ++p;
            ++count;
        } else if (isBreak(*p) || *p == u'\r') {
            ++size;
            ++count;
        }
    }
    if (breaks)
        breaks->reserve(breaks->size() + size_t(count));
    QString out(size, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    int documentPos = 0;
    while (s < end) {
        const char16_t c = *s++;
        if (isBreak(c) || c == u'\r') {
            if (c == u'\r' && s < end && *s == u'\n')
                ++s;
            *d++ = u'\r';
            *d++ = u'\n';
            if (breaks)
                breaks->push_back(documentPos);
        } else {
            *d++ = isFrameMarker(c) ? u'\uFFFD' : c;
        }
        ++documentPos;
    }
    Q_ASSERT(d == reinterpret_cast<char16_t *>(out.data()) + size);
    return out;
}

} // namespace

LoadedText::LoadedText() : m_document(std::make_unique<QTextDocument>())
{
    m_document->setUndoRedoEnabled(false);
}

LoadedText::~LoadedText() = default;

void LoadedText::clear()
{
    m_document->clear();
    m_catalogText.clear();
    m_breaks.clear();
    m_catalogBreaks.clear();
    m_documentLength = 0;
    m_richText = false;
    m_format = Format::PlainText;
    m_error.clear();
    m_warning.clear();
}

bool LoadedText::load(const QString &path)
{
    clear();
    QByteArray bytes;
    if (!readTextFileBytes(path, &bytes, &m_error))
        return false;
    return loadBytes(bytes, path);
}

bool LoadedText::loadBytes(const QByteArray &bytes, const QString &name)
{
    clear();
    if (OfficeReader::isPackage(bytes)) {
        OfficeReader reader;
        reader.setTextLimit(sizeLimit());
        if (!reader.read(bytes, m_document.get())) {
            const QString problem = officeProblem(reader, name);
            clear();
            m_error = problem;
            return false;
        }
        m_format =
            reader.format() == OfficeReader::Format::Word ? Format::Word : Format::OpenDocument;
        m_document->setModified(false);
        buildCatalog(m_document->toRawText());
        return true;
    }
    if (isRtf(bytes)) {
        m_richText = true;
        m_format = Format::RichText;
        RtfReader reader;
        reader.read(bytes, m_document.get());
        if (const QString problem = rtfProblem(reader, name); !problem.isEmpty()) {
            clear();
            m_error = problem;
            return false;
        }
        m_warning = rtfWarning(reader, name);
        m_document->setModified(false);
        // The document's own text: the block walk would cost a string per paragraph.
        buildCatalog(m_document->toRawText());
    } else {
        const QString text = decodePlainText(bytes);
        m_document->setPlainText(text);
        m_document->setModified(false);
        buildCatalog(text);
    }
    return true;
}

// text is the document's text, each break one character.
void LoadedText::buildCatalog(QStringView text)
{
    m_catalogText = catalogTextFrom(text, &m_breaks);
    m_documentLength = std::max(0, m_document->characterCount() - 1);
    Q_ASSERT(m_documentLength == text.size());
    m_catalogBreaks.resize(m_breaks.size());
    for (size_t i = 0; i < m_breaks.size(); ++i)
        m_catalogBreaks[i] = m_breaks[i] + int(i);
}

int LoadedText::toDocument(int catalogPos) const
{
    const int c = std::clamp(catalogPos, 0, length());
    // Breaks whose CR lies before c - 1 end before c; a break whose CR is at c - 1 has its LF at
    // c, which maps to the break itself.
    const auto it = std::lower_bound(m_catalogBreaks.begin(), m_catalogBreaks.end(), c - 1);
    const auto k = int(it - m_catalogBreaks.begin());
    if (it != m_catalogBreaks.end() && *it == c - 1)
        return m_breaks[size_t(k)];
    return c - k;
}

int LoadedText::toCatalog(int documentPos) const
{
    const int d = std::clamp(documentPos, 0, m_documentLength);
    const auto k = std::lower_bound(m_breaks.begin(), m_breaks.end(), d) - m_breaks.begin();
    return d + int(k);
}

bool LoadedText::readFile(const QString &path, QByteArray *bytes, QString *error)
{
    QString message;
    const bool ok = readTextFileBytes(path, bytes, &message);
    if (!ok && error)
        *error = message;
    return ok;
}

bool LoadedText::catalogTextOf(const QString &path, QString *text, QString *error, QString *warning,
                               bool *richText)
{
    if (warning)
        warning->clear();
    QString message;
    QByteArray bytes;
    if (!readTextFileBytes(path, &bytes, &message)) {
        if (error)
            *error = message;
        return false;
    }
    if (richText)
        *richText = isRtf(bytes);
    return catalogTextOfBytes(bytes, path, text, error, warning);
}

bool LoadedText::catalogTextOfBytes(const QByteArray &bytes, const QString &name, QString *text,
                                    QString *error, QString *warning)
{
    if (warning)
        warning->clear();
    if (OfficeReader::isPackage(bytes)) {
        OfficeReader reader;
        reader.setTextLimit(sizeLimit());
        QString raw;
        if (!reader.readText(bytes, &raw)) {
            if (error)
                *error = officeProblem(reader, name);
            return false;
        }
        *text = catalogTextFrom(raw, nullptr);
        return true;
    }
    if (!isRtf(bytes)) {
        *text = catalogTextFrom(decodeBytes(bytes), nullptr);
        return true;
    }
    // The reader's text alone: the same text a document would hold, without building one.
    RtfReader reader;
    QString raw;
    reader.readText(bytes, &raw);
    if (const QString problem = rtfProblem(reader, name); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    if (warning)
        *warning = rtfWarning(reader, name);
    *text = catalogTextFrom(raw, nullptr);
    return true;
}
